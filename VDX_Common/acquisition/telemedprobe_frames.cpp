/*
 * Turns scan-converter buffers into grey images and publishes the picture, with Doppler graphics
 * drawn over it in PW mode. OnImage checks format and length, then passes mode 1 buffers to
 * handleBFrame and mode 4 buffers to handlePwFrame, holding m_lock and then the owner's
 * m_imageLock while it does. A PW strip is only stored; the next B frame places it on the canvas
 * and announces the result. The callback is reference counted, and its owner can be detached while
 * deliveries still arrive.
 */
#include "acquisition/telemedprobe.h"
#include "acquisition/telemedprobe_p.h"

#include <QtCore/QMutexLocker>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QTransform>

#include <cmath>
#include <cstring>

using namespace telemed;

HRESULT ScanConverterCallback::QueryInterface(const IID &iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (iid == ids::IUnknownId || iid == ids::Callback) {
        *out = static_cast<IUsgfwScanConverterPluginCB *>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ScanConverterCallback::AddRef()
{
    // The count starts at zero, so a new object needs an AddRef before its first Release.
    return ++m_refs;
}

ULONG ScanConverterCallback::Release()
{
    // The new count is kept in a local because m_refs is gone once the object deletes itself.
    const ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

void ScanConverterCallback::setOwner(TelemedProbe *owner)
{
    // OnImage holds this lock from its owner check to the end of the frame, so clearing the owner
    // waits for a frame in progress.
    QMutexLocker locker(&m_lock);
    m_owner = owner;
}

void ScanConverterCallback::setPlugin(IUsgScanConverterPlugin *plugin, int mode)
{
    m_plugin = plugin;
    m_mode = mode;
}

HRESULT ScanConverterCallback::OnImage(void *, std::int64_t, std::uint8_t *buffer, LONG length)
{
    // One atomic load, so that the null check and the later call use the same pointer even if
    // setPlugin runs meanwhile.
    IUsgScanConverterPlugin *plugin = m_plugin.load();
    if (!plugin || !buffer || length <= 0)
        return S_OK;

    AM_MEDIA_TYPE type;
    if (FAILED(plugin->GetOutputFormat(1, &type)))
        return S_OK;
    if (!type.pbFormat || type.cbFormat < sizeof(VIDEOINFOHEADER)) {
        if (type.pbFormat)
            CoTaskMemFree(type.pbFormat);
        if (type.pUnk)
            type.pUnk->Release();
        return S_OK;
    }
    // info points into the format block, so the dimensions are copied out before the block is
    // freed.
    const auto *info = reinterpret_cast<const VIDEOINFOHEADER *>(type.pbFormat);
    const qint64 width = info->bmiHeader.biWidth;
    // A DIB height is negative for top-down rows; widening before abs keeps the smallest LONG from
    // overflowing.
    const qint64 height = std::abs(qint64(info->bmiHeader.biHeight));
    const int bits = info->bmiHeader.biBitCount;
    CoTaskMemFree(type.pbFormat);
    if (type.pUnk)
        type.pUnk->Release();

    QMutexLocker locker(&m_lock);
    if (!m_owner)
        return S_OK;
    TelemedProbe *owner = m_owner;
    const int mode = m_mode;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return S_OK;
    QMutexLocker image(&owner->m_imageLock);
    if (mode == 1) {
        // 8-bit grey rows, 4-byte aligned; anything else or a short buffer
        // would be read past its end, so it is dropped.
        const qint64 stride = ((width * bits + 31) & ~qint64(31)) / 8;
        if (bits != 8 || qint64(length) < stride * height)
            return S_OK;
        // The view borrows the SDK's buffer without copying, so handleBFrame must copy what it
        // keeps before this call returns.
        const QImage view(buffer, int(width), int(height), int(stride), QImage::Format_Grayscale8);
        owner->handleBFrame(view);
    } else if (mode == 4) {
        if (bits != 32 || qint64(length) < width * height * 4)
            return S_OK;
        QImage strip(int(width), int(height), QImage::Format_Grayscale8);
        for (int i = 0; i < int(height); ++i) {
            // Four bytes per pixel, of which the first three are averaged and the fourth is
            // ignored: 30, 60, 90 gives 60.
            const std::uint8_t *src = buffer + qint64(i) * width * 4;
            uchar *dst = strip.scanLine(i);
            for (int j = 0; j < int(width); ++j, src += 4)
                dst[j] = uchar((int(src[0]) + src[1] + src[2]) / 3);
        }
        owner->handlePwFrame(std::move(strip));
    }
    return S_OK;
}

void TelemedProbe::handlePwFrame(QImage strip)
{
    m_pwStrip = std::move(strip);
}

void TelemedProbe::handleBFrame(const QImage &frame)
{
    const int w = frame.width();
    const int h = frame.height();
    if (m_pwMode) {
        // Until a strip has arrived the canvas is only as tall as the B frame, and the height
        // check further down decides whether it is announced.
        const int stripHeight = m_pwStrip.isNull() ? 0 : m_pwStrip.height();
        QImage canvas(2 * w, h + stripHeight, QImage::Format_Grayscale8);
        canvas.fill(0);
        // Centres the B frame on the double-width canvas: with w = 512 it fills columns 256 to
        // 767, and the overlay is shifted by the same 256.
        const int offset = w / 2;
        for (int y = 0; y < h; ++y)
            std::memcpy(canvas.scanLine(y) + offset, frame.constScanLine(y), size_t(w));
        for (int y = 0; y < stripHeight; ++y)
            std::memcpy(canvas.scanLine(h + y), m_pwStrip.constScanLine(y), size_t(std::min(2 * w, m_pwStrip.width())));
        // The overlay's red and green need a colour format; the grey canvas could not hold them.
        QImage argb = canvas.convertToFormat(QImage::Format_ARGB32);
        drawDopplerOverlay(argb, offset);
        m_image = std::move(argb);
    } else {
        const int a = getAngleValue();
        if (a == 0) {
            m_image = frame.copy();
        } else {
            QImage sheared(w, h, frame.format());
            sheared.fill(0);
            // Shears by half the angle, each row shifting in proportion to its depth. At 10
            // degrees s is about 0.0875, so row 100 shifts by 8.75 and column 50 lands in column
            // 41; pixels pushed past an edge are dropped.
            const double s = std::tan(a * M_PI / 180.0 * 0.5);
            for (int i = 0; i < h; ++i) {
                const uchar *src = frame.constScanLine(i);
                uchar *dst = sheared.scanLine(i);
                const double shift = i * s;
                for (int j = 0; j < w; ++j) {
                    const long d = std::lround(j - shift);
                    if (d >= 0 && d < w)
                        dst[d] = src[j];
                }
            }
            m_image = std::move(sheared);
        }
    }

    // Only a picture of the configured height is announced. With heights 512 and 256, a PW canvas
    // still lacking its strip has 512 rows instead of 768 and is neither delivered nor counted.
    const int expected = m_pwMode ? m_bHeight + m_pwHeight : m_bHeight.load();
    if (m_image.height() != expected)
        return;
    frameDelivered(m_image);
    emit imageChanged();
    ++m_frameCounter;
    // Reading and clearing in one step announces a pending geometry change once, together with the
    // first picture that fits it.
    if (m_geometryPending.exchange(false)) {
        emit depthChanged();
        emit calibrationChanged();
    }
}

void TelemedProbe::drawDopplerOverlay(QImage &canvas, int o)
{
    auto *geometry = control<IUsgImageGeometry>(BGeometry);
    if (!geometry)
        return;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);

    POINT_F origin;
    geometry->GetOrigin(1, 0, &origin);
    painter.setPen(QPen(QColor(255, 0, 0), 5, Qt::SolidLine));
    painter.drawEllipse(QPointF(origin.x + o, origin.y), 2, 2);

    auto *lineSelector = value(LineSelector);
    auto *gate = control<IUsgGate>(PwGate);
    auto *pwAngle = value(PwAngle);
    auto *correction = value(CorrectionAngle);
    auto *lineGeometry = control<IUsgLineGeometry>(BLineGeometry);
    // The origin marker is already drawn by now, so it shows even when a line or gate control is
    // absent.
    if (!lineSelector || !gate || !pwAngle || !correction || !lineGeometry)
        return;

    auto toPixels = [geometry](const POINT_F &p) {
        float x = 0, y = 0;
        geometry->PhysicalToPixels(p.x, p.y, &x, &y, 1);
        return QPointF(x, y);
    };
    LONG line = 0;
    lineSelector->get_Current(&line);
    POINT_F a, b;
    lineGeometry->GetLinePoints(line, 0.0f, 0.0f, &a, &b);
    const QPointF l1 = toPixels(a);
    const QPointF l2 = toPixels(b);

    LONG p = 0, c = 0;
    pwAngle->get_Current(&p);
    correction->get_Current(&c);

    LONG start = 0, end = 0;
    gate->GetGate(&start, &end);
    // Gate ends are divided by 1000 as doubles, so 20 to 25 becomes 0.02 to 0.025; integer
    // division would give 0.
    lineGeometry->GetLinePoints(line, float(start / 1000.0), float(end / 1000.0), &a, &b);
    const QPointF g1 = toPixels(a);
    const QPointF g2 = toPixels(b);

    QPen solid(QColor(0, 180, 0), 3, Qt::SolidLine);
    QPen dashed(QColor(0, 180, 0), 3, Qt::CustomDashLine);
    // Dash lengths count in pen widths: at width 3, nominally 6 pixels drawn and 24 left out.
    dashed.setDashPattern({2, 8});

    const QPointF centre(o + g1.x(), (g1.y() + g2.y()) * 0.5);
    // The last call acts first on a point: the gate's centre moves to zero, the point is rotated,
    // then it is moved back.
    auto rotation = [&centre](double degrees) {
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(degrees);
        t.translate(-centre.x(), -centre.y());
        return t;
    };
    const int bHeight = m_bHeight;

    // setTransform replaces the previous rotation instead of adding to it. With c = 60 and p = 20
    // the correction line turns by 40 degrees, and the gate and scan line below by -20.
    painter.setTransform(rotation(c - p));
    painter.setPen(dashed);
    // The correction line reaches 90 pixels beyond the gate, cut at the B image's rows before
    // rotation: a gate start at row 60 gives a top of 0, not -30.
    const QPointF top(o + g1.x(), std::max(0.0, g1.y() - 90));
    const QPointF bottom(o + g2.x(), std::min(double(bHeight), g2.y() + 90));
    painter.drawLine(QPointF(o + g1.x(), g1.y()), top);
    painter.drawLine(QPointF(o + g2.x(), g2.y()), bottom);
    painter.setPen(solid);
    painter.drawEllipse(top, 1.5, 1.5);
    painter.drawEllipse(bottom, 1.5, 1.5);

    painter.setTransform(rotation(-p));
    painter.drawLine(QPointF(o + g1.x() - 30, g1.y()), QPointF(o + g1.x() + 30, g1.y()));
    painter.drawLine(QPointF(o + g2.x() - 30, g2.y()), QPointF(o + g2.x() + 30, g2.y()));
    painter.setPen(dashed);
    painter.drawLine(QPointF(o + l1.x(), l1.y()), QPointF(o + g1.x(), g1.y()));
    painter.drawLine(QPointF(o + g2.x(), g2.y()), QPointF(o + l2.x(), l2.y()));
}
