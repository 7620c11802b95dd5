// A sheet of phantom frames with what the trackers found painted over them by
// the plug-ins' drawing code: LI and MA borders and centre points of the
// carotid tracker, the Doppler envelope with its peaks, zero line and sweep
// line. Saved as "phantom_sheet.png" in the test's home folder to be looked
// at; the test itself checks that the painted borders lie on the true ones.

#include "carotidphantom.h"
#include "clipmeasure.h"
#include "dopplerphantom.h"
#include "dopplertestutil.h"
#include "vdxalgodoppler.h"
#include "vdxalgoimt.h"

#include "graphics/drawingmanager.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cfloat>
#include <cmath>

namespace {

// Each image is scaled to fit inside this box with its proportions kept, so it may fill only one
// direction. The sheet uses the same numbers as the spacing of its cells.
constexpr int kTileWidth = 620;
constexpr int kTileHeight = 440;

// Expects four bytes per pixel, since the data is read as ARGB32. The area is clipped to the frame
// first, because a cv::Mat cannot be cut outside its bounds.
QImage crop(const cv::Mat &frame, const cv::Rect &area)
{
    const cv::Rect r = area & cv::Rect(0, 0, frame.cols, frame.rows);
    const cv::Mat part = frame(r).clone();
    // This QImage only borrows the pixels of the local matrix. The copy() below gives the result
    // its own buffer, which must happen before the matrix is released on return.
    QImage image(part.data, part.cols, part.rows, int(part.step[0]), QImage::Format_ARGB32);
    return image.copy().scaled(kTileWidth, kTileHeight, Qt::KeepAspectRatio, Qt::FastTransformation);
}

struct Tile
{
    QImage image;
    QString label;
};

} // namespace

class TestTamselSheet : public QObject
{
    Q_OBJECT

private slots:
    void sheet();

private:
    Tile carotidTile(phantom::CarotidClip clip, double time, bool still, const QString &label);
    Tile dopplerTile(phantom::DopplerStrip spec, int frames, const QString &label);

    DrawingManager m_drawing;
    // Labels of tiles that failed the border check. They are gathered here instead of failing at
    // once, so the sheet is still painted and saved.
    QStringList m_offTheBorder;
};

