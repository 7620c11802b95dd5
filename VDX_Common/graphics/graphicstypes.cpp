/*
 * Registers the graphics value types, pointers and enums with Qt's meta-type system, after the QML
 * modules. A function-local flag lets the whole sequence run once per process, and later calls
 * return at once.
 */
#include "graphicstypes.h"

#include "abstractroi.h"
#include "graphicsmetatypes.h"
#include "graphicalelement.h"
#include "plaquedata.h"
#include "rectext.h"
#include "roi_polygon.h"
#include "services/qmlmodules.h"
#include "timedlist.h"
#include "vdxgraphvalues.h"

#include <QMetaType>

namespace vdx {

void registerGraphicsTypes()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a nested call from within the registration returns instead of
    // repeating it.
    done = true;

    registerQmlModules();

    // The string is a lookup name of its own: name-based lookups find VDXGraphValues under the
    // shorter "GraphValues" too.
    qRegisterMetaType<VDXGraphValues>("GraphValues");
    qRegisterMetaType<VDXGraphValues *>("GraphValues*");
    qRegisterMetaType<TimedList>("TimedList");
    qRegisterMetaType<TimedList *>("TimedList*");
    qRegisterMetaType<AbstractROI::ROI_State>("AbstractROI::ROI_State");
    qRegisterMetaType<RectExt>("RectExt");
    qRegisterMetaType<Roi_PolygonEditor::ActionType>("Roi_PolygonEditor::ActionType");
    qRegisterMetaType<GraphicalElement::ElementState>("GraphicalElement::ElementState");
    qRegisterMetaType<std::vector<GraphicalElement *>>("std::vector<GraphicalElement*>");
    qRegisterMetaType<PlaqueData>("PlaqueData");
}

} // namespace vdx
