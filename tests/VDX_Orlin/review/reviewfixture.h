#pragma once

// What the FMD review suites and the review benchmark run in: a fresh
// archive with a logged-in operator, the library's context objects, the real
// plug-in published as "FMD" by its own registerProperties, and a fixture that
// stores FMD and GTN documents of a made-up protocol and reads them back.
// In a real window (Xvfb) the real player plays real video; offscreen the
// stand-in player pretends a video.
#include "archivefixture/archivefixture.h"
#include "archivefixture/pluginwalk.h"
#include "fakes/fakemdkplayer.h"
#include "core/vdx_common.h"
#include "graphics/rectext.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "storage/configmap.h"
#include "storage/datadirs.h"
#include "vdxfmddocumentfmd.h"
#include "vdxfmddocumentgtn.h"
#include "vdxorlin.h"

#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cmath>
#include <type_traits>

namespace orlinreview {

inline int g_mediaDurationMs = 600000;

// The stand-in player with the pretend video's length chosen by the suite.
class ReviewFakePlayer : public FakeMdkPlayer
{
    Q_OBJECT
public:
    explicit ReviewFakePlayer(QQuickItem *parent = nullptr) : FakeMdkPlayer(parent)
    {
        setProperty("mediaDurationMs", g_mediaDurationMs);
    }
};

constexpr double kMissing = VDXModel::kNullValue;

inline double num(const QVariantMap &m, const char *key, double fallback)
{
    const QVariant v = m.value(QLatin1String(key));
    return v.isValid() ? v.toDouble() : fallback;
}

// A series at `fps` of `seconds` + 1 frame, `value(t)` per frame.
template<class F>
VDXGraphValues series(double fps, double seconds, F value)
{
    VDXGraphValues s;
    s.setFps(fps);
    const int n = int(std::lround(seconds * fps)) + 1;
    for (int k = 0; k < n; ++k)
        s.append(value(k / fps));
    return s;
}

class Fixture : public QObject
{
    Q_OBJECT
public:
    Fixture(QString home, VDXOrlin *fmd, int op) : m_home(std::move(home)), m_fmd(fmd), m_op(op) {}

