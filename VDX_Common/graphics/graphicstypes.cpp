#include "graphicstypes.h"

#include "canvasmanager.h"
#include "dataprocessor.h"
#include "graphicalelement.h"
#include "plaquedata.h"
#include "rectext.h"
#include "timedlist.h"
#include "vdxgraphvalues.h"

#include <QMetaType>
#include <QQmlEngine>

Q_DECLARE_METATYPE(VDXGraphValues)
Q_DECLARE_METATYPE(TimedList)

namespace vdx {

void registerGraphicsTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    qmlRegisterType<VDXGraphValues>("Velan", 1, 0, "GraphValues");
    qRegisterMetaType<VDXGraphValues>("GraphValues");
    qRegisterMetaType<VDXGraphValues*>("GraphValues*");

    qmlRegisterType<TimedList>("Velan", 1, 0, "TimedList");
    qRegisterMetaType<TimedList>("TimedList");
    qRegisterMetaType<TimedList*>("TimedList*");

    qRegisterMetaType<RectExt>("RectExt");
    qmlRegisterType<DataProcessor>("ROIs", 1, 0, "DataProcessor");
    qmlRegisterType<GraphicalElement>("ROIs", 1, 0, "GraphicalElement");
    qRegisterMetaType<GraphicalElement::ElementState>("GraphicalElement::ElementState");
    qmlRegisterType<CanvasManager>("ROIs", 1, 0, "CanvasManager");
    qRegisterMetaType<PlaqueData>("PlaqueData");
}

} // namespace vdx
