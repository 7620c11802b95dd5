#pragma once

// What the main-road walks need beyond the real program: the clips they
// examine (written here, with their truth), the solver on a free local port,
// the archive read back, the PDF turned into text and pages, a screenshot
// per step and the clock since the process started. Published as "roadHelper".

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <atomic>

class QQmlContext;
class QQuickWindow;

class RoadFixture : public QObject
{
    Q_OBJECT

public:
    RoadFixture(QQmlContext *context, QString workDir);

    // A phantom carotid clip (640 x 480, 25 fps, 10 px/mm, diameter between
    // 6.0 mm in diastole and 6.5 mm in systole, 60 beats a minute, far-wall
    // IMT 0.7 mm) of `seconds`, as MP4; its file URL, or empty.
    Q_INVOKABLE QString carotidClip(const QString &name, double seconds);
    // The carotid clip's truth: diastolic, systolic, mean diameter and
    // distension (mm), IMT (mm), heart rate, px per mm.
    Q_INVOKABLE QVariantMap carotidTruth(double seconds) const;

    // A multi-frame DICOM clip (JPEG, 640 x 480, 25 fps) of a brachial artery
    // through an FMD examination of these phase lengths (s): 4.00 mm at rest,
    // +7 % at the middle of the vasodilation. Its ultrasound region holds the
    // B-mode calibration, 0.1 mm per pixel down the picture and `deltaX` cm
    // per pixel across it (the same unless told). The patient attributes are
    // written as given. Its file URL, or empty.
    Q_INVOKABLE QString brachialDicom(const QString &name, double baseline, double ischemia, double vasodilation,
                                      const QString &patientId, const QString &patientName, const QString &birth,
                                      const QString &sex, double deltaX = 0.01);
    // The FMD truth of that examination: baseline diameter, peak diameter, FMD %.
    Q_INVOKABLE QVariantMap fmdTruth(double baseline, double ischemia, double vasodilation) const;

    Q_INVOKABLE QVariant scalar(const QString &sql) const;
    // Popups made with createObject(item) are the item's QObject children
    // only: the test's findChild does not reach them.
    Q_INVOKABLE QObject *findObject(QObject *root, const QString &name) const;

    // The context's solver client starts the real solver on a free local port.
    Q_INVOKABLE bool useLocalSolver();

    Q_INVOKABLE QString localPath(const QUrl &url) const { return url.toLocalFile(); }
    Q_INVOKABLE bool fileExists(const QString &path) const;
    Q_INVOKABLE QStringList files(const QString &dir) const;
    Q_INVOKABLE QString workDir() const { return m_work; }
    // A fresh, empty folder under the work folder.
    Q_INVOKABLE QString freshDir(const QString &name) const;
    // Copies folder `from`'s entries into folder `to`, byte for byte and
    // with their permissions; false (with a warning) on anything it cannot
    // copy, a socket or a device included.
    Q_INVOKABLE bool copyDir(const QString &from, const QString &to) const;
    // Puts folder `from` in the place of folder `to`.
    Q_INVOKABLE bool replaceDir(const QString &from, const QString &to) const;
    // The exchange folder that the carotid walk exports into and the import
    // walk reads from.
    Q_INVOKABLE QString exchangeDir() const;

    // The toolkit's own file dialog, as the program shows it where the
    // desktop offers none, answered as the operator does: `path` chosen and
    // the dialog accepted. False while no such dialog is shown. A file to
    // save must be new: the dialog would ask whether to replace one.
    Q_INVOKABLE bool answerFileDialog(const QString &path) const;

    Q_INVOKABLE bool writeText(const QString &path, const QString &text) const;
    Q_INVOKABLE QString readText(const QString &path) const;

    // What ffprobe reads in a video file's first video stream: "frames"
    // (decoded, counted), "width", "height", "codec"; empty when it reads none.
    Q_INVOKABLE QVariantMap videoFacts(const QString &path) const;

    // The text of a PDF (pdftotext -layout), empty on failure.
    Q_INVOKABLE QString pdfText(const QString &path) const;
    // Its pages as "<shots>/<stem>-N.png"; the number of pages written.
    Q_INVOKABLE int pdfPages(const QString &path, const QString &stem) const;

    // Waits until the window's picture has stopped changing: two grabs a
    // turn of the event loop apart show the same pixels, so the fades and
    // transitions of the step before are over. False when it still changes
    // after `timeoutMs` (a clip that plays). The last grab is kept for shot().
    // A turn after which the window's scene is the one grabbed (no item
    // changed, every frame drawn since came with a synchronisation that
    // changed no node) counts as the second grab: it would show the same.
    Q_INVOKABLE bool settle(QObject *window, int timeoutMs = 3000);
    // Saves the window's picture, popups included, as "<shots>/<name>.png":
    // the one settle() took when the window has drawn no frame since, or
    // none of another scene, as a grab draws the whole window again.
    Q_INVOKABLE bool shot(QObject *window, const QString &name);
    Q_INVOKABLE QString shotsDir() const;
    // The spread of grey levels (standard deviation, 0-255) of what the window
    // shows inside `item`: near 0 for a black or empty picture.
    Q_INVOKABLE double imageSpread(QObject *window, QObject *item) const;

    // The kill check's means. killWhenAppears: from now on, the first new
    // entry of `dir` (recursively) whose name ends with `suffix` ends this
    // process at once with SIGKILL, as a power cut would. runChild: this
    // runner on `suite` with HOME `home`, its environment otherwise this
    // one's plus `env`; {"killed", "signal", "exitCode", "output"}, where
    // "signal" is the one that ended a child that did not exit (0 otherwise).
    Q_INVOKABLE bool killWhenAppears(const QString &dir, const QString &suffix) const;
    // The same kill at the moment a document's new content is sealed beside
    // the document (its ready file in place), told by the write itself: the
    // ready file lives only until the save's commit, which a watcher on a
    // busy machine can miss.
    Q_INVOKABLE bool killWhenDocumentSealed() const;
    Q_INVOKABLE QVariantMap runChild(const QString &suite, const QString &home, const QVariantMap &env) const;
    Q_INVOKABLE QString env(const QString &name) const { return qEnvironmentVariable(name.toLatin1().constData()); }
    Q_INVOKABLE QString dataRoot() const;
    Q_INVOKABLE QString studyStorageDir(int studyId) const;
    // "ok" when SQLite finds the archive sound.
    Q_INVOKABLE QString integrityCheck() const;

    // Milliseconds since the process started, and a timing line for the log.
    Q_INVOKABLE double elapsedMs() const;
    Q_INVOKABLE void timing(const QString &what, double ms) const;

    static void markStart();

private:
    QImage grab(QQuickWindow *window);
    bool unchangedSinceGrab(QQuickWindow *window) const;

    QQmlContext *m_context;
    QString m_work;
    quint16 m_solverPort = 0;
    // The last picture settle() grabbed, and whether its window has drawn a
    // frame since (set from the render thread). The window's frames and
    // synchronisations, and the changes of its scene graph's nodes, are
    // counted from the render thread, and their counts kept at the grab.
    QPointer<QQuickWindow> m_grabbedWindow;
    QList<QMetaObject::Connection> m_frames;
    QImage m_grabbed;
    std::atomic_bool m_drawnSince{true};
    QPointer<QObject> m_renderer;
    QMetaObject::Connection m_rendererChanges;
    std::atomic_int m_renders{0};
    std::atomic_int m_syncs{0};
    std::atomic_int m_sceneChanges{0};
    int m_rendersAtGrab = -1;
    int m_syncsAtGrab = -1;
    int m_sceneChangesAtGrab = -1;
};
