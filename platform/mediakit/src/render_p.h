#pragma once

// Draws a player's latest frame with OpenGL on the thread that renders.

#include "mediakit/mediakit.h"

#include <cstdint>
#include <map>
#include <mutex>

class QOpenGLContext;

namespace mdk {

struct GLObjects
{
    QOpenGLContext* context = nullptr;
    uint64_t contextSerial = 0;
    unsigned program = 0;
    unsigned texture = 0;
    int position = -1;
    int texCoord = -1;
    int sampler = -1;
    int brightness = -1;
    int contrast = -1;
    int textureWidth = 0;
    int textureHeight = 0;
    uint64_t uploaded = 0;
};

// The objects of destroyed players left for the current context, freed.
void releaseBuriedObjects();

class FrameRenderer
{
public:
    FrameRenderer() = default;
    // Frees the OpenGL objects now when their context is current, otherwise
    // the next time that context renders (or never, when it is destroyed).
    ~FrameRenderer();

    void setFrame(const VideoFrame& bgra);
    void setEffect(VideoEffect effect, float value);
    void setSurfaceSize(int width, int height, void* vo);
    void setViewport(float x, float y, float width, float height, void* vo);
    double render(void* vo);

private:
    struct Output
    {
        int width = 0;
        int height = 0;
        float viewport[4] = {0.f, 0.f, 1.f, 1.f};
        GLObjects gl;
    };

    std::mutex m_lock;
    VideoFrame m_frame;
    uint64_t m_serial = 0;
    float m_brightness = 0.f;
    float m_contrast = 0.f;
    std::map<void*, Output> m_outputs;
};

} // namespace mdk
