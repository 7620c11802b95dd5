// Study creation from video, image and DICOM files: the media on disk (checked
// with ffprobe), the file rows, the error numbers, aborts and the undoing of a
// failed creation, the DICOM previews and the DICOM info of a source.

#include "../studies/studiesfixture.h"
#include "../video/mediatools.h"
#include "dicomfixtures.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest>

using vdxtest::Archive;
using vdxtest::StudyWorld;

namespace {

class CreationPlugin : public TestPlugin
{
public:
    bool pluginSupportsImages() const override { return images; }
    void setError(int number) { m_creationError = number; }
    bool images = true;
};

// A grey clip of 160 x 16 pixels whose ten 16-pixel blocks spell, black for
// 0 and white for 1, the number clip * 256 + frame (as mediatest reads back).
dicomtest::Spec numberedClip(int clip, int frames, const QString &frameTime)
{
    dicomtest::Spec spec;
    spec.width = 160;
    spec.height = 16;
    spec.frames = frames;
    spec.frameTime = frameTime;
    spec.pixel = [clip](int frame, int x, int) {
        const int v = (clip * 256 + frame) >> (x / 16) & 1 ? 255 : 0;
        return qRgb(v, v, v);
    };
    return spec;
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// The colour of a decoded MP4 frame's pixel, from `mediatest::rgbFrames`.
QRgb rgbAt(const QByteArray &frames, int frame, int width, int height, int x, int y)
{
    const qsizetype at = (qsizetype(frame) * width * height + qsizetype(y) * width + x) * 3;
    if (at < 0 || at + 3 > frames.size())
        return qRgba(0, 0, 0, 0);
    return qRgb(quint8(frames[at]), quint8(frames[at + 1]), quint8(frames[at + 2]));
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAlpha(a) == qAlpha(b) && qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
           && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

struct Outcome
{
    bool started = false;
    bool result = false;
    int error = -1;
    QList<int> progress;
};

} // namespace

class TestStudyCreation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void kinds_data();
    void kinds();
    void refusals_data();
    void refusals();
    void saveFailureLeavesNothing();
    void emptyListCompletesAtOnce();
    void everyFrameOfAClip_data();
    void everyFrameOfAClip();
    void foreignDicomFiles_data();
    void foreignDicomFiles();
    void refusedDicomFileIsNamed();
    void abort_data();
    void abort();
    void failureKeepsEarlierStudy();
    void retryAfterFailure();
    void previews();
    void preprocess_data();
    void preprocess();
    void errorTexts_data();
    void errorTexts();

private:
    QString media(const QString &name) const { return m_media.filePath(name); }
    QStringList urls(const QStringList &names) const;
    Outcome create(StudyEntity *study, const QStringList &names, bool newStudy = true, bool image = false,
                   bool transcode = false, const QRect &crop = QRect());
    int fileRows(int studyId) const;
    static QStringList storedFiles(int studyId);

    QTemporaryDir m_media;
    std::unique_ptr<StudyWorld> m_world;
    std::unique_ptr<CreationPlugin> m_plugin;
};

void TestStudyCreation::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_world = std::make_unique<StudyWorld>();
    QVERIFY(m_world->archive.ok);
    m_plugin = std::make_unique<CreationPlugin>();

