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
        for (const char* t : {"GraphItem", "GraphValues", "TimedList", "ImageDataItem", "DepthScale"})
            QTest::newRow(t) << "Velan" << t;
        for (const char* t : {"AbstractROI", "ROI_Rectangle", "ROI_Ellipse", "ROI_Polygon", "Roi_PolygonEditor",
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
        for (const char* name : {"RectExt", "PlaqueData", "GraphValues", "GraphValues*", "TimedList", "TimedList*",
                                 "AbstractROI::ROI_State", "Roi_PolygonEditor::ActionType",
                                 "GraphicalElement::ElementState"})
            QVERIFY2(QMetaType::fromName(name).isValid(), name);
    }

    void graphValuesFromQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.15\nimport Velan 1.0\nGraphValues { fps: 30; Component.onCompleted: append(2.5) }\n", QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("fps").toDouble(), 30.0);
        QCOMPARE(object->property("max").toDouble(), 2.5);
    }
};

QTEST_MAIN(TestQmlTypes)
#include "tst_graphics_qml.moc"
