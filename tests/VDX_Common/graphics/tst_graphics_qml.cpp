#include "graphics/graphicstypes.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

// Every registered type can be created from QML under its module's name, so a
// misspelt registration shows up here and not as a blank screen.
class TestQmlTypes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vdx::registerGraphicsTypes(); }

    void create_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("type");
        for (const char *t : {"GraphItem", "GraphValues", "TimedList", "ImageDataItem", "DepthScale"})
            QTest::newRow(t) << "Velan" << t;
        for (const char *t : {"AbstractROI", "ROI_Rectangle", "ROI_Ellipse", "ROI_Polygon", "Roi_PolygonEditor",
                              "DataProcessor", "GraphicalElement", "CanvasManager"})
            QTest::newRow(t) << "ROIs" << t;
    }
    void create()
    {
        QFETCH(QString, module);
        QFETCH(QString, type);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import %1 1.0\n%2 {}\n").arg(module, type).toUtf8(), QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
    }

    void metaTypeNames()
    {
        for (const char *name :
             {"RectExt", "PlaqueData", "GraphValues", "GraphValues*", "TimedList", "TimedList*",
              "AbstractROI::ROI_State", "Roi_PolygonEditor::ActionType", "GraphicalElement::ElementState"})
            QVERIFY2(QMetaType::fromName(name).isValid(), name);
    }

    void depthScaleFromQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import Velan 1.0\nDepthScale { startY: 10; endY: 410; steps: 8; min: -5; max: 120 }\n",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("startY").toInt(), 10);
        QCOMPARE(object->property("endY").toInt(), 410);
        QCOMPARE(object->property("steps").toInt(), 8);
        QCOMPARE(object->property("min").toInt(), -5);
        QCOMPARE(object->property("max").toInt(), 120);
        // A value the kept type cannot hold is refused with a warning; the old one stays.
        QTest::ignoreMessage(QtWarningMsg, "DepthScale: steps 200 is outside -128 to 127; kept 8");
        QVERIFY(object->setProperty("steps", 200));
        QCOMPARE(object->property("steps").toInt(), 8);
        QTest::ignoreMessage(QtWarningMsg, "DepthScale: endY 40000 is outside -32768 to 32767; kept 410");
        QVERIFY(object->setProperty("endY", 40000));
        QCOMPARE(object->property("endY").toInt(), 410);
    }

    void graphValuesFromQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            "import QtQml 2.15\nimport Velan 1.0\nGraphValues { fps: 30; Component.onCompleted: append(2.5) }\n",
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("fps").toDouble(), 30.0);
        QCOMPARE(object->property("max").toDouble(), 2.5);
    }
};

QTEST_MAIN(TestQmlTypes)
#include "tst_graphics_qml.moc"
