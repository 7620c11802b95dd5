/*
 * Draws a player's newest BGRA frame into each of its outputs, fitted into a viewport with its
 * aspect ratio kept. The setters store the frame, effects and geometry under a lock; render()
 * copies them and draws with the context current on its thread, creating a program and texture per
 * output on first use and uploading again only when the frame's serial number changes. OpenGL
 * objects can be deleted only where their context is current, so those given up elsewhere wait in
 * a shared table until render() or releaseBuriedObjects() runs with that context.
 */
#include "render_p.h"

#include <QtCore/QDebug>
#include <QtCore/QObject>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>

#include <algorithm>
#include <vector>

#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

namespace mdk {

namespace {

// Positions arrive already in clip space, -1 to 1 on both axes, because render() fits the picture
// on the CPU; no matrix is needed.
const char* kVertex = R"(
attribute vec2 position;
attribute vec2 texCoord;
varying vec2 uv;
void main()
{
    uv = texCoord;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// The texture holds BGRA bytes read as RGBA; the swizzle puts them back.
const char* kFragment = R"(
uniform sampler2D frame;
uniform float brightness;
uniform float contrast;
varying vec2 uv;
void main()
{
    vec3 c = texture2D(frame, uv).bgr;
    c = (c - 0.5) * (contrast + 1.0) + 0.5 + brightness;
    gl_FragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

// The contexts the kit has drawn in, each with a serial number (an address
// can come back for a new context), and the OpenGL objects of destroyed
// players whose context was not current then.
std::mutex g_graveLock;
std::map<QOpenGLContext*, uint64_t> g_contexts;
std::map<QOpenGLContext*, std::vector<GLObjects>> g_graves;
// Starts at 1 so that the 0 of a default GLObjects matches no context.
uint64_t g_nextSerial = 1;

// The owning context must be current: a name from another context could mean a different object
// here.
void freeObjects(QOpenGLFunctions* f, const GLObjects& gl)
{
    if (gl.texture)
        f->glDeleteTextures(1, &gl.texture);
    if (gl.program)
        f->glDeleteProgram(gl.program);
}

// Called on the render thread with `context` current.
uint64_t contextSerial(QOpenGLContext* context)
{
    std::lock_guard<std::mutex> lock(g_graveLock);
    auto it = g_contexts.find(context);
    if (it != g_contexts.end())
        return it->second;
    // Reached once in a context's life, since later calls find the entry above. The direct
    // connection makes the handler finish before the context is gone, so its entry cannot outlast
    // it and be taken for that of a new context at the same address.
    QObject::connect(
        context, &QOpenGLContext::aboutToBeDestroyed, context,
        [context] {
            // The context takes its objects with it.
            std::lock_guard<std::mutex> lock(g_graveLock);
            g_contexts.erase(context);
            g_graves.erase(context);
        },
        Qt::DirectConnection);
    return g_contexts.emplace(context, g_nextSerial++).first->second;
}

// Frees the objects at once when their context is current on this thread, otherwise queues them
// for emptyGraves(). FrameRenderer may call this while holding m_lock, so code holding g_graveLock
// must not take m_lock.
void buryObjects(const GLObjects& gl)
{
    if (!gl.context || (!gl.texture && !gl.program))
        return;
    std::lock_guard<std::mutex> lock(g_graveLock);
    // The address alone proves nothing: objects made under serial 3 are dropped if that address is
    // now registered as 5, since their names could belong to the new context's objects.
    const auto live = g_contexts.find(gl.context);
    if (live == g_contexts.end() || live->second != gl.contextSerial)
        return; // gone already, and its objects with it
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current == gl.context) {
        freeObjects(current->functions(), gl);
        return;
    }
    g_graves[gl.context].push_back(gl);
}

// Expects `context` to be current on the calling thread.
void emptyGraves(QOpenGLContext* context)
{
    std::vector<GLObjects> dead;
    {
        std::lock_guard<std::mutex> lock(g_graveLock);
        auto it = g_graves.find(context);
        if (it == g_graves.end() || it->second.empty())
            return;
        // The list is taken out under the lock and freed after it is released, so threads burying
        // objects do not wait for OpenGL calls.
        dead.swap(it->second);
    }
    for (const GLObjects& gl : dead)
        freeObjects(context->functions(), gl);
}

// Returns 0 on failure, after logging the reason and deleting the shader.
unsigned compile(QOpenGLFunctions* f, unsigned type, const char* body, bool es)
{
    // OpenGL ES gives fragment shaders no default float precision, so without this line kFragment
    // would not compile there.
    const std::string source = std::string(es ? "precision mediump float;\n" : "") + body;
    const char* text = source.c_str();
    const unsigned shader = f->glCreateShader(type);
    f->glShaderSource(shader, 1, &text, nullptr);
    f->glCompileShader(shader);
    int ok = 0;
    f->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        f->glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        qWarning() << "mediakit: shader does not compile:" << log;
        f->glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// On failure `gl.program` stays 0, which makes the next render() try again.
bool createObjects(QOpenGLContext* context, GLObjects& gl)
{
    QOpenGLFunctions* f = context->functions();
    const bool es = context->isOpenGLES();
    const unsigned vs = compile(f, GL_VERTEX_SHADER, kVertex, es);
    const unsigned fs = compile(f, GL_FRAGMENT_SHADER, kFragment, es);
    if (!vs || !fs) {
        if (vs)
            f->glDeleteShader(vs);
        if (fs)
            f->glDeleteShader(fs);
        return false;
    }
    gl.context = context;
    // The serial is stored beside the address so that buryObjects() can later tell whether this
    // same context still lives.
    gl.contextSerial = contextSerial(context);
    gl.program = f->glCreateProgram();
    f->glAttachShader(gl.program, vs);
    f->glAttachShader(gl.program, fs);
    f->glLinkProgram(gl.program);
    // Attached shaders are only marked for deletion here; they go when the program does.
    f->glDeleteShader(vs);
    f->glDeleteShader(fs);
    int ok = 0;
    f->glGetProgramiv(gl.program, GL_LINK_STATUS, &ok);
    if (!ok) {
        qWarning() << "mediakit: shader program does not link";
        f->glDeleteProgram(gl.program);
        gl.program = 0;
        return false;
    }
    gl.position = f->glGetAttribLocation(gl.program, "position");
    gl.texCoord = f->glGetAttribLocation(gl.program, "texCoord");
    gl.sampler = f->glGetUniformLocation(gl.program, "frame");
    gl.brightness = f->glGetUniformLocation(gl.program, "brightness");
    gl.contrast = f->glGetUniformLocation(gl.program, "contrast");
    // The texture has no storage yet. The recorded size of 0 x 0 makes the first upload() allocate
    // it.
    f->glGenTextures(1, &gl.texture);
    f->glBindTexture(GL_TEXTURE_2D, gl.texture);
    // The default minifying filter expects mipmaps; as none are made, the texture would be
    // incomplete and sample as black.
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // ES 2 requires clamping for sizes that are not powers of two, and it keeps opposite edges
    // from blending into each other.
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void upload(QOpenGLContext* context, GLObjects& gl, const VideoFrame& frame)
{
    QOpenGLFunctions* f = context->functions();
    const int w = frame.width(), h = frame.height();
    const int stride = frame.bytesPerLine(0);
    const uint8_t* data = frame.bufferData(0);
    f->glBindTexture(GL_TEXTURE_2D, gl.texture);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    std::vector<uint8_t> packed;
    const bool rowLength = !context->isOpenGLES() || context->format().majorVersion() >= 3;
    // Rows may be padded. With a width of 1918 and a stride of 7680 bytes, the pixels take 7672
    // bytes and the row length becomes 7680 / 4 = 1920, so OpenGL skips two pixels after each row.
    // ES 2 has no row length, so the rows are copied together first.
    if (stride != w * 4) {
        if (rowLength) {
            f->glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
        } else {
            packed.resize(size_t(w) * 4 * h);
            for (int y = 0; y < h; ++y)
                std::copy_n(data + size_t(y) * stride, size_t(w) * 4, packed.data() + size_t(y) * w * 4);
            data = packed.data();
        }
    }
    // Storage is allocated only when the size changes; a frame of the same size overwrites the
    // existing pixels.
    if (w != gl.textureWidth || h != gl.textureHeight) {
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
        gl.textureWidth = w;
        gl.textureHeight = h;
    } else {
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data);
    }
    // The row length is state of the whole context, and a value left behind would skew later
    // uploads by other code.
    if (stride != w * 4 && rowLength)
        f->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

} // namespace

void releaseBuriedObjects()
{
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        emptyGraves(context);
}

FrameRenderer::~FrameRenderer()
{
    for (auto& [vo, output] : m_outputs)
        buryObjects(output.gl);
}

// The new serial tells each output that its texture is out of date. The copy shares the pixels
// with the caller's frame.
void FrameRenderer::setFrame(const VideoFrame& bgra)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_frame = bgra;
    ++m_serial;
}

// Zero is neutral for both values; other effects are ignored. With contrast 0.5 and brightness
// 0.1, a channel of 0.75 becomes 0.25 * 1.5 + 0.5 + 0.1 = 0.975.
void FrameRenderer::setEffect(VideoEffect effect, float value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (effect == VideoEffect::Brightness)
        m_brightness = value;
    else if (effect == VideoEffect::Contrast)
        m_contrast = value;
}

void FrameRenderer::setSurfaceSize(int width, int height, void* vo)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Output& out = m_outputs[vo];
    // Two negative sizes remove the output and its viewport. A size of zero keeps its objects, but
    // render() then draws nothing.
    if (width < 0 && height < 0) {
        buryObjects(out.gl);
        m_outputs.erase(vo);
        return;
    }
    out.width = width;
    out.height = height;
}

void FrameRenderer::setViewport(float x, float y, float width, float height, void* vo)
{
    std::lock_guard<std::mutex> lock(m_lock);
    Output& out = m_outputs[vo];
    out.viewport[0] = x;
    out.viewport[1] = y;
    out.viewport[2] = width;
    out.viewport[3] = height;
}

// Returns the timestamp of the frame drawn, or -1.0 when none was. The surface may still have been
// cleared to black in that case.
double FrameRenderer::render(void* vo)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return -1.0;
    emptyGraves(context);