    Q_INVOKABLE void logAs(int permissions) { vdxtest::Archive::logAs(quint32(permissions), m_op); }
    Q_INVOKABLE void setMediaDuration(int ms) { g_mediaDurationMs = ms; }
    Q_INVOKABLE void setSwitches(const QVariantMap &switches)
    {
        const QString path = m_home + QStringLiteral("/switches.json");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QJsonDocument(QJsonObject::fromVariantMap(switches)).toJson());
        f.close();
        vdx::loadConfigFile(path);
    }
    Q_INVOKABLE QString path(const QString &name) const { return m_home + QLatin1Char('/') + name; }
    Q_INVOKABLE QString url(const QString &name) const { return QUrl::fromLocalFile(path(name)).toString(); }
    Q_INVOKABLE QString readText(const QString &file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    Q_INVOKABLE bool exists(const QString &file) const { return QFile::exists(file); }
    Q_INVOKABLE QString run(const QString &program, const QStringList &args) const
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    Q_INVOKABLE QVariant scalar(const QString &sql) const { return vdxtest::Archive::scalar(sql); }
    Q_INVOKABLE QString shotsDir() const
    {
        const QString dir = qEnvironmentVariable("VDX_WALK_OUT");
        if (!dir.isEmpty())
            QDir().mkpath(dir);
        return dir;
    }

    // A stored FMD or GTN document of a made-up protocol, as the host hands it
    // to the review: the study's own object, freshly read from the archive.
    // Keys of `recipe` (all optional): type "FMD" / "Vasodilation"; b, i, v
    // (durations, s); fps; base, plateau, peak, recovery (mm); peakAt (s after
    // the start of vasodilation); validBaseline (valid baseline seconds);
    // doppler; edits ([[from, to], ...]); chart ([min, max]); originals
    // ([b, i, v]); systolic, diastolic; calibration; overlays; orphan (not
    // stored); newer (a stream version newer than the document class's);
    // study (a stored study of makeStudy() to add to, else a new one).
    Q_INVOKABLE QObject *makeDocument(const QVariantMap &recipe)
    {
        const bool gtn = recipe.value(QStringLiteral("type")).toString() == QLatin1String("Vasodilation");
        const double fps = num(recipe, "fps", 25);
        const double b = num(recipe, "b", 60), i = gtn ? 0 : num(recipe, "i", 300), v = num(recipe, "v", 240);
        const double base = num(recipe, "base", 4.0), plateau = num(recipe, "plateau", 4.1);
        const double peak = num(recipe, "peak", 4.28), recovery = num(recipe, "recovery", 4.05);
        const double peakAt = b + i + num(recipe, "peakAt", 60);
        const double validBaseline = num(recipe, "validBaseline", -1);
        const double end = b + i + v;
        VDXGraphValues mean = series(fps, end, [&](double t) {
            if (t <= b)
                return validBaseline >= 0 && t >= validBaseline ? kMissing : base;
            if (t < b + i)
                return base;
            if (std::abs(t - peakAt) < 0.5 / fps)
                return peak;
            if (!gtn && t >= end - 30)
                return recovery;
            return plateau;
        });
        const bool doppler = recipe.value(QStringLiteral("doppler")).toBool();

        StudyDocument *doc = gtn ? static_cast<StudyDocument *>(new VDXFMDDocumentGTN())
                                 : static_cast<StudyDocument *>(new VDXFMDDocumentFMD());
        auto fill = [&](auto *d) {
            d->setMeanDiameter(mean);
            d->setInstantDiameter(mean);
            d->setBaselineDuration(b);
            d->setVasodilationDuration(v);
            if constexpr (std::is_same_v<std::remove_pointer_t<decltype(d)>, VDXFMDDocumentFMD>) {
                d->setIschemiaDuration(i);
                const QVariantList originals = recipe.value(QStringLiteral("originals")).toList();
                if (originals.size() == 3)
                    d->setOriginalIschemiaDuration(originals.at(1).toDouble());
            }
            d->setDopplerEnabled(doppler);
            if (doppler) {
                auto shear = series(fps, end, [&](double t) { return t <= b ? 100.0 : (t < b + i ? 50.0 : 200.0); });
                auto vel = series(fps, end, [&](double t) { return t <= b ? 10.0 : (t < b + i ? 5.0 : 20.0); });
                // The instantaneous series miss their samples from 5 s to 6 s.
                auto gap = [&](double value) {
                    return series(fps, end, [=](double t) { return t >= 5 && t < 6 ? kMissing : value; });
                };
                d->setShearPositive(shear);
                d->setShearNegative(series(fps, end, [](double) { return 10.0; }));
                d->setVelocityPositive(vel);
                d->setVelocityNegative(gap(-3.0));
                d->setVelocityMax(gap(30.0));
                d->setVelocityMin(gap(-6.0));
                d->setVelocityEd(gap(4.0));
                d->setCalibrationValueDopplerX(num(recipe, "calibrationX", 100));
                d->setCalibrationValueDopplerY(num(recipe, "calibrationY", 2.5));
            } else {
                d->setCalibrationValueDopplerX(kMissing);
                d->setCalibrationValueDopplerY(kMissing);
            }
            d->setCalibrationValue(num(recipe, "calibration", 10));
            if (recipe.value(QStringLiteral("overlays")).toBool())
                overlays(*d, fps);
            d->computeAlerts();
            d->computeImplicitValues();
            d->computeResults();
            d->setMeanDiameterEditing(recipe.value(QStringLiteral("edits")).toList());
            const QVariantList chart = recipe.value(QStringLiteral("chart")).toList();
            if (chart.size() == 2) {
                d->setMinMeanDiameterChartValue(chart.at(0).toDouble());
                d->setMaxMeanDiameterChartValue(chart.at(1).toDouble());
            }
            const QVariantList originals = recipe.value(QStringLiteral("originals")).toList();
            if (originals.size() == 3) {
                d->setOriginalBaselineDuration(originals.at(0).toDouble());
                d->setOriginalVasodilationDuration(originals.at(2).toDouble());
            }
            d->setSystolicPressure(recipe.value(QStringLiteral("systolic")).toInt());
            d->setDiastolicPressure(recipe.value(QStringLiteral("diastolic")).toInt());
        };
        if (gtn)
            fill(static_cast<VDXFMDDocumentGTN *>(doc));
        else
            fill(static_cast<VDXFMDDocumentFMD *>(doc));

        auto *study = qobject_cast<StudyEntity *>(recipe.value(QStringLiteral("study")).value<QObject *>());
        const bool shared = study != nullptr;
        if (!study)
            study = newStudy();
        StudyFile *file = study->addStudyFile(QStringLiteral("FMD"));
        file->setExt(QStringLiteral("mp4"));
        if (!study->save()) {
            qWarning() << "study not stored";
            return nullptr;
        }
        // The recorded video: a real clip when the suite asks for one.
        const QString clip = recipe.value(QStringLiteral("clip")).toString();
        if (!clip.isEmpty()) {
            const QString target = file->fileUrl().toLocalFile();
            QDir().mkpath(QFileInfo(target).path());
            if (!QFile::copy(clip, target))
                qWarning() << "clip not copied to" << target;
        }
        doc->addFile(file);
        study->addDocument(doc);
        if (recipe.value(QStringLiteral("orphan")).toBool())
            return doc;
        if (!doc->save()) {
            qWarning() << "document not stored";
            return nullptr;
        }
        const int id = doc->id();
        if (recipe.value(QStringLiteral("newer")).toBool())
            bumpStreamVersion(doc);
        // A shared study is read afresh by its user; taking the document out
        // of it here would delete it on the study's next save.
        if (shared)
            return doc;
        // The study's document object as the host has it: read back.
        study->removeDocument(doc);
        doc->deleteLater();
        StudyDocument *stored =
            m_fmd->createPluginStudyDocument(gtn ? QStringLiteral("Vasodilation") : QStringLiteral("FMD"));
        study->addDocument(stored);
        stored->load(id);
        // Its file link, as the study attaches it when it reads its documents.
        stored->appendFileSilently(file);
        return stored;
    }

    // The document as the archive holds it now, read into a new object.
    Q_INVOKABLE QObject *storedDocument(const QString &type, int id)
    {
        StudyDocument *doc = m_fmd->createPluginStudyDocument(type);
        if (!doc)
            return nullptr;
        doc->setParent(this);
        doc->load(id);
        return doc;
    }
    // A new study of the FMD plug-in for a fresh patient, not stored yet.
    Q_INVOKABLE QObject *makeStudy() { return newStudy(); }
    Q_INVOKABLE QObject *studyOf(QObject *document) const
    {
        auto *doc = qobject_cast<StudyDocument *>(document);
        return doc ? doc->study() : nullptr;
    }

private:
    StudyEntity *newStudy()
    {
        const int patient =
            vdxtest::Archive::addPatient(QStringLiteral("P-%1").arg(++m_studies), QStringLiteral("Flora"),
                                         QStringLiteral("Mendel"), QDate(1980, 5, 17));
        auto *study = new StudyEntity(this);
        study->setPluginUUID(m_fmd->getPluginUUID().toString(QUuid::WithBraces));
        study->setStudyType(QStringLiteral("Orlin"));
        study->setPatientId(patient);
        study->setCreatorId(m_op);
        study->setLastModifierId(m_op);
        return study;
    }

    // Stored ROIs and calibration lines for the first 10 s, with no sample
    // from 4 s to 5 s (the analysis was paused there).
    template<class D>
    static void overlays(D &d, double fps)
    {
        TimedList rois, dRois, cal, calX, calY;
        for (const TimedList *l : {&rois, &dRois, &cal, &calX, &calY})
            const_cast<TimedList *>(l)->setFps(fps);
        for (int k = 0; k <= int(10 * fps); ++k) {
            const double t = k / fps;
            if (t >= 4 && t < 5)
                continue;
            rois.insert(QVariant::fromValue(RectExt(320, 200, 120, 80, 0)), k);
            dRois.insert(QVariant::fromValue(RectExt(320, 400, 300, 100, 0)), k);
            cal.insert(
                QVariantMap{
                    {"p0", QPointF(600, 100)}, {"p1", QPointF(600, 200)}, {"logicalLength", 10}, {"value", 10.0}},
                k);
            calX.insert(
                QVariantMap{
                    {"p0", QPointF(100, 460)}, {"p1", QPointF(200, 460)}, {"logicalLength", 1}, {"value", 100.0}},
                k);
            calY.insert(
                QVariantMap{
                    {"p0", QPointF(620, 350)}, {"p1", QPointF(620, 375)}, {"logicalLength", 10}, {"value", 2.5}},
                k);
        }
        d.setRoisDiameter(rois);
        d.setRoisDoppler(dRois);
        d.setCalibrationLines(cal);
        d.setDopplerX_CalibrationLines(calX);
        d.setDopplerY_CalibrationLines(calY);
    }

    // Rewrites the document's stream file with a class version one above
    // its own, as a newer release of the suite would write it.
    static void bumpStreamVersion(StudyDocument *doc)
    {
        const QString file = storage::getStudyStorageDir(doc->study()->id()).filePath(QString::number(doc->id()));
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite)) {
            qWarning() << "no stream file" << file;
            return;
        }
        QDataStream s(&f);
        quint32 magic = 0, version = 0;
        s >> magic >> version;
        f.seek(4);
        s << quint32(version + 1);
    }

    QString m_home;
    VDXOrlin *m_fmd;
    int m_op;
    int m_studies = 0;
};

