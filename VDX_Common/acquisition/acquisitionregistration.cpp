#include "acquisition/acquisitionregistration.h"

#include "acquisition/grabberdevice.h"
#include "acquisition/grabbermanager.h"
#include "acquisition/probe.h"
#include "services/qmlmodules.h"

#include <QtQml/QQmlContext>

namespace vdx {

void registerAcquisitionTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qRegisterMetaType<GrabberDevice *>("GrabberDevice*");
    registerQmlModules();
    qRegisterMetaType<Probe *>("Probe*");
}

void publishAcquisitionObjects(QQmlContext *context)
{
    if (context)
        context->setContextProperty(QStringLiteral("GrabberManager"), grabberManager());
}

} // namespace vdx
