#include "graphicstypes.h"

#include "abstractroi.h"
#include "canvasmanager.h"
#include "dataprocessor.h"
#include "graphicsmetatypes.h"
#include "depthscale.h"
#include "graphicalelement.h"
#include "imagedataitem.h"
#include "plaquedata.h"
#include "rectext.h"
#include "roi_polygon.h"
#include "roi_rectangle.h"
#include "timedlist.h"
#include "vdxgrapharea.h"
#include "vdxgraphitem.h"
#include "vdxgraphvalues.h"

#include <QMetaType>
#include <QQmlEngine>

namespace vdx {

void registerGraphicsTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    qmlRegisterType<VDXGraphItem>("Velan", 1, 0, "GraphItem");
    qmlRegisterType<VDXGraphArea>("Velan", 1, 0, "GraphAreaPainter");

    qmlRegisterType<VDXGraphValues>("Velan", 1, 0, "GraphValues");
    qRegisterMetaType<VDXGraphValues>("GraphValues");
    qRegisterMetaType<VDXGraphValues*>("GraphValues*");

    qmlRegisterType<TimedList>("Velan", 1, 0, "TimedList");
    qRegisterMetaType<TimedList>("TimedList");
    qRegisterMetaType<TimedList*>("TimedList*");

    qmlRegisterType<ImageDataItem>("Velan", 1, 0, "ImageDataItem");

    qmlRegisterType<AbstractROI>("ROIs", 1, 0, "AbstractROI");
    qmlRegisterType<ROI_Rectangle>("ROIs", 1, 0, "ROI_Rectangle");
    qmlRegisterType<ROI_Ellipse>("ROIs", 1, 0, "ROI_Ellipse");
    qmlRegisterType<ROI_Polygon>("ROIs", 1, 0, "ROI_Polygon");
    qRegisterMetaType<AbstractROI::ROI_State>("AbstractROI::ROI_State");
    qRegisterMetaType<RectExt>("RectExt");
    qmlRegisterType<Roi_PolygonEditor>("ROIs", 1, 0, "Roi_PolygonEditor");
    qRegisterMetaType<Roi_PolygonEditor::ActionType>("Roi_PolygonEditor::ActionType");
    qmlRegisterType<DataProcessor>("ROIs", 1, 0, "DataProcessor");
    qmlRegisterType<GraphicalElement>("ROIs", 1, 0, "GraphicalElement");
    qRegisterMetaType<GraphicalElement::ElementState>("GraphicalElement::ElementState");
    qmlRegisterType<CanvasManager>("ROIs", 1, 0, "CanvasManager");
    qRegisterMetaType<std::vector<GraphicalElement*>>("std::vector<GraphicalElement*>");
    qRegisterMetaType<PlaqueData>("PlaqueData");

    qmlRegisterType<DepthScale>("Velan", 1, 0, "DepthScale");
}

} // namespace vdx