    VideoFrame frame;
    uint64_t serial;
    float brightness, contrast, vp[4];
    int surfaceW, surfaceH;
    Output* out;
    {
        // Copying the state keeps the lock short, so setFrame() does not wait for the drawing. The
        // local frame also keeps its pixels alive if a newer one replaces m_frame meanwhile.
        std::lock_guard<std::mutex> lock(m_lock);
        out = &m_outputs[vo];
        frame = m_frame;
        serial = m_serial;
        brightness = m_brightness;
        contrast = m_contrast;
        std::copy_n(out->viewport, 4, vp);
        surfaceW = out->width;
        surfaceH = out->height;
    }
    QOpenGLFunctions* f = context->functions();
    if (surfaceW <= 0 || surfaceH <= 0)
        return -1.0;
    f->glViewport(0, 0, surfaceW, surfaceH);
    // Earlier drawing in this context may have left these tests on; a scissor, for one, would
    // limit the clear and leave old pixels in the bars around the picture.
    f->glDisable(GL_SCISSOR_TEST);
    f->glDisable(GL_DEPTH_TEST);
    f->glDisable(GL_BLEND);
    f->glClearColor(0.f, 0.f, 0.f, 1.f);
    f->glClear(GL_COLOR_BUFFER_BIT);
    if (!frame.isValid() || frame.format() != PixelFormat::BGRA)
        return -1.0;

