/*
 * Registers the acquisition pointer types and the QML modules once per process, a static flag
 * turning later calls into no-ops, and creates the grabber manager on request.
 */
#include "acquisition/acquisitionregistration.h"

#include "acquisition/grabberdevice.h"
#include "acquisition/grabbermanager.h"
#include "acquisition/probe.h"
#include "services/qmlmodules.h"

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

void publishAcquisitionObjects()
{
    grabberManager();
}

} // namespace vdx