    QVERIFY(mediatest::makeVideo(media("a25.mp4"), 160, 120, "25", 25));
    QVERIFY(mediatest::makeVideo(media("b25.mp4"), 160, 120, "25", 15));
    QVERIFY(mediatest::makeVideo(media("c30.mp4"), 160, 120, "30", 12));
    QVERIFY(mediatest::makeVideo(media("big.mp4"), 320, 240, "25", 5));
    QImage wide(2000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    QVERIFY(wide.save(media("wide.png")));
    QImage square(1600, 1600, QImage::Format_RGB32);
    square.fill(Qt::darkYellow);
    QVERIFY(square.save(media("square.jpg")));

    dicomtest::Spec clip;
    clip.width = 64;
    clip.height = 48;
    clip.frames = 20;
    clip.frameTime = "40";
    QVERIFY(dicomtest::write(media("clip25.dcm"), clip));
    QVERIFY(QDir().mkpath(media("export.v1")));
    QVERIFY(QFile::copy(media("clip25.dcm"), media("export.v1/IM0001")));
    clip.frames = 30;
    clip.frameTime.clear();
    clip.cineRate = "30";
    clip.colour = true;
    clip.codec = dicomtest::Codec::Rle;
    QVERIFY(dicomtest::write(media("clip30.dcm"), clip));
    clip.frames = 12;
    clip.cineRate.clear();
    clip.frameTime = "16.6666667";
    clip.codec = dicomtest::Codec::Jpeg;
    QVERIFY(dicomtest::write(media("clip60.dcm"), clip));
    clip.width = 80;
    clip.codec = dicomtest::Codec::JpegLs;
    QVERIFY(dicomtest::write(media("other.dcm"), clip));
    dicomtest::Spec picture;
    picture.width = 64;
    picture.height = 48;
    picture.writeFrameCount = false;
    picture.regions = {dicomtest::bmode(0.01, 0.01)};
    picture.patientName = "Doe^Jane";
    QVERIFY(dicomtest::write(media("picture.dcm"), picture));
    QVERIFY(dicomtest::writeRaw(media("bad.dcm"), QByteArray(300, 'x')));
    QVERIFY(dicomtest::writeRaw(media("bad.mp4"), QByteArray(3000, 'x')));
    dicomtest::Spec dot;
    dot.width = 1;
    dot.height = 1;
    dot.frames = 3;
    QVERIFY(dicomtest::write(media("dot.dcm"), dot));
}

void TestStudyCreation::cleanupTestCase()
{
    m_plugin.reset();
    m_world.reset();
}

QStringList TestStudyCreation::urls(const QStringList &names) const
{
    QStringList out;
    for (const QString &name : names)
        out << QUrl::fromLocalFile(media(name)).toString();
    return out;
}

Outcome TestStudyCreation::create(StudyEntity *study, const QStringList &names, bool newStudy, bool image,
                                  bool transcode, const QRect &crop)
{
    Outcome out;
    QSignalSpy done(m_plugin.get(), &VDXPluginInterface::studyCreateComplete);
    auto progress = connect(
        m_plugin.get(), &VDXPluginInterface::studyProgress, m_plugin.get(), [&out](int p, int) { out.progress << p; },
        Qt::DirectConnection);
    out.started = m_plugin->createStudy(study, urls(names), newStudy, image, transcode, crop);
    if (out.started && (done.count() > 0 || done.wait(120000)))
        out.result = done.first().first().toBool();
    disconnect(progress);
    out.error = m_plugin->studyCreationErrorNumber();
    return out;
}

int TestStudyCreation::fileRows(int studyId) const
{
    return StudyWorld::count(QStringLiteral("SELECT COUNT(*) FROM files WHERE study_id = %1").arg(studyId));
}

QStringList TestStudyCreation::storedFiles(int studyId)
{
    return QDir(storage::getStorageDir().filePath(QString::number(studyId))).entryList(QDir::Files);
}

void TestStudyCreation::kinds_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("transcode");
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<bool>("supportsImages");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("identicalTo");

