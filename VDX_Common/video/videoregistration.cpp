#include "video/videoregistration.h"

#include "video/encoder.h"
#include "video/mdkencoder.h"
#include "video/videoutilities.h"

#include <QtQml/qqml.h>

namespace vdx {

void registerVideoTypes()
{
    qRegisterMetaType<cv::Mat>("cv::Mat");
    qRegisterMetaType<Encoder*>("Encoder*");
    qmlRegisterType<MdkEncoder>("Velan", 1, 0, "MdkEncoder");
    qmlRegisterType<VideoUtilities>("VideoUtilities", 1, 0, "VideoUtilities");
}

} // namespace vdx
