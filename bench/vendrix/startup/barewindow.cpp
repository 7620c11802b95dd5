// The reference the start of `vendrix` is compared with: the least a Qt Quick
// program does to show a window of the same size with a line of text, drawn
// the same way (Qt Quick's default graphics back end and render loop: OpenGL
// on X11).
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { visible: true; width: 1366; height: 768; color: \"#999999\"\n"
                    "    Text { anchors.centerIn: parent; text: \"Login\"; font.pixelSize: 14 } }\n");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