    const QRect none;
    // Videos.
    QTest::newRow("copy one video") << QStringList{"a25.mp4"} << false << false << none << true << 0 << "mp4"
                                    << QSize(160, 120) << 25 << "25/1"
                                    << "a25.mp4";
    QTest::newRow("transcode one video") << QStringList{"a25.mp4"} << false << true << none << true << 0 << "mp4"
                                         << QSize(160, 120) << 25 << "25/1"
                                         << "";
    QTest::newRow("three videos joined into one entry")
        << QStringList{"a25.mp4", "b25.mp4", "a25.mp4"} << false << false << none << true << 0 << "mp4"
        << QSize(160, 120) << 65 << "25/1"
        << "";
    QTest::newRow("cropped video") << QStringList{"a25.mp4"} << false << true << QRect(10, 20, 100, 60) << true << 0
                                   << "mp4" << QSize(100, 60) << 25 << "25/1"
                                   << "";
    QTest::newRow("unreadable video") << QStringList{"bad.mp4"} << false << true << none << true << 44 << "" << QSize()
                                      << 0 << ""
                                      << "";
    QTest::newRow("videos of two sizes") << QStringList{"a25.mp4", "big.mp4"} << false << false << none << true << 47
                                         << "" << QSize() << 0 << ""
                                         << "";
    // Images.
    QTest::newRow("wide image scaled down")
        << QStringList{"wide.png"} << true << false << none << true << 0 << "png" << QSize(1600, 800) << -1 << ""
        << "";
    QTest::newRow("1600 x 1600 copied") << QStringList{"square.jpg"} << true << false << none << true << 0 << "jpg"
                                        << QSize(1600, 1600) << -1 << ""
                                        << "square.jpg";
    QTest::newRow("one-pixel crop ignored") << QStringList{"square.jpg"} << true << false << QRect(0, 0, 1, 500) << true
                                            << 0 << "jpg" << QSize(1600, 1600) << -1 << ""
                                            << "square.jpg";
    QTest::newRow("cropped image") << QStringList{"wide.png"} << true << false << QRect(100, 100, 300, 200) << true << 0
                                   << "png" << QSize(300, 200) << -1 << ""
                                   << "";
    QTest::newRow("crop outside the image") << QStringList{"wide.png"} << true << false << QRect(1900, 0, 300, 200)
                                            << true << 40 << "" << QSize() << 0 << ""
                                            << "";
    QTest::newRow("two images") << QStringList{"wide.png", "square.jpg"} << true << false << none << true << 46 << ""
                                << QSize() << 0 << ""
                                << "";
    // DICOM.
    QTest::newRow("DICOM clip") << QStringList{"clip25.dcm"} << false << false << none << true << 0 << "mp4"
                                << QSize(64, 48) << 20 << "25/1"
                                << "";
    QTest::newRow("DICOM clips at 25 and 30 fps") << QStringList{"clip25.dcm", "clip30.dcm"} << false << false << none
                                                  << true << 0 << "mp4" << QSize(64, 48) << 24 + 30 << "30/1"
                                                  << "";
    QTest::newRow("DICOM clips at 60 and 25 fps") << QStringList{"clip60.dcm", "clip25.dcm"} << false << false << none
                                                  << true << 0 << "mp4" << QSize(64, 48) << 6 + 24 << "30/1"
                                                  << "";
    QTest::newRow("DICOM without extension in a dotted folder")
        << QStringList{"export.v1/IM0001"} << false << false << none << true << 0 << "mp4" << QSize(64, 48) << 20
        << "25/1"
        << "";
    QTest::newRow("DICOM picture") << QStringList{"picture.dcm"} << false << false << none << true << 0 << "png"
                                   << QSize(64, 48) << -1 << ""
                                   << "";
    QTest::newRow("DICOM picture cropped") << QStringList{"picture.dcm"} << false << false << QRect(4, 4, 20, 10)
                                           << true << 0 << "png" << QSize(20, 10) << -1 << ""
                                           << "";
    QTest::newRow("DICOM picture, plug-in without pictures")
        << QStringList{"picture.dcm"} << false << false << none << false << 42 << "" << QSize() << 0 << ""
        << "";
    QTest::newRow("DICOM picture among clips")
        << QStringList{"clip25.dcm", "picture.dcm"} << false << false << none << true << 46 << "" << QSize() << 0 << ""
        << "";
    QTest::newRow("DICOM clips of two sizes")
        << QStringList{"clip25.dcm", "other.dcm"} << false << false << none << true << 47 << "" << QSize() << 0 << ""
        << "";
    QTest::newRow("DICOM clip too small to encode")
        << QStringList{"dot.dcm"} << false << false << none << true << 43 << "" << QSize() << 0 << ""
        << "";
    QTest::newRow("invalid DICOM") << QStringList{"bad.dcm"} << false << false << none << true << 41 << "" << QSize()
                                   << 0 << ""
                                   << "";
    QTest::newRow("video before a DICOM file")
        << QStringList{"a25.mp4", "clip25.dcm"} << false << false << none << true << 41 << "" << QSize() << 0 << ""
        << "";
    QTest::newRow("good clip, then an invalid one")
        << QStringList{"clip25.dcm", "bad.dcm"} << false << false << none << true << 41 << "" << QSize() << 0 << ""
        << "";
}

