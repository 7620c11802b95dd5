// A run of the program on the test's data root that makes one write the
// suite acknowledges, for the tests that log its syncs (the preloaded sync
// log) or kill it at one of them:
//   <operator> patient <marks>            stores a new patient
//   <operator> frame <study> <marks>      stores a new document with its
//                                         analysed frame
//   <operator> resave <study> <marks>     stores a new document, then stores
//                                         it again, the second save between
//                                         the marks
//   <operator> create <study|-1> <image 0|1> <marks> <source> ...
//                                         makes the sources a medium of the
//                                         study (-1: of a new study)
//   <operator> record <study> <frames> <marks>
//                                         records a new medium of the study as
//                                         a live source does, stops, and stores
//                                         the study, as the screens do
//   <operator> close                      closes the archive, which backs it
//                                         up, and prints "backup 1" or
//                                         "backup 0"
// Right before the write it syncs the file "begin" in the folder <marks>,
// right after the suite reported it stored it syncs "stored" there, so that
// the sync log shows which syncs came before the report. It prints "done 1"
// when the write was stored, "done 0" when it was refused.

#include "../fakes/testplugin.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "model/patient.h"
#include "services/authenticationmanager.h"
#include "services/settingsmanager.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "video/encoder.h"
#include "video/videoregistration.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QUrl>

#include <opencv2/core.hpp>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString g_marks;

void mark(const char *name)
{
    const QByteArray path = QFile::encodeName(g_marks + QLatin1Char('/') + QLatin1String(name));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int done(bool stored)
{
    if (stored)
        mark("stored");
    std::printf("done %d\n", stored ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

int storePatient()
{
    Patient patient;
    patient.setProperty("first_name", QStringLiteral("Ada"));
    patient.setProperty("last_name", QStringLiteral("Stored"));
    mark("begin");
    return done(patient.save());
}

QImage frameImage()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    return image;
}

int storeDocument(TestPlugin &plugin, int studyId, bool twice)
{
    StudyEntity study;
    if (!study.loadWithFactory(&plugin, studyId))
        return 5;
    auto *doc = new AlphaDocument();
    doc->m_value = 1;
    if (twice) {
        study.addDocument(doc);
        if (!doc->save())
            return 6;
        doc->m_value = 2;
        mark("begin");
        return done(doc->save());
    }
    mark("begin");
    const QVariantMap result = study.storeDocument(
        doc, {{QStringLiteral("frame"), frameImage()}, {QStringLiteral("frameName"), QStringLiteral("grab.png")}});
    if (!result.value(QStringLiteral("stored")).toBool())
        qWarning().noquote() << result.value(QStringLiteral("error")).toString();
    return done(result.value(QStringLiteral("stored")).toBool());
}

int create(TestPlugin &plugin, int studyId, bool image, const QStringList &sources)
{
    StudyEntity study;
    const bool fresh = studyId < 0;
    if (fresh) {
        study.setPluginUUID(plugin.getPluginUUID().toString());
        study.setStudyType(plugin.getPluginType());
    } else if (!study.loadWithFactory(&plugin, studyId)) {
        return 5;
    }
    QList<QString> urls;
    for (const QString &source : sources)
        urls << QUrl::fromLocalFile(source).toString();
    QEventLoop loop;
    bool result = false;
    QObject::connect(&plugin, &VDXPluginInterface::studyCreateComplete, &loop, [&](bool ok) {
        result = ok;
        loop.quit();
    });
    mark("begin");
    if (!plugin.createStudy(&study, urls, fresh, image))
        return done(false);
    loop.exec();
    if (!result)
        qWarning().noquote() << plugin.studyCreationErrorString();
    return done(result);
}

int record(TestPlugin &plugin, int studyId, int frames)
{
    StudyEntity study;
    if (!study.loadWithFactory(&plugin, studyId))
        return 5;
    StudyFile *file = study.addStudyFile(QStringLiteral("data.mp4"));
    file->setExt(QStringLiteral("mp4"));
    mark("begin");
    Encoder encoder;
    encoder.setLiveRecording(true);
    encoder.setFrameRate(30.0);
    encoder.outputFile().setFileName(study.filePath(file->computePath()));
    encoder.startRecording();
    cv::Mat frame(48, 64, CV_8UC4, cv::Scalar(40, 80, 120, 255));
    for (int i = 0; i < frames; ++i) {
        frame.col(i % frame.cols).setTo(cv::Scalar(250, 250, 250, 255));
        encoder.processCvFrame(frame, i * 1000.0 / 30.0);
    }
    encoder.stopRecording();
    return done(study.save());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
    const QStringList all = app.arguments().mid(1);
    if (all.size() < 2)
        return 2;
    const QStringList args = all.mid(1);
    SettingsManager::init(nullptr);
    AuthenticationManager::init(nullptr);
    if (!storage::createDataDirs() || !storage::initDatabase())
        return 4;
    AuthenticationManager::instance()->setLoggedOperator(all.first().toInt(), QStringLiteral("child"), 15);
    vdx::registerVideoTypes();
    TestPlugin plugin;
    int rc = 2;
    const QString mode = args.first();
    if (mode == QLatin1String("patient") && args.size() == 2) {
        g_marks = args.at(1);
        rc = storePatient();
    } else if ((mode == QLatin1String("frame") || mode == QLatin1String("resave")) && args.size() == 3) {
        g_marks = args.at(2);
        rc = storeDocument(plugin, args.at(1).toInt(), mode == QLatin1String("resave"));
    } else if (mode == QLatin1String("create") && args.size() >= 5) {
        g_marks = args.at(3);
        rc = create(plugin, args.at(1).toInt(), args.at(2) == QLatin1String("1"), args.mid(4));
    } else if (mode == QLatin1String("record") && args.size() == 4) {
        g_marks = args.at(3);
        rc = record(plugin, args.at(1).toInt(), args.at(2).toInt());
    } else if (mode == QLatin1String("close")) {
        rc = 0;
    }
    AuthenticationManager::uninit();
    const bool backedUp = storage::closeDatabase();
    if (mode == QLatin1String("close"))
        std::printf("backup %d\n", backedUp ? 1 : 0);
    SettingsManager::uninit();
    return rc;
}
