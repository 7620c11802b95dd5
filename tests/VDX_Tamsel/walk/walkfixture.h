#pragma once

// The carotid walks' fixture: phantom clips, new studies of the carotid
// plug-in, documents read back from the archive, plaque outlines, the
// operator's rights and a solver client, scripted or on the real solver on a
// free local port. Used by the carotid walk runner and by the review popup's
// walk over both plug-ins.
#include "phantomclip.h"
#include "halvexlink.h"
#include "syntheticdiameter.h"

#include "acquisition/playertools.h"
#include "archivefixture/pluginwalk.h"
#include "probes/probetesting.h"
#include "graphics/plaquedata.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "solverclient/halvexclient.h"
#include "solverclient/halvexserver.h"
#include "vdxtamsel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJSValue>
#include <QUrl>

#include <algorithm>

namespace tamselwalk {

// The solver client of the review walks, which the screens read as the
// singleton Halvex: scripted until a walk hands it the real solver. Scripted,
// a walk sets its state and the state a start leads to, and counts the
// starts and the diameter requests, keeping the last; no process starts,
// every request fails and nothing is exported.
class SolverDouble : public HalvexClient
{
    Q_OBJECT
    Q_PROPERTY(HalvexClient::ServerState state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool scripted READ scripted WRITE setScripted)
    Q_PROPERTY(int stateOnStart MEMBER m_stateOnStart)
    Q_PROPERTY(int startCount MEMBER m_startCount)
    Q_PROPERTY(int requestCount MEMBER m_requestCount NOTIFY requestCountChanged)
    Q_PROPERTY(QVariant lastRequest MEMBER m_lastRequest)
public:
    using HalvexClient::HalvexClient;

    bool scripted() const { return m_scripted; }
    void setScripted(bool scripted) { m_scripted = scripted; }

    Q_INVOKABLE void start()
    {
        if (!m_scripted)
            return HalvexClient::start();
        m_startCount += 1;
        if (m_stateOnStart >= 0)
            setState(ServerState(m_stateOnStart));
    }
    Q_INVOKABLE QVariant calculateDiameterResults(const QVariant &request)
    {
        if (!m_scripted)
            return HalvexClient::calculateDiameterResults(request);
        m_lastRequest = request.canConvert<QJSValue>() ? request.value<QJSValue>().toVariant() : request;
        m_requestCount += 1;
        emit requestCountChanged();
        return false;
    }
    Q_INVOKABLE QVariant calculateAndSaveDiameterResults(const QVariant &request, const QUrl &fileUrl)
    {
        return m_scripted ? calculateDiameterResults(request)
                          : HalvexClient::calculateAndSaveDiameterResults(request, fileUrl);
    }
    Q_INVOKABLE bool exportResults(const QUrl &fileUrl) { return !m_scripted && HalvexClient::exportResults(fileUrl); }
    Q_INVOKABLE QString getCurrentTimestamp() const
    {
        return m_scripted ? QStringLiteral("000000000000000") : HalvexClient::getCurrentTimestamp();
    }

signals:
    void requestCountChanged();

private:
    bool m_scripted = true;
    int m_stateOnStart = -1;
    int m_startCount = 0;
    int m_requestCount = 0;
    QVariant m_lastRequest;
};

class Fixture : public QObject
{
    Q_OBJECT
public:
    Fixture(QString mediaDir, VDXTamsel *car) : m_media(std::move(mediaDir)), m_car(car) { QDir().mkpath(m_media); }

    // A phantom carotid clip (640 x 480, 25 fps, 10 px/mm, diameter between
    // 6.0 and 6.5 mm) written as MP4; its file URL, or empty on failure.
    Q_INVOKABLE QString clip(const QString &name, int frames)
    {
        const QString path = m_media + QLatin1Char('/') + name;
        phantom::CarotidClip c;
        c.speckle = 0.1;
        const bool ok = phantom::writeClip(path, c, frames);
        return ok ? QUrl::fromLocalFile(path).toString() : QString();
    }

    // A frame grabber that plays a clip of the media folder over and over.
    Q_INVOKABLE QObject *grabber(const QString &name)
    {
        return PatternDevice::loopingClip(m_media + QLatin1Char('/') + name, this);
    }

    // A vessel wall for the plaque canvas: points 80 px apart across a
    // 640-px picture at height `y`.
    Q_INVOKABLE QVariant wall(double y) const
    {
        QPolygonF points;
        for (int x = 40; x <= 600; x += 80)
            points << QPointF(x, y);
        return QVariant::fromValue(points);
    }

    // A new, unsaved study of the plug-in for a fresh patient.
    Q_INVOKABLE QObject *newStudy()
    {
        return vdxtest::newWalkStudy(this, m_car, op, ++m_studies, QStringLiteral("Carla"), QStringLiteral("Walker"));
    }

    Q_INVOKABLE QVariant scalar(const QString &sql) const { return vdxtest::Archive::scalar(sql); }
    // A statement on the archive, such as a trigger that makes a save fail.
    Q_INVOKABLE bool exec(const QString &sql) const { return vdxtest::Archive::exec(sql); }
    Q_INVOKABLE QObject *document(const QString &type, int id) const
    {
        return vdxtest::readWalkDocument(const_cast<Fixture *>(this), m_car, type, id);
    }
    Q_INVOKABLE QString shotsDir() const { return vdxtest::walkShotsDir(); }
    // The logged-in operator's rights for the next steps (the bits of User::Permissions).
    Q_INVOKABLE void logAs(int permissions) const { vdxtest::Archive::logAs(quint32(permissions), op); }
    Q_INVOKABLE QString readText(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    Q_INVOKABLE QString mediaDir() const { return m_media; }
    // The pixels of an image file's area whose colour channels lie more than
    // `spread` apart: the phantom is grey, the plug-in's marks are not. -1
    // when the file cannot be read.
    Q_INVOKABLE int colouredPixels(const QString &path, const QRectF &area, int spread) const
    {
        const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            return -1;
        const QRect r = area.toAlignedRect() & image.rect();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = image.pixel(x, y);
                const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
                const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
                n += hi - lo > spread;
            }
        return n;
    }

