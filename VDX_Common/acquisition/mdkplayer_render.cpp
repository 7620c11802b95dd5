// Drawing of the player item: the framebuffer the kit draws into, on Qt's
// render thread.

#include "acquisition/mdkplayer.h"

#include "acquisition/mdkplayer_p.h"
#include "video/mdkencoder.h"

#include "mediakit/mediakit.h"

#include <QtCore/QMetaObject>
#include <QtOpenGL/QOpenGLFramebufferObject>
#include <QtQuick/QQuickOpenGLUtils>

using namespace vdx::player;

namespace {

// Set while the renderer draws, so renderVideo knows it may touch OpenGL.
thread_local bool t_inRenderPass = false;

} // namespace

class VideoRendererInternal : public QQuickFramebufferObject::Renderer
{
public:
    explicit VideoRendererInternal(MdkPlayer* item) : m_item(item) {}
    ~VideoRendererInternal() override = default;

    void render() override
    {
        t_inRenderPass = true;
        m_item->renderVideo();
        t_inRenderPass = false;
        // Hand Qt Quick its OpenGL state back as it left it.
        QQuickOpenGLUtils::resetOpenGLState();
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override
    {
        m_item->setVideoSurfaceSize(size.width(), size.height());
        m_item->markRendererReady();
        QOpenGLFramebufferObjectFormat format;
        format.setTextureTarget(GL_TEXTURE_2D);
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        return new QOpenGLFramebufferObject(size, format);
    }

private:
    MdkPlayer* m_item;
};

QQuickFramebufferObject::Renderer* MdkPlayer::createRenderer() const
{
    return new VideoRendererInternal(const_cast<MdkPlayer*>(this));
}

void MdkPlayer::renderVideo()
{
    if (!t_inRenderPass) {
        // OpenGL belongs to the render thread; elsewhere this is a repaint.
        QMetaObject::invokeMethod(this, "update", Qt::AutoConnection);
        return;
    }
    MdkEncoder* encoder = m_encoder.load();
    if (m_isLiveSource && encoder && encoder->cropEnabled())
        return;
    const QSize item = unpackSize(m_itemSize.load());
    const QSize frame = frameSize();
    ViewportZoom zoom;
    {
        std::lock_guard<std::mutex> lock(m_zoomLock);
        zoom = m_zoom;
    }
    float viewport[4];
    if (zoom.videoViewport(item.width(), item.height(), frame.width(), frame.height(), viewport))
        m_player->setVideoViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    m_player->renderVideo();
}