void TestStudyCreation::kinds()
{
    QFETCH(QStringList, sources);
    QFETCH(bool, image);
    QFETCH(bool, transcode);
    QFETCH(QRect, crop);
    QFETCH(bool, supportsImages);
    QFETCH(int, error);
    QFETCH(QString, ext);
    QFETCH(QSize, size);
    QFETCH(int, frames);
    QFETCH(QString, rate);
    QFETCH(QString, identicalTo);

    m_plugin->images = supportsImages;
    std::unique_ptr<StudyEntity> study(m_world->newStudy());
    const Outcome out = create(study.get(), sources, true, image, transcode, crop);
    QVERIFY(out.started);
    QCOMPARE(out.error, error);
    QCOMPARE(out.result, error == 0);
    for (int i = 1; i < out.progress.size(); ++i)
        QVERIFY(out.progress[i] >= out.progress[i - 1] && out.progress[i] <= 100);

    if (error != 0) {
        // Nothing of the attempt remains: no study, no rows, no media.
        QCOMPARE(study->id(), -1);
        QVERIFY(study->fileList().isEmpty());
        QCOMPARE(m_plugin->currentStudyFile(), nullptr);
        QCOMPARE(StudyWorld::count("SELECT COUNT(*) FROM files WHERE study_id NOT IN (SELECT id FROM studies)"), 0);
        return;
    }
    QCOMPARE(study->fileList().size(), 1);
    StudyFile *file = study->fileList().first();
    QCOMPARE(m_plugin->currentStudyFile(), file);
    QCOMPARE(file->ext(), ext);
    QCOMPARE(file->namePrefix(), QFileInfo(sources.first()).completeBaseName());
    QCOMPARE(fileRows(study->id()), 1);
    QCOMPARE(
        StudyWorld::count(
            QStringLiteral("SELECT COUNT(*) FROM files WHERE study_id = %1 AND ext = '%2'").arg(study->id()).arg(ext)),
        1);
    const QString stored = study->filePath(file->computePath());
    QCOMPARE(storedFiles(study->id()), QStringList{QFileInfo(stored).fileName()});
    if (!identicalTo.isEmpty())
        QCOMPARE(digest(stored), digest(media(identicalTo)));
    if (frames >= 0) {
        const mediatest::Probe probe = mediatest::probe(stored);
        QVERIFY(probe.ok);
        QCOMPARE(QSize(probe.width, probe.height), size);
        QCOMPARE(probe.frames, frames);
        QCOMPARE(probe.avgFrameRate, rate);
    } else {
        QCOMPARE(QImage(stored).size(), size);
    }
    QVERIFY(study->remove());
}

void TestStudyCreation::refusals_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("error");
    QTest::newRow("no study") << "null" << QStringList{"a25.mp4"} << false << 20;
    QTest::newRow("missing file") << "" << QStringList{"missing.mp4"} << false << 21;
    QTest::newRow("missing file after good ones")
        << "" << QStringList{"a25.mp4", "clip25.dcm", "missing.dcm"} << false << 21;
    QTest::newRow("folder as a source") << "" << QStringList{"export.v1"} << false << 21;
    QTest::newRow("no archive write permission") << "read-only" << QStringList{"a25.mp4"} << false << 0;
}

void TestStudyCreation::refusals()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, sources);
    QFETCH(bool, started);
    QFETCH(int, error);
    const int studiesBefore = StudyWorld::count("SELECT COUNT(*) FROM studies");
    const int filesBefore = StudyWorld::count("SELECT COUNT(*) FROM files");
    std::unique_ptr<StudyEntity> study(m_world->newStudy());
    if (mode == QLatin1String("read-only"))
        Archive::logAs(AuthenticationManager::CanReadArchives, m_world->op);
    const Outcome out = create(mode == QLatin1String("null") ? nullptr : study.get(), sources);
    Archive::logAs(15, m_world->op);
    QCOMPARE(out.started, started);
    QCOMPARE(out.error, error);
    QCOMPARE(study->id(), -1);
    QVERIFY(study->fileList().isEmpty());
    QCOMPARE(StudyWorld::count("SELECT COUNT(*) FROM studies"), studiesBefore);
    QCOMPARE(StudyWorld::count("SELECT COUNT(*) FROM files"), filesBefore);
}

void TestStudyCreation::saveFailureLeavesNothing()
{
    QVERIFY(Archive::exec("CREATE TRIGGER refuse_files BEFORE INSERT ON files BEGIN SELECT RAISE(ABORT, 'full'); END"));
    std::unique_ptr<StudyEntity> study(m_world->newStudy());
    const int studiesBefore = StudyWorld::count("SELECT COUNT(*) FROM studies");
    const Outcome out = create(study.get(), {"a25.mp4", "b25.mp4"});
    QVERIFY(Archive::exec("DROP TRIGGER refuse_files"));
    // The entry's row comes once its medium is whole: the refusal ends the
    // creation there, and the medium goes with the new study.
    QVERIFY(out.started);
    QVERIFY(!out.result);
    QCOMPARE(out.error, 22);
    QCOMPARE(study->id(), -1);
    QVERIFY(study->fileList().isEmpty());
    QCOMPARE(StudyWorld::count("SELECT COUNT(*) FROM studies"), studiesBefore);
    QCOMPARE(StudyWorld::count("SELECT COUNT(*) FROM files WHERE study_id NOT IN (SELECT id FROM studies)"), 0);
}