    // The size of a picture held in a variant; an invalid size when it holds none.
    Q_INVOKABLE QSize pictureSize(const QVariant &picture) const
    {
        const QImage image = picture.value<QImage>();
        return image.isNull() ? QSize() : image.size();
    }
    // The pixels of a picture's area, given in fractions of its width and
    // height, whose channels each lie within `tolerance` of `colour`; -1
    // when the variant holds no picture.
    Q_INVOKABLE int pixelsNear(const QVariant &picture, const QRectF &fraction, const QColor &colour,
                               int tolerance) const
    {
        const QImage image = picture.value<QImage>().convertToFormat(QImage::Format_RGB32);
        if (image.isNull())
            return -1;
        const QRect r = QRectF(fraction.x() * image.width(), fraction.y() * image.height(),
                               fraction.width() * image.width(), fraction.height() * image.height())
                            .toAlignedRect()
                        & image.rect();
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = image.pixel(x, y);
                n += std::abs(qRed(c) - colour.red()) <= tolerance && std::abs(qGreen(c) - colour.green()) <= tolerance
                     && std::abs(qBlue(c) - colour.blue()) <= tolerance;
            }
        return n;
    }

    // The simulated scanners stand in for the probes, as an installation's
    // switch has them.
    Q_INVOKABLE void simulatedProbes(bool on) const { probetest::setSimulator(on); }
    // Vessel borders 100 px apart across a 640 x 480 picture, a centre line
    // and `plaques` outlines on the lower border, each with figures of its own
    // (plaque i: area 10 + i, perimeter 20 + i, mean 30 + i, ...).
    Q_INVOKABLE void fillPlaque(QObject *doc, int plaques) const
    {
        QPolygonF top, bottom, centre;
        for (int x = 40; x <= 600; x += 80) {
            top << QPointF(x, 190);
            bottom << QPointF(x, 290);
            centre << QPointF(x, 240);
        }
        doc->setProperty("border0", QVariant::fromValue(top));
        doc->setProperty("border1", QVariant::fromValue(bottom));
        doc->setProperty("centerLine", QVariant::fromValue(centre));
        QVariantList records;
        for (int i = 0; i < plaques; ++i) {
            PlaqueData p;
            p.t0 = 0.1f + 0.3f * i;
            p.t1 = p.t0 + 0.15f;
            const double x0 = 40 + 560 * p.t0, x1 = 40 + 560 * p.t1;
            p.polygon = QPolygonF({QPointF(x0, 290), QPointF((x0 + x1) / 2, 270), QPointF(x1, 290)});
            p.border = QStringLiteral("border_1");
            p.area = 10 + i;
            p.perimeter = 20 + i;
            p.mean = 30 + i;
            p.stddev = 4 + i;
            p.skewness = 0.25 + i;
            p.kurtosis = 1.5 + i;
            records << QVariant::fromValue(p);
        }
        doc->setProperty("plaques", records);
    }
    // The solver client the screens of this engine read as Halvex, in place
    // of the library's, scripted; before the engine first reads Halvex.
    Q_INVOKABLE QObject *scriptedSolver()
    {
        if (!m_solver)
            m_solver = new SolverDouble(this);
        HalvexClient::setQmlInstance(m_solver);
        return m_solver;
    }
    // That client, no longer scripted, on the real solver on a free local
    // port (started through a small program in a "Halvex" folder of the
    // test's home); null when the program cannot be written.
    Q_INVOKABLE QObject *realSolver()
    {
        scriptedSolver();
        if (!m_solver->scripted())
            return m_solver;
        const quint16 port = halvextest::freeLocalPort();
        const QString folder = m_media + QStringLiteral("/../solver/Halvex");
        QDir().mkpath(folder);
        const QString program = QDir(folder).absoluteFilePath(QStringLiteral("halvex"));
        QFile f(program);
        if (!f.open(QIODevice::WriteOnly))
            return nullptr;
        f.write(QStringLiteral("#!/bin/sh\nexec '%1' %2\n").arg(QStringLiteral(VDX_HALVEX_PROGRAM)).arg(port).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_solver->server()->setProgram(program);
        m_solver->setPort(port);
        HalvexClient::TlsSettings tls;
        tls.keyPassPhrase = QStringLiteral(VDX_SOLVER_CLIENT_KEY_PASSPHRASE);
        m_solver->setTlsSettings(tls);
        m_solver->setScripted(false);
        return m_solver;
    }
    // The solver tests' own carotid diameter wave (mm), sampled at `hz`.
    Q_INVOKABLE QVariantList solverWave(double heartRate, double seconds, double hz) const
    {
        const diametertest::Wave w = diametertest::syntheticDiameter(heartRate, seconds, hz);
        QVariantList out;
        for (double d : w.diameter)
            out << d;
        return out;
    }
    // How long a walk rests at a picture, for a screen grab from outside.
    Q_INVOKABLE int holdMs() const { return qEnvironmentVariableIntValue("VDX_SHOT_HOLD_MS"); }

    int op = -1;

private:
    QString m_media;
    VDXTamsel *m_car;
    SolverDouble *m_solver = nullptr;
    int m_studies = 0;
};

} // namespace tamselwalk