Tile TestTamselSheet::carotidTile(phantom::CarotidClip clip, double time, bool still, const QString &label)
{
    phantom::RoiItem item;
    VDXAlgoImt tracker;
    AbstractROI *roi = phantom::vesselRoi(item, clip);
    phantom::setUpTracker(tracker, clip.pixelsPerMm, clip.fps, roi);
    tracker.setStaticAnalysis(still);
    cv::Mat frame;
    const int last = int(std::lround(time * clip.fps));
    // A still image gets one frame, the one at the requested time. Otherwise the tracker is fed
    // from frame 0 on and builds up its history: at 30 fps, 0.6 s gives frames 0 to 18.
    for (int i = still ? last : 0; i <= last; ++i) {
        frame = phantom::renderCarotid(clip, i / clip.fps);
        tracker.processFrame(phantom::viewOf(frame), i / clip.fps);
    }
    // Time of the last rendered frame, not the requested one, so the true values below belong to
    // the picture that was measured.
    const double t = last / clip.fps;

    // The far MA points found must lie on the true far MA line.
    const phantom::Line truth = phantom::farMA(clip, t);
    const QVariantList ma = tracker.contourMA();
    if (!ma.isEmpty()) {
        int onLine = 0;
        int farPoints = 0;
        for (const QVariant &v : ma) {
            const QPointF p = v.toPointF();
            const double distance = std::fabs(p.y() - (truth.slope * p.x() + truth.intercept));
            // Distances are vertical, in pixels. Points 8 or more away are not counted as far wall
            // points; of the rest, those within 1.5 count as on the line.
            if (distance < 8) {
                ++farPoints;
                onLine += distance <= 1.5 ? 1 : 0;
            }
        }
        // Only clips without speckle are judged. The division is integral: with 15 far points, 135
        // / 10 gives 13 that must be on the line.
        if (clip.speckle == 0 && !(onLine >= farPoints * 9 / 10 && farPoints >= 10))
            m_offTheBorder << label;
    }

    // Painting starts only after the last processFrame, so the overlays cannot disturb the
    // measurement.
    m_drawing.drawOverlay(frame, DrawingManager::DiameterPointsLI, tracker.contourLI());
    m_drawing.drawOverlay(frame, DrawingManager::DiameterPointsMA, ma);
    m_drawing.drawOverlay(frame, DrawingManager::CenterPoints, {tracker.fwCentral(), tracker.nwCentral()});
    const ROI_int &r = tracker.roi();
    // The ROI rectangle is stored unrotated, so the margin grows with the angle to keep its turned
    // corners in view. For a height of 200 at 15 degrees, 25 pixels are added to the 60.
    const int mx = 60 + int(std::fabs(std::sin(tracker.rotation() * M_PI / 180)) * r.height / 2);
    const int my = 50 + int(std::fabs(std::sin(tracker.rotation() * M_PI / 180)) * r.width / 2);
    // Clipped here as well as in crop(), because the painter below needs the origin and width of
    // the area really cut out.
    const cv::Rect area =
        cv::Rect(r.x - mx, r.y - my, r.width + 2 * mx, r.height + 2 * my) & cv::Rect(0, 0, frame.cols, frame.rows);
    Tile tile{crop(frame, area), label};
    // FLT_MAX stands for a value that was not measured and is shown as dashes.
    const auto mm = [](float v) { return v == FLT_MAX ? QStringLiteral("-.--") : QString::number(double(v), 'f', 3); };
    tile.label += QStringLiteral("\nD %1 mm (true %2)  IMT %3 mm (true %4)")
                      .arg(mm(still ? tracker.diameter() : tracker.unfilteredDiameter()))
                      .arg(phantom::diameterAt(clip, t), 0, 'f', 3)
                      .arg(mm(tracker.imt()))
                      .arg(clip.imtFar, 0, 'f', 3);
    if (still)
        tile.label += QStringLiteral("  min %1 max %2 sd %3")
                          .arg(mm(tracker.imtMin()), mm(tracker.imtMax()), mm(tracker.imtStd()));
    // The ROI as the operator placed it.
    QPainter p(&tile.image);
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = double(tile.image.width()) / double(area.width);
    p.scale(scale, scale);
    p.translate(r.x + r.width / 2.0 - area.x, r.y + r.height / 2.0 - area.y);
    p.rotate(tracker.rotation());
    // Divided by the scale so the line comes out one tile pixel wide: an area 310 wide shown at
    // 620 has scale 2 and a pen of 0.5.
    p.setPen(QPen(QColor(255, 255, 0, 160), 1.0 / scale));
    p.drawRect(QRectF(-r.width / 2.0, -r.height / 2.0, r.width, r.height));
    return tile;
}

Tile TestTamselSheet::dopplerTile(phantom::DopplerStrip spec, int frames, const QString &label)
{
    VDXAlgoDoppler d;
    d.setRoi(spec.roi);
    d.setCalibration(QPointF(spec.pixelsPerSecond, spec.pixelsPerCmS));
    const int start = spec.sweepColumn;
    cv::Mat frame;
    for (int i = 0; i < frames; ++i) {
        // The sweep moves 4 columns per frame and wraps at the ROI width. A negative start column
        // leaves it untouched.
        if (start >= 0)
            spec.sweepColumn = (start + i * 4) % spec.roi.width;
        frame = phantom::renderDoppler(spec, i / 25.0);
        const ImageBGRA image = phantom::viewOf(frame);
        // Repeated on each frame until a zero line is set, and before computeDoppler sees that
        // frame.
        if (!d.isZeroLineSet())
            d.estimateThreshold(image);
        d.computeDoppler(image);
    }
    const QVariantMap map = d.resultsMap();
    // A key absent from the map yields an empty list.
    m_drawing.drawOverlay(frame, DrawingManager::DopplerPoints, map.value("pwdContour").toList());
    m_drawing.drawOverlay(frame, DrawingManager::DopplerPosPeakPoints, map.value("peakPos").toList());
    m_drawing.drawOverlay(frame, DrawingManager::DopplerNegPeakPoints, map.value("peakNeg").toList());
    m_drawing.drawOverlay(frame, DrawingManager::DopplerEDPeakPoints, map.value("peakED").toList());
    m_drawing.drawOverlay(frame, DrawingManager::ZeroLine, map.value("zeroLine").toList());
    m_drawing.drawOverlay(frame, DrawingManager::UpdateLine, map.value("updateLine").toList());
    const ROI_int &r = spec.roi;
    Tile tile{crop(frame, cv::Rect(r.x - 20, r.y - 20, r.width + 40, r.height + 40)), label};
    tile.label += QStringLiteral("\npeak %1 (true %2)  ED %3 (true %4)  neg %5 (true %6) cm/s")
                      .arg(d.maxVel(), 0, 'f', 1)
                      .arg(spec.psv, 0, 'f', 1)
                      .arg(d.edVel(), 0, 'f', 1)
                      .arg(spec.edv, 0, 'f', 1)
                      .arg(d.minVel(), 0, 'f', 1)
                      .arg(spec.negative, 0, 'f', 1);
    return tile;
}