inline bool realPlayer()
{
    return qgetenv("QT_QPA_PLATFORM") == "xcb";
}

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        if (realPlayer())
            QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
        m_root = std::make_unique<vdxtest::FreshDataRoot>();
        QQmlContext *context = engine->rootContext();
        engine->addImportPath(QStringLiteral(VDX_QML_IMPORT_DIR));
        SettingsManager::init(this);
        AuthenticationManager::init(this);
        VDXCommon::init(context);
        // The stand-in player replaces the real one, unless the suite plays real video.
        if (!realPlayer())
            qmlRegisterType<ReviewFakePlayer>("Velan", 1, 0, "MdkPlayer");
        const int op =
            vdxtest::Archive::addOperator(QStringLiteral("tester"), QStringLiteral("Tess"), QStringLiteral("Ter"));
        vdxtest::Archive::logAs(15, op);

        m_fmd = new VDXOrlin;
        vdxtest::publishPlugin(this, engine, m_fmd);
        auto *fixture = new Fixture(m_root->home(), m_fmd, op);
        fixture->setParent(this);
        context->setContextProperty(QStringLiteral("fixture"), fixture);
    }

private:
    std::unique_ptr<vdxtest::FreshDataRoot> m_root;
    VDXOrlin *m_fmd = nullptr;
};


} // namespace orlinreview
