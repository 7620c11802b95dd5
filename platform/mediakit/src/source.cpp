#include "media_p.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <regex>

namespace mdk {

namespace {

const std::string kDevicePrefix = "avdevice://";
const std::string kOptionsMark = "?mdkopt=avformat&";

void registerDevices()
{
    static std::once_flag once;
    std::call_once(once, [] { avdevice_register_all(); });
}

bool validSize(const std::string& v)
{
    static const std::regex size("[1-9][0-9]{0,4}x[1-9][0-9]{0,4}");
    return std::regex_match(v, size);
}

bool validRate(const std::string& v)
{
    static const std::regex number("[0-9]{1,6}(\\.[0-9]{1,9})?([eE][+-]?[0-9]{1,2})?");
    if (!std::regex_match(v, number))
        return false;
    const double rate = std::strtod(v.c_str(), nullptr);
    return std::isfinite(rate) && rate >= 0.0 && rate <= 10000.0;
}

bool validPixelFormat(const std::string& v)
{
    static const std::regex name("[a-z0-9_]{1,32}");
    if (!std::regex_match(v, name))
        return false;
    // A raw pixel format, or the name of a compressed capture format (mjpeg).
    return av_get_pix_fmt(v.c_str()) != AV_PIX_FMT_NONE
           || avcodec_find_decoder_by_name(v.c_str()) != nullptr;
}

// The options a capture source may carry: exactly three keys, each value of
// its own shape, so that nothing in a device name or a configuration value
// can reach the demuxer as an option of its own.
bool parseOptions(const std::string& text, Source& out, std::string& error)
{
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('&', start), text.size());
        const std::string pair = text.substr(start, end - start);
        start = end + 1;
        if (pair.empty())
            continue;
        const size_t eq = pair.find('=');
        const std::string key = pair.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
        bool ok = false;
        if (key == "video_size")
            ok = validSize(value);
        else if (key == "framerate")
            ok = validRate(value);
        else if (key == "pixel_format")
            ok = validPixelFormat(value);
        else {
            error = "capture option not accepted: " + key;
            return false;
        }
        if (!ok) {
            error = "capture option " + key + " has an invalid value: " + value;
            return false;
        }
        out.options.emplace_back(key, value);
    }
    return true;
}

// The V4L2 node whose card name is `name` (what the camera list shows).
bool findV4l2Device(const std::string& name, std::string& node)
{
    const AVInputFormat* v4l2 = av_find_input_format("video4linux2");
    if (!v4l2)
        return false;
    AVDeviceInfoList* list = nullptr;
    if (avdevice_list_input_sources(v4l2, nullptr, nullptr, &list) < 0 || !list) {
        avdevice_free_list_devices(&list);
        return false;
    }
    bool found = false;
    for (int i = 0; i < list->nb_devices && !found; ++i) {
        const AVDeviceInfo* dev = list->devices[i];
        if (dev && dev->device_description && name == dev->device_description) {
            node = dev->device_name ? dev->device_name : "";
            found = !node.empty();
        }
    }
    avdevice_free_list_devices(&list);
    return found;
}

} // namespace

bool parseSource(const std::string& text, Source& out, std::string& error)
{
    out = Source();
    if (text.empty()) {
        error = "no media set";
        return false;
    }
    if (text.compare(0, kDevicePrefix.size(), kDevicePrefix) != 0) {
        std::string path = text;
        if (path.compare(0, 7, "file://") == 0)
            path = path.substr(7);
        out.url = path;
        return true;
    }

    registerDevices();
    std::string spec = text.substr(kDevicePrefix.size());
    std::string options;
    // The options come last; a device name may hold any character.
    const size_t mark = spec.rfind(kOptionsMark);
    if (mark != std::string::npos) {
        options = spec.substr(mark + kOptionsMark.size());
        spec = spec.substr(0, mark);
    }
    const size_t colon = spec.find(':');
    const std::string kind = spec.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : spec.substr(colon + 1);
    out.device = true;
    if (!parseOptions(options, out, error))
        return false;

    if (kind == "dshow") {
        const std::string prefix = "video=";
        if (rest.compare(0, prefix.size(), prefix) != 0 || rest.size() == prefix.size()) {
            error = "capture device not named: " + text;
            return false;
        }
        const std::string name = rest.substr(prefix.size());
        if (!findV4l2Device(name, out.url)) {
            error = "no capture device named \"" + name + "\"";
            return false;
        }
        out.demuxer = "video4linux2";
        // V4L2 calls the pixel format of the capture its input format; a
        // rate of 0 leaves the device at its own.
        std::vector<std::pair<std::string, std::string>> options;
        for (auto& option : out.options) {
            if (option.first == "framerate" && std::strtod(option.second.c_str(), nullptr) == 0.0)
                continue;
            options.emplace_back(option.first == "pixel_format" ? "input_format" : option.first,
                                 option.second);
        }
        out.options = options;
        return true;
    }
    if (kind == "lavfi") {
        if (rest.empty()) {
            error = "empty filter graph";
            return false;
        }
        out.demuxer = "lavfi";
        out.url = rest;
        // A generated picture has its size and rate in the graph itself.
        out.options.clear();
        return true;
    }
    error = "unsupported capture input: " + kind;
    return false;
}

} // namespace mdk