void TestTamselSheet::sheet()
{
    QList<Tile> tiles;
    {
        phantom::CarotidClip c;
        tiles << carotidTile(c, 0.6, false, "10 px/mm, level, clean, tracking");
        // The same clip is altered from tile to tile. carotidTile takes a copy, and fields not
        // assigned again keep their previous value.
        c.tilt = 7;
        c.speckle = 0.15;
        c.imtFar = c.imtNear = 0.5;
        tiles << carotidTile(c, 0.6, false, "10 px/mm, 7 deg, speckle 0.15, tracking");
        c.pixelsPerMm = 15;
        c.tilt = 15;
        c.speckle = 0.3;
        c.imtFar = c.imtNear = 0.75;
        c.diastolic = 8;
        c.systolic = 8.6;
        tiles << carotidTile(c, 1.4, false, "15 px/mm, 15 deg, speckle 0.3, systole");
        c.pixelsPerMm = 15;
        c.tilt = -5;
        c.speckle = 0.15;
        c.imtFar = c.imtNear = 1.0;
        c.diastolic = 6;
        c.systolic = 6.5;
        tiles << carotidTile(c, 0.2, true, "15 px/mm, -5 deg, speckle 0.15, still image");
    }
    {
        // Set before dopplerTile creates its VDXAlgoDoppler, so the whole strip runs under these
        // switches.
        doppler_test::setSwitches({{"DOPPLER_PEAKS", true}});
        phantom::DopplerStrip s;
        tiles << dopplerTile(s, 1, "Doppler 100 px/s, 1 px per cm/s, still strip");
        doppler_test::setSwitches(
            {{"DOPPLER_PEAKS", true}, {"DOPPLER_UPDATE_POSITION", true}, {"COMPUTE_DOPPLER_ENVELOPE", true}});
        s.pixelsPerSecond = 100;
        s.pixelsPerCmS = 1.2;
        s.zeroLine = 109.5f;
        s.noise = 8;
        s.speckle = 0.4;
        s.sweepColumn = 30;
        s.gapWidth = 5;
        tiles << dopplerTile(s, 30, "Doppler scrolling, sweep line, two-row baseline");
    }

    const int columns = 2;
    const int labelHeight = 44;
    // Rounds up, so an odd last tile still gets a row. The six tiles make 3 rows and a sheet of
    // 1240 by 1452.
    const int rows = int((tiles.size() + columns - 1) / columns);
    QImage sheet(columns * kTileWidth, rows * (kTileHeight + labelHeight), QImage::Format_RGB32);
    sheet.fill(QColor(24, 24, 24));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(15);
    p.setFont(font);
    for (int i = 0; i < tiles.size(); ++i) {
        // Tiles fill row by row, with the label above its image: tile 3 has its cell at (620, 484)
        // and its image at y 528.
        const int x = (i % columns) * kTileWidth;
        const int y = (i / columns) * (kTileHeight + labelHeight);
        p.drawImage(QPoint(x, y + labelHeight), tiles[i].image);
        p.setPen(QColor(255, 230, 120));
        p.drawText(QRect(x + 6, y + 2, kTileWidth - 12, labelHeight - 2), Qt::AlignLeft | Qt::AlignTop, tiles[i].label);
    }
    // Painting must be finished before the image is saved.
    p.end();
    const QString path = QDir::home().filePath(QStringLiteral("phantom_sheet.png"));
    QVERIFY(sheet.save(path));
    qInfo("sheet: %s", qPrintable(path));
    // Checked last, because a failing QVERIFY2 leaves the function and the sheet is most useful
    // when a border is off.
    QVERIFY2(m_offTheBorder.isEmpty(), qPrintable(m_offTheBorder.join(", ")));
}

QTEST_MAIN(TestTamselSheet)
#include "tst_tamsel_sheet.moc"