    // Objects belong to one context; a player moved to another window
    // starts over there.
    if (out->gl.context && out->gl.context != context) {
        buryObjects(out->gl);
        out->gl = GLObjects();
    } else if (out->gl.context && out->gl.contextSerial != contextSerial(context)) {
        out->gl = GLObjects(); // a new context where a destroyed one was
    }
    if (!out->gl.program && !createObjects(context, out->gl))
        return -1.0;
    // Redrawing an unchanged frame skips the upload. New objects hold serial 0, while the first
    // setFrame() already gives 1, so they are filled at once.
    if (out->gl.uploaded != serial || out->gl.textureWidth != frame.width()
        || out->gl.textureHeight != frame.height()) {
        upload(context, out->gl, frame);
        out->gl.uploaded = serial;
    }

    // The viewport counts from the bottom-left corner, as OpenGL does.
    const double W = surfaceW, H = surfaceH;
    const double x0 = vp[0] * W, x1 = (vp[0] + vp[2]) * W;
    const double y0 = vp[1] * H, y1 = (vp[1] + vp[3]) * H;
    const double fw = frame.width(), fh = frame.height();
    // The smaller ratio fits the whole picture. A 1920 x 1080 frame on a 1000 x 800 surface with
    // the full viewport gets min(0.521, 0.741) = 0.521, hence 1000 x 562.5 pixels; centred, it
    // spans -1 to 1 across and about -0.703 to 0.703 upwards.
    const double scale = std::min((x1 - x0) / fw, (y1 - y0) / fh);
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double hw = fw * scale / 2, hh = fh * scale / 2;
    const float l = float(2 * (cx - hw) / W - 1), r = float(2 * (cx + hw) / W - 1);
    const float b = float(2 * (cy - hh) / H - 1), t = float(2 * (cy + hh) / H - 1);
    // Upright: the first image row at the top.
    const float positions[] = {l, b, r, b, l, t, r, t};
    // The first uploaded row lies at v = 0, so the top corners take 0 and the bottom ones 1, in
    // the same order as the positions.
    const float coords[] = {0.f, 1.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f};

    f->glUseProgram(out->gl.program);
    f->glActiveTexture(GL_TEXTURE0);
    f->glBindTexture(GL_TEXTURE_2D, out->gl.texture);
    f->glUniform1i(out->gl.sampler, 0);
    f->glUniform1f(out->gl.brightness, brightness);
    f->glUniform1f(out->gl.contrast, contrast);
    // With a buffer bound, the two pointers below would be read as offsets into it instead of
    // addresses.
    f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    f->glEnableVertexAttribArray(out->gl.position);
    f->glEnableVertexAttribArray(out->gl.texCoord);
    f->glVertexAttribPointer(out->gl.position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    f->glVertexAttribPointer(out->gl.texCoord, 2, GL_FLOAT, GL_FALSE, 0, coords);
    f->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The arrays live on this stack frame, so they must not stay enabled for a later draw.
    f->glDisableVertexAttribArray(out->gl.position);
    f->glDisableVertexAttribArray(out->gl.texCoord);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    f->glUseProgram(0);
    return frame.timestamp();
}

} // namespace mdk
