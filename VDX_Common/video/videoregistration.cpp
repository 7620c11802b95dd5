/*
 * Gives Qt the meta-type names first, then registers the QML modules.
 */
#include "video/videoregistration.h"

#include "services/qmlmodules.h"
#include "video/encoder.h"

namespace vdx {

void registerVideoTypes()
{
    qRegisterMetaType<cv::Mat>("cv::Mat");
    qRegisterMetaType<Encoder *>("Encoder*");
    registerQmlModules();
}

} // namespace vdx
