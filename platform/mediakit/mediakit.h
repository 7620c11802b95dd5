#pragma once

// The suite's media kit: plays video files, still images and capture devices,
// decodes them on one thread per player, hands every decoded frame to a frame
// callback and draws the latest frame into the OpenGL framebuffer bound by the
// caller. Built on FFmpeg; no FFmpeg type appears here.

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mdk {

enum class State : int { Stopped = 0, Playing = 1, Paused = 2 };

// Media status flags. A negative value means the media could not be used.
enum MediaStatus : int {
    NoMedia = 0,
    Unloaded = 1,
    Loading = 2,
    Loaded = 4,
    Stalled = 8,
    Buffering = 16,
    Buffered = 32,
    End = 64,
    Seeking = 128,
    Prepared = 256,
    Invalid = INT_MIN,
};

// Seek flags, combined: a position in milliseconds (default) or in frames
// (Frame), counted from the media start (FromStart) or from the current
// position (FromNow). Every seek is accurate: it lands on the frame asked for,
// not on the key frame before it.
enum SeekFlag : int {
    FromStart = 2,
    FromNow = 4,
    Frame = 64,
};

enum class PixelFormat : int {
    Unknown = -1,
    YUV420P = 0,
    NV12 = 1,
    YUV422P = 2,
    YUV444P = 3,
    P010LE = 4,
    P016LE = 5,
    YUV420P10LE = 6,
    UYVY422 = 7,
    RGB24 = 8,
    RGBA = 9,
    RGBX = 10,
    BGRA = 11,
    BGRX = 12,
    RGB565LE = 13,
    RGB48LE = 14,
    GBRP = 15,
    GBRP10LE = 16,
    XYZ12LE = 17,
    YUVA420P = 18,
    BC1 = 19,
    BC3 = 20,
    RGBA64 = 21,
    BGRA64 = 22,
    RGBP16 = 23,
    RGBPF32 = 24,
    BGRAF32 = 25,
};

// Picture adjustments of the rendered picture, each a value in -1 … 1 with 0
// as no change. They never touch the frames handed to the frame callback.
enum class VideoEffect : int { Brightness = 0, Contrast = 1 };

struct VideoStreamInfo
{
    int index = -1;
    int64_t startTime = 0;  // ms
    int64_t duration = 0;   // ms, 0 when unknown
    int64_t frames = 0;     // 0 when unknown
    double frameRate = 0.0; // frames per second, 0 when unknown
    int width = 0;
    int height = 0;
    std::string codec;
};

struct MediaInfo
{
    int64_t startTime = 0; // ms
    int64_t duration = 0;  // ms, 0 when unknown (live sources)
    std::string format;    // demuxer name
    std::vector<VideoStreamInfo> video;
};

// A decoded picture. Copies share the pixels; a frame made by `to` or by the
// constructor from memory has pixels of its own, which may be written.
class VideoFrame
{
public:
    VideoFrame();
    // A frame of its own, filled with a copy of the given planes (one pointer
    // and one stride per plane of the format).
    VideoFrame(int width, int height, PixelFormat format, const uint8_t* const* planes,
               const int* strides);
    ~VideoFrame();
    VideoFrame(const VideoFrame&);
    VideoFrame& operator=(const VideoFrame&);
    VideoFrame(VideoFrame&&) noexcept;
    VideoFrame& operator=(VideoFrame&&) noexcept;

    bool isValid() const;
    explicit operator bool() const { return isValid(); }
    // Size of a plane, or of the whole picture for plane -1.
    int width(int plane = -1) const;
    int height(int plane = -1) const;
    PixelFormat format() const;
    int planeCount() const;
    uint8_t* bufferData(int plane = 0) const;
    int bytesPerLine(int plane = 0) const;
    // Presentation time in seconds from the media start.
    double timestamp() const;
    void setTimestamp(double seconds);
    // The picture converted to another format (and size, -1 keeps it); an
    // invalid frame when the conversion is not possible.
    VideoFrame to(PixelFormat format, int width = -1, int height = -1) const;

    struct Data;

private:
    explicit VideoFrame(std::shared_ptr<Data> data);
    std::shared_ptr<Data> d;
    friend struct VideoFrameAccess;
};

// Plays one media. Every operation may be called from any thread; every
// callback runs on the player's own thread, except the render callback, which
// runs on the thread that delivered the frame (the same thread).
class Player
{
public:
    Player();
    // Stops playback; no callback runs once the destructor has returned.
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // A local file path (UTF-8) or a capture device as
    // "avdevice://dshow:video=NAME" or "avdevice://lavfi:GRAPH", optionally
    // followed by "?mdkopt=avformat&" and "key=value" pairs joined by "&";
    // only the keys video_size (WxH), framerate (a number) and pixel_format
    // (a format name) are taken. Takes effect at the next start.
    void setMedia(const char* url);
    std::string url() const;

    // Buffering limits in ms (kept for the sources; -1 = the kit's choice).
    void setBufferRange(int64_t minMs, int64_t maxMs = -1, bool drop = false);
    void setPlaybackRate(float rate);
    float playbackRate() const;

    // Asynchronous: the player's thread applies the state and reports it.
    void setState(State state);
    State state() const;
    // The flags of MediaStatus, as an int (negative when invalid).
    int mediaStatus() const;

    // Queues a seek; `done` gets the new position in ms, or -1 when the seek
    // was superseded by a later one. False when no media is open.
    bool seek(int64_t position, int flags, std::function<void(int64_t)> done = nullptr);
    // Time of the frame handed on last, ms from the media start.
    int64_t position() const;
    // Media read ahead of the position, in ms.
    int64_t buffered() const;
    MediaInfo mediaInfo() const;

    // The kit has no sound output; the flag is kept for the callers.
    void setMute(bool mute = true);
    bool isMute() const;

    // "continue_at_end": "1" keeps the player in its state at the end of the
    // media, anything else stops it there.
    void setProperty(const std::string& key, const std::string& value);
    std::string property(const std::string& key, const std::string& defaultValue = {}) const;

    void setVideoEffect(VideoEffect effect, float value);

    // Rendering, on the thread that owns the current OpenGL context. vo names
    // the video output; null is the default one. A size of -1 x -1 releases
    // the output's OpenGL resources.
    void setVideoSurfaceSize(int width, int height, void* vo = nullptr);
    // Where the picture goes in the render target, in units of the target
    // (0, 0, 1, 1 = all of it), from its bottom-left corner as OpenGL counts.
    // The frame keeps its aspect ratio inside that rectangle.
    void setVideoViewport(float x, float y, float width, float height, void* vo = nullptr);
    // Draws the latest frame upright into the bound framebuffer; returns its
    // time in seconds, or -1 when nothing was drawn.
    double renderVideo(void* vo = nullptr);

    void onStateChanged(std::function<void(State)> callback);
    void onMediaStatus(std::function<bool(int oldStatus, int newStatus)> callback);
    // Called whenever a new picture is ready to draw.
    void setRenderCallback(std::function<void(void* vo)> callback);
    // Called with every decoded frame, in order. The callback may replace the
    // frame; the frame it leaves is the one drawn. A negative result keeps the
    // frame from being drawn.
    void onFrame(std::function<int(VideoFrame& frame, int track)> callback);

    // With an OpenGL context current: frees the OpenGL objects (the frame's
    // texture) that players already destroyed left bound to that context;
    // otherwise they stay until another player draws in it, or the context
    // goes.
    static void foreignGLContextDestroyed();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace mdk