void TestStudyCreation::emptyListCompletesAtOnce()
{
    std::unique_ptr<StudyEntity> study(m_world->newStudy());
    const Outcome out = create(study.get(), {});
    QVERIFY(out.started);
    QVERIFY(out.result);
    QCOMPARE(out.error, 0);
    QCOMPARE(study->id(), -1); // not saved for an empty list
}

// The study's MP4 of DICOM clips whose rates are no whole numbers holds
// every source frame of the fastest clip once, in order.
void TestStudyCreation::everyFrameOfAClip_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QList<int>>("numbers");
    QList<int> all90, all60;
    for (int k = 0; k < 90; ++k)
        all90 << k;
    for (int k = 0; k < 60; ++k)
        all60 << k;
    QTest::newRow("29.97 fps") << QStringList{"n2997.dcm"} << all90;
    QTest::newRow("30.03 fps") << QStringList{"n3003.dcm"} << all60;
    // A 25 fps clip of 20 frames after it, at 29.97: frame i shows source
    // floor(i * 25 * 33.3667 / 1000), 24 frames in all.
    QList<int> joined = all90;
    for (qint64 i = 0; i < 24; ++i)
        joined << 256 + int(i * 25 * 333667 / 10000000);
    QTest::newRow("29.97 and 25 fps joined") << QStringList{"n2997.dcm", "n25.dcm"} << joined;
}

void TestStudyCreation::everyFrameOfAClip()
{
    QFETCH(QStringList, sources);
    QFETCH(QList<int>, numbers);
    if (!QFile::exists(media("n2997.dcm"))) {
        QVERIFY(dicomtest::write(media("n2997.dcm"), numberedClip(0, 90, QStringLiteral("33.3667"))));
        QVERIFY(dicomtest::write(media("n3003.dcm"), numberedClip(0, 60, QStringLiteral("33.3"))));
        QVERIFY(dicomtest::write(media("n25.dcm"), numberedClip(1, 20, QStringLiteral("40"))));
    }
    std::unique_ptr<StudyEntity> study(m_world->newStudy());
    const Outcome out = create(study.get(), sources);
    QVERIFY(out.result);
    const QString stored = study->filePath(study->fileList().first()->computePath());
    QCOMPARE(mediatest::readFrameNumbers(stored), numbers);
    QVERIFY(study->remove());
}

Q_DECLARE_METATYPE(dicomtest::Foreign)

// DICOM files as other toolkits write them: the study's MP4 has the true
// colours, the clip's own rate and every frame; a file that cannot be
// converted is refused with its name and the real cause, alone or among
// others.
void TestStudyCreation::foreignDicomFiles_data()
{
    using dicomtest::Foreign;
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("detail"); // the error text's second line begins so

    const QList<QPair<const char *, QString>> colourRows{
        {"YCbCr labelled RGB, no marker", "ycbcr-unmarked.dcm"},
        {"YCbCr labelled RGB, JFIF marker", "ycbcr-jfif.dcm"},
        {"YCbCr labelled RGB, Adobe transform 1", "ycbcr-adobe.dcm"},
        {"RGB, Adobe transform 0", "rgb-adobe.dcm"},
        {"TELEMED labelled RGB", "maker.dcm"},
        {"YBR_FULL_422", "ybr422.dcm"},
        {"two fragments a frame, offset table empty", "split-empty.dcm"},
        {"two fragments a frame, offset table filled", "split-filled.dcm"},
    };
    for (const auto &[row, file] : colourRows)
        QTest::newRow(row) << QStringList{file} << 0 << "25/1" << 4 << "";
    // Each frame twice at 20 fps, as a 10 fps clip is played.
    QTest::newRow("frame-time vector, 10 fps") << QStringList{"vector10.dcm"} << 0 << "20/1" << 8 << "";
    QTest::newRow("uneven frame-time vector") << QStringList{"vector-uneven.dcm"} << 0 << "20/1" << 8 << "";
    QTest::newRow("frames not to be located")
        << QStringList{"split-unmarked.dcm"} << 41 << "" << 0
        << "split-unmarked.dcm: the frames cannot be located: 4 frame(s) span 8 fragment(s)";
    QTest::newRow("third frame broken") << QStringList{"broken.dcm"} << 41 << "" << 0
                                        << "broken.dcm: frame 3 of 4 cannot be decoded (";
    const QString j2k = QStringLiteral("j2k.dcm: no decoder for the transfer syntax JPEG 2000");
    QTest::newRow("JPEG 2000 alone") << QStringList{"j2k.dcm"} << 41 << "" << 0 << j2k;
    QTest::newRow("JPEG 2000 after a good clip") << QStringList{"ycbcr-jfif.dcm", "j2k.dcm"} << 41 << "" << 0 << j2k;
    QTest::newRow("JPEG 2000 before a good clip") << QStringList{"j2k.dcm", "ycbcr-jfif.dcm"} << 41 << "" << 0 << j2k;
}

