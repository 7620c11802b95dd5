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

class VideoRendererInternal : public QQuickFramebufferObject::Renderer
{
public:
    explicit VideoRendererInternal(MdkPlayer *item) : m_gate(item->m_renderGate), m_item(item) {}
    // Qt deletes the renderer on the render thread with the context current,
    // after the item and its player: the one moment the frame's texture can
    // go with them, instead of staying until another player draws.
    ~VideoRendererInternal() override { mdk::Player::foreignGLContextDestroyed(); }

    // The GUI thread waits while this runs: the one moment the item may be
    // read from here.
    void synchronize(QQuickFramebufferObject *quickItem) override
    {
        auto *item = static_cast<MdkPlayer *>(quickItem);
        MdkEncoder *encoder = item->m_encoder.load();
        // A cropped live recording shows the crop, not the full picture.
        m_hidden = item->m_isLiveSource && encoder && encoder->cropEnabled();
        ViewportZoom zoom;
        {
            std::lock_guard<std::mutex> lock(item->m_zoomLock);
            zoom = item->m_zoom;
        }
        const QSize frame = item->frameSize();
        m_hasViewport = zoom.videoViewport(item->width(), item->height(), frame.width(), frame.height(), m_viewport);
    }

    void render() override
    {
        if (!m_hidden) {
            std::lock_guard<std::mutex> lock(m_gate->lock);
            if (mdk::Player *player = m_gate->player) {
                if (m_hasViewport)
                    player->setVideoViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
                player->renderVideo();
            }
        }
        // Hand Qt Quick its OpenGL state back as it left it.
        QQuickOpenGLUtils::resetOpenGLState();
    }

    // Called during the sync as well, so the item is there.
    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        {
            std::lock_guard<std::mutex> lock(m_gate->lock);
            if (mdk::Player *player = m_gate->player)
                player->setVideoSurfaceSize(size.width(), size.height());
        }
        m_item->markRendererReady();
        QOpenGLFramebufferObjectFormat format;
        format.setTextureTarget(GL_TEXTURE_2D);
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        return new QOpenGLFramebufferObject(size, format);
    }

private:
    std::shared_ptr<MdkPlayer::RenderGate> m_gate;
    MdkPlayer *m_item;
    bool m_hidden = false;
    bool m_hasViewport = false;
    float m_viewport[4] = {0.f, 0.f, 1.f, 1.f};
};

QQuickFramebufferObject::Renderer *MdkPlayer::createRenderer() const
{
    return new VideoRendererInternal(const_cast<MdkPlayer *>(this));
}

void MdkPlayer::renderVideo()
{
    QMetaObject::invokeMethod(this, "update", Qt::AutoConnection);
}
