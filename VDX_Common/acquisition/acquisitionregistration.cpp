#include "acquisition/acquisitionregistration.h"

#include "acquisition/grabberdevice.h"
#include "acquisition/grabbermanager.h"
#include "acquisition/mdkplayer.h"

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
}

void publishAcquisitionObjects(QQmlContext* context)
{
    if (context)
        context->setContextProperty(QStringLiteral("GrabberManager"), grabberManager());
}

} // namespace vdx