void TestStudyCreation::foreignDicomFiles()
{
    using dicomtest::Foreign;
    QFETCH(QStringList, sources);
    QFETCH(int, error);
    QFETCH(QString, rate);
    QFETCH(int, frames);
    QFETCH(QString, detail);
    const dicomtest::Spec spec = dicomtest::colourClip();
    if (!QFile::exists(media("j2k.dcm"))) {
        const QList<QPair<QString, Foreign>> kinds{
            {"ycbcr-unmarked.dcm", Foreign::YcbcrUnmarkedAsRgb},
            {"ycbcr-jfif.dcm", Foreign::YcbcrJfifAsRgb},
            {"ycbcr-adobe.dcm", Foreign::YcbcrAdobeAsRgb},
            {"rgb-adobe.dcm", Foreign::RgbAdobe},
            {"maker.dcm", Foreign::MakerRgb},
            {"ybr422.dcm", Foreign::Ybr422},
            {"split-empty.dcm", Foreign::SplitEmptyTable},
            {"split-filled.dcm", Foreign::SplitFilledTable},
            {"split-unmarked.dcm", Foreign::SplitUnmarked},
            {"broken.dcm", Foreign::BrokenThirdFrame},
            {"j2k.dcm", Foreign::Jpeg2000},
        };
        for (const auto &[name, kind] : kinds)
            QVERIFY2(dicomtest::writeForeign(media(name), kind, spec), qPrintable(name));
        dicomtest::Spec timed = spec;
        timed.frameTime.clear();
        timed.frameTimeVector = QStringLiteral("0\\100\\100\\100");
        QVERIFY(dicomtest::writeForeign(media("vector10.dcm"), Foreign::Ybr422, timed));
        timed.frameTimeVector = QStringLiteral("0\\80\\120\\100");
        QVERIFY(dicomtest::writeForeign(media("vector-uneven.dcm"), Foreign::Ybr422, timed));
    }
    const int studiesBefore = StudyWorld::count("SELECT COUNT(*) FROM studies");
    std::unique_ptr<StudyEntity> study(m_world->newStudy());
    const Outcome out = create(study.get(), sources);
    QVERIFY(out.started);
    QCOMPARE(out.error, error);
    if (error != 0) {
        const QStringList lines = m_plugin->studyCreationErrorString().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].startsWith(detail), qPrintable(lines[1]));
        QCOMPARE(StudyWorld::count("SELECT COUNT(*) FROM studies"), studiesBefore);
        return;
    }
    QVERIFY(out.result);
    const QString stored = study->filePath(study->fileList().first()->computePath());
    const mediatest::Probe probe = mediatest::probe(stored);
    QVERIFY(probe.ok);
    QCOMPARE(QSize(probe.width, probe.height), QSize(spec.width, spec.height));
    QCOMPARE(probe.avgFrameRate, rate);
    QCOMPARE(probe.frames, frames);
    const QByteArray rgb = mediatest::rgbFrames(stored);
    // The halves' centres, clear of the coder's blur at their edge.
    const struct
    {
        int frame, x, source;
    } checks[] = {{0, 16, 0}, {0, 48, 0}, {frames - 1, 16, spec.frames - 1}, {frames - 1, 48, spec.frames - 1}};
    for (const auto &c : checks) {
        const QRgb got = rgbAt(rgb, c.frame, spec.width, spec.height, c.x, 16);
        const QRgb want = spec.pixel(c.source, c.x, 16);
        QVERIFY2(
            near(got, want, 16),
            qPrintable(
                QStringLiteral("frame %1 at x %2: %3 for %4").arg(c.frame).arg(c.x).arg(rgbText(got), rgbText(want))));
    }
    QVERIFY(study->remove());
}

