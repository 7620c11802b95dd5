// How long one solver request of the stiffness review holds the GUI thread:
// the review's wave of a 20-second clip at 60 fps built by the screen's own
// script, then the library's result popup opened as the review opens it,
// which sends the request to the real halvex (started on 127.0.0.1 on a
// free port) and draws the reply. A 1 ms timer on the GUI thread measures
// the longest stretch in which it could not run; the request sent directly
// by the client is the floor. VDX_BENCH_SMOKE=1 runs a 5-second clip once.

#include "archivefixture/pluginwalk.h"
#include "documentregistration.h"
#include "solverclientfixture.h"
#include "model/studyentity.h"
#include "vdxcarotiddocumentstiffnessandimt.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <cstdio>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : v.at(v.size() / 2);
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The names the popup reaches by scope in the review, the review's inputs
// as the stiffness screen sets them, and its wave from the screen's script.
const char *kHost = R"(
import QtQuick
import VDXCommon
import "CAR_ReviewValues.js" as ReviewValues
Item {
    id: host
    width: 1200; height: 800
    property var focusManager: QtObject { function pushGroups(g) {} function popGroups() {} }
    property var currentDocument: null
    property alias popup: popup
    function prepare() {
        const doc = currentDocument
        const wave = ReviewValues.diameterWave(doc.instantDiameter, doc.startTime, doc.endTime)
        popup.sbp = doc.systolicPressure
        popup.dbp = doc.diastolicPressure
        popup.map = -1
        popup.age = 52
        popup.sex = 1
        popup.diameterWave = wave.wave
        popup.tDiameterWave = wave.times
        popup.calibration = 2
        popup.bpLocation = 1
        return wave.wave.length
    }
    HalvexPopup { id: popup; currentDocument: host.currentDocument }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The result popup's plot draws only in a widgets application, as the program is.
    QApplication app(argc, argv);
    const bool smoke = qEnvironmentVariableIsSet("VDX_BENCH_SMOKE");
    const double seconds = smoke ? 5.0 : 20.0, fps = 60.0;
    const int runs = smoke ? 1 : 11;

    QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
    vdxtest::FreshDataRoot root;
    QQmlEngine engine;
    QObject owner;
    vdxtest::startWalkWorld(&owner, &engine);
    vdx::registerCarotidDocumentTypes();

    solverclienttest::ClientFixture solver;
    solver.client->start();
    if (!waitFor([&] { return solver.client->state() == HalvexClient::Running; }, 20000)) {
        std::fprintf(stderr, "halvex did not reach Running\n");
        return 1;
    }
    HalvexClient::setQmlInstance(solver.client.get());

    // A stored study of a patient, as the review has it: the popup sends its document data along.
    const int op = vdxtest::Archive::addOperator(QStringLiteral("bench"), QStringLiteral("Ben"), QStringLiteral("Ch"));
    StudyEntity study;
    study.setPluginUUID(QStringLiteral("{bench-carotid}"));
    study.setPatientId(vdxtest::Archive::addPatient(QStringLiteral("B-1"), QStringLiteral("Bea"),
                                                    QStringLiteral("Bench"), QDate(1970, 5, 17)));
    study.setCreatorId(op);
    study.setLastModifierId(op);
    auto *docOwned = new VDXCarotidDocumentStiffnessAndIMT;
    VDXCarotidDocumentStiffnessAndIMT &doc = *docOwned;
    study.addDocument(docOwned);
    const diametertest::Wave w = diametertest::syntheticDiameter(72, seconds, fps);
    VDXGraphValues diameter;
    diameter.setFps(fps);
    for (double d : w.diameter)
        diameter.append(d);
    doc.setInstantDiameter(diameter);
    doc.setEndTime(seconds);
    doc.setMaxDuration(seconds);
    doc.setSystolicPressure(120);
    doc.setDiastolicPressure(80);

    QQmlComponent component(&engine);
    // Placed beside the screens, so that their script is found as they find it.
    component.setData(QByteArray(kHost),
                      QUrl::fromLocalFile(QStringLiteral(VDX_TAMSEL_QML_DIR "/BenchSolverHost.qml")));
    std::unique_ptr<QObject> made(component.create());
    auto *host = qobject_cast<QQuickItem *>(made.get());
    if (!host) {
        std::fprintf(stderr, "host not made: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1200, 800);
    host->setParentItem(window.contentItem());
    window.show();
    host->setProperty("currentDocument", QVariant::fromValue<QObject *>(&doc));
    QObject *popup = host->property("popup").value<QObject *>();

    // The longest gap between two ticks of a 1 ms timer on the GUI thread.
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });

    QList<double> build, blocked, direct;
    int samples = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        QVariant n;
        QMetaObject::invokeMethod(host, "prepare", Q_RETURN_ARG(QVariant, n));
        build << t.nsecsElapsed() / 1e6;
        samples = n.toInt();

        popup->setProperty("result", QVariant());
        clock.start();
        last = 0;
        longest = 0;
        ticker.start();
        waitFor([] { return false; }, 20); // the ticker settles
        longest = 0;
        QMetaObject::invokeMethod(popup, "open");
        const bool replied = waitFor([&] { return popup->property("hasResult").toBool(); }, 30000);
        waitFor([] { return false; }, 50); // the drawing after the reply
        ticker.stop();
        if (!replied || popup->property("errorCode").toInt() != 0) {
            std::fprintf(stderr, "no good reply (error %d)\n", popup->property("errorCode").toInt());
            return 1;
        }
        blocked << longest / 1e6;
        QMetaObject::invokeMethod(popup, "close");
        waitFor([&] { return !popup->property("visible").toBool(); }, 2000);

        // The very request the popup sent, as the engine hands it over.
        QVariant request;
        QMetaObject::invokeMethod(popup, "buildRequest", Q_RETURN_ARG(QVariant, request));
        if (request.canConvert<QJSValue>())
            request = request.value<QJSValue>().toVariant();
        t.restart();
        const QVariant reply = solver.client->calculateDiameterResults(request);
        direct << t.nsecsElapsed() / 1e6;
        if (!reply.isValid()) {
            std::fprintf(stderr, "the direct request failed\n");
            return 1;
        }
    }
    solver.client->stop();
    std::printf("stiffness review solver request, %.0f s at %.0f fps (%d samples), median of %d runs\n", seconds, fps,
                samples, runs);
    std::printf("  wave built by the review's script:        %8.2f ms\n", median(build));
    std::printf("  GUI thread held, popup open to drawn:     %8.2f ms (longest of %d: %.2f ms)\n", median(blocked),
                runs, *std::max_element(blocked.begin(), blocked.end()));
    std::printf("  the same request sent by the client alone: %7.2f ms\n", median(direct));
    return 0;
}
