#include "acquisition/acquisitionregistration.h"

#include "acquisition/clariuswifimanager.h"
#include "acquisition/grabberdevice.h"
#include "acquisition/grabbermanager.h"
#include "acquisition/mdkplayer.h"
#include "acquisition/probe.h"
#include "acquisition/probecontainer.h"
#include "acquisition/probeprocessor.h"
#include "acquisition/probemanager.h"

#include <QtQml/QQmlContext>
#include <QtQml/qqml.h>

namespace vdx {

void registerAcquisitionTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    qRegisterMetaType<GrabberDevice*>("GrabberDevice*");
    qmlRegisterAnonymousType<GrabberDevice>("Velan", 1);
    qmlRegisterAnonymousType<GrabberManager>("Velan", 1);
    qmlRegisterType<MdkPlayer>("Velan", 1, 0, "MdkPlayer");
    qmlRegisterType<ProbeProcessor>("Velan", 1, 0, "ProbeProcessor");
    qmlRegisterType<ProbeManager>("Velan", 1, 0, "ProbeManager");
    qmlRegisterType<ProbeContainer>("Velan", 1, 0, "ProbeContainer");
    qmlRegisterType<ClariusWifiManager>("Velan", 1, 0, "WifiManager");
    qRegisterMetaType<Probe*>("Probe*");
}

void publishAcquisitionObjects(QQmlContext* context)
{
    if (context)
        context->setContextProperty(QStringLiteral("GrabberManager"), grabberManager());
}

} // namespace vdx