// A file whose declared frames cannot be in its pixel data is refused with
// its name and the reason, and leaves nothing behind.
void TestStudyCreation::refusedDicomFileIsNamed()
{
    dicomtest::Spec spec;
    spec.frames = 3;
    spec.frameCountText = QStringLiteral("5000");
    QVERIFY(dicomtest::write(media("short clip.dcm"), spec));
    const int studiesBefore = StudyWorld::count("SELECT COUNT(*) FROM studies");
    std::unique_ptr<StudyEntity> study(m_world->newStudy());
    const Outcome out = create(study.get(), {"clip25.dcm", "short clip.dcm"});
    QVERIFY(out.started);
    QCOMPARE(out.error, 41);
    const QStringList lines = m_plugin->studyCreationErrorString().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("The DICOM file seems to be invalid"));
    QVERIFY2(lines[1].startsWith(QLatin1String("short clip.dcm: 5000 frame(s)")), qPrintable(lines[1]));
    QCOMPARE(StudyWorld::count("SELECT COUNT(*) FROM studies"), studiesBefore);
    // The next creation starts without the old words.
    QVERIFY(create(study.get(), {"clip25.dcm"}).result);
    QCOMPARE(m_plugin->studyCreationErrorString(), QStringLiteral("No error"));
    QVERIFY(study->remove());
}

void TestStudyCreation::abort_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<bool>("transcode");
    QTest::newRow("first of two DICOM clips") << QStringList{"clip25.dcm", "clip30.dcm"} << false;
    QTest::newRow("video conversion") << QStringList{"a25.mp4", "b25.mp4"} << true;
}

void TestStudyCreation::abort()
{
    QFETCH(QStringList, sources);
    QFETCH(bool, transcode);
    std::unique_ptr<StudyEntity> study(m_world->newStudy());
    // The operator presses abort as soon as the first progress arrives.
    auto abortOnProgress = connect(
        m_plugin.get(), &VDXPluginInterface::studyProgress, m_plugin.get(),
        [this](int, int) { m_plugin->processAborted(); }, Qt::DirectConnection);
    const int studiesBefore = StudyWorld::count("SELECT COUNT(*) FROM studies");
    const Outcome out = create(study.get(), sources, true, false, transcode);
    disconnect(abortOnProgress);
    QVERIFY(out.started);
    QVERIFY(!out.result);
    QCOMPARE(out.error, 45);
    QVERIFY(!out.progress.isEmpty() && out.progress.first() < 100);
    QCOMPARE(study->id(), -1);
    QVERIFY(study->fileList().isEmpty());
    QCOMPARE(StudyWorld::count("SELECT COUNT(*) FROM studies"), studiesBefore);
    QCOMPARE(StudyWorld::count("SELECT COUNT(*) FROM files WHERE study_id NOT IN (SELECT id FROM studies)"), 0);
}

void TestStudyCreation::failureKeepsEarlierStudy()
{
    std::unique_ptr<StudyEntity> study(m_world->newStudy());
    Outcome out = create(study.get(), {"clip25.dcm"});
    QVERIFY(out.result);
    const int id = study->id();
    StudyFile *first = study->fileList().first();
    const QString firstPath = study->filePath(first->computePath());

    out = create(study.get(), {"clip25.dcm", "bad.dcm"}, false);
    QVERIFY(out.started);
    QCOMPARE(out.error, 41);
    QCOMPARE(study->id(), id);
    QCOMPARE(study->fileList(), QList<StudyFile *>{first});
    QCOMPARE(fileRows(id), 1);
    QCOMPARE(storedFiles(id), QStringList{QFileInfo(firstPath).fileName()});
    QVERIFY(study->remove());
}

void TestStudyCreation::retryAfterFailure()
{
    std::unique_ptr<StudyEntity> study(m_world->newStudy());
    Outcome out = create(study.get(), {"bad.dcm"});
    QCOMPARE(out.error, 41);
    QCOMPARE(study->id(), -1);
    out = create(study.get(), {"clip25.dcm"});
    QVERIFY(out.result);
    QVERIFY(study->id() >= 0);
    QCOMPARE(fileRows(study->id()), 1);
    QVERIFY(study->remove());
}

