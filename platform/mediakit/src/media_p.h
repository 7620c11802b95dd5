#pragma once

// One opened media with its video decoder, used by the player's thread only.

#include "kit_p.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace mdk {

// What a media text names: a file, or a capture input with its checked options.
struct Source
{
    bool device = false;
    std::string demuxer; // FFmpeg input format of a device ("video4linux2", "lavfi")
    std::string url;     // file path, device node or filter graph
    std::vector<std::pair<std::string, std::string>> options;
};

// Splits a media text into a source. False, with the reason, for a text the
// kit does not take (an unknown device, an option that is not allowed).
bool parseSource(const std::string& text, Source& out, std::string& error);

class Media
{
public:
    // `abort` interrupts a blocking open or read when it turns true.
    explicit Media(const std::atomic<bool>* abort);
    ~Media();
    Media(const Media&) = delete;
    Media& operator=(const Media&) = delete;

    bool open(const Source& source, std::string& error);
    // 1: a frame; 0: the end of the media; -1: interrupted.
    int next(VideoFrame& out);
    // Places the media so that the next frames lead up to `ms`; false when
    // the media cannot be repositioned.
    bool seekTo(double ms);
    bool seekable() const { return !m_source.device; }
    bool live() const { return m_source.device; }
    double frameDurationMs() const { return m_frameDurationMs; }
    MediaInfo info() const { return m_info; }
    // Media read from the input but not yet handed on, in ms.
    int64_t readAheadMs(int64_t positionMs) const;

private:
    void close();
    bool openDecoder(std::string& error);
    double toMs(int64_t pts) const;

    const std::atomic<bool>* m_abort;
    Source m_source;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVStream* m_stream = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_index = -1;
    int64_t m_startPts = 0;
    int64_t m_lastReadPts = 0;
    double m_lastFrameMs = -1.0;
    double m_frameDurationMs = 40.0;
    bool m_draining = false;
    bool m_reportedDecodeError = false;
    MediaInfo m_info;
};

} // namespace mdk