void TestStudyCreation::previews()
{
    const QString video = m_plugin->processDicomFile(QUrl::fromLocalFile(media("clip25.dcm")).toString());
    QVERIFY(video.startsWith(QLatin1String("file:///")));
    const QString videoPath = QUrl(video).toLocalFile();
    QCOMPARE(QFileInfo(videoPath).fileName(), QStringLiteral("dcmVideo.mp4"));
    // Patient pictures stay in a folder only this user can read.
    const QFileInfo folder(QFileInfo(videoPath).absolutePath());
    QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
    QVERIFY(folder.absoluteFilePath() != QDir::currentPath());
    const mediatest::Probe probe = mediatest::probe(videoPath);
    QCOMPARE(probe.frames, 20);
    QCOMPARE(probe.avgFrameRate, QStringLiteral("25/1"));

    const QString picture = m_plugin->processDicomFile(media("picture.dcm"));
    const QString picturePath = QUrl(picture).toLocalFile();
    QCOMPARE(QFileInfo(picturePath).fileName(), QStringLiteral("dcmImage.png"));
    QCOMPARE(QImage(picturePath).size(), QSize(64, 48));

    QCOMPARE(m_plugin->processDicomFile(QUrl::fromLocalFile(media("bad.dcm")).toString()), QString());

    m_plugin->removeDicomFile();
    QVERIFY(QFile::exists(videoPath)); // a second later, when the players have let go
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(videoPath) && !QFile::exists(picturePath), 5000);
    m_plugin->removeDicomFile(); // nothing left to remove
    QTest::qWait(1200);
}

void TestStudyCreation::preprocess_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("dicom");
    QTest::newRow("DICOM file") << QUrl::fromLocalFile(media("picture.dcm")).toString() << true;
    QTest::newRow("upper-case extension, plain path") << media("PICTURE.DCM") << true;
    QTest::newRow("no extension in a dotted folder") << media("export.v1/IM0001") << true;
    QTest::newRow("video") << QUrl::fromLocalFile(media("a25.mp4")).toString() << false;
}

void TestStudyCreation::preprocess()
{
    QFETCH(QString, source);
    QFETCH(bool, dicom);
    QFile::copy(media("picture.dcm"), media("PICTURE.DCM"));
    const QVariantMap info = m_plugin->preprocessFile(source);
    QCOMPARE(info.value("file_type").toString(), dicom ? QStringLiteral("DICOM") : QString());
    if (!dicom) {
        QVERIFY(info.isEmpty());
        return;
    }
    QVERIFY(info.contains("hasBModeCalibration"));
    if (!source.contains(QLatin1String("IM0001"))) {
        QCOMPARE(info.value("PatientLastName").toString(), QStringLiteral("Doe"));
        QCOMPARE(info.value("single_image").toBool(), true);
        QCOMPARE(info.value("bmode_calib").toDouble(), 10.0);
    } else {
        QCOMPARE(info.value("single_image").toBool(), false);
    }
}

void TestStudyCreation::errorTexts_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "No error";
    QTest::newRow("20") << 20 << "Study not present";
    QTest::newRow("21") << 21 << "The file does not exist";
    QTest::newRow("22") << 22 << "Study save error";
    QTest::newRow("40") << 40 << "Error in video file copy";
    QTest::newRow("41") << 41 << "The DICOM file seems to be invalid";
    QTest::newRow("42") << 42
                        << "This DICOM file is one image only. A video sequence is expected for this kind of analysis. "
                           "Please select a video DICOM file";
    QTest::newRow("43") << 43 << "DICOM conversion error";
    QTest::newRow("44") << 44 << "Video conversion error";
    QTest::newRow("45") << 45 << "Video conversion canceled";
    QTest::newRow("46") << 46 << "Can not merge image files";
    QTest::newRow("47") << 47 << "Can not merge video files with different image size";
    QTest::newRow("other") << 48 << "Unknown error";
}

void TestStudyCreation::errorTexts()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    m_plugin->setError(number);
    QCOMPARE(m_plugin->studyCreationErrorString(), text);
}

QTEST_GUILESS_MAIN(TestStudyCreation)
#include "tst_studycreation.moc"
