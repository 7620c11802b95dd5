/*
 * Records the arguments of each study creation request, then picks the outcome from the mode
 * string. A refusal or failed save is reported at once by a false return. Otherwise the call
 * returns true and the result follows from a timer through studyCreateComplete, so a listener has
 * to be connected before the event loop runs again. The error number is set before either report,
 * ready to be read in the handler.
 */
#pragma once

// An analysis plug-in whose study creation follows a script, so that the
// screens can be driven through refusal, failure, abort and success; in the
// mode "real" it creates studies as every plug-in does.

#include "fakes/testplugin.h"
#include "model/studyentity.h"

#include <QTimer>

class ScriptedPlugin : public TestPlugin
{
    Q_OBJECT
    Q_PROPERTY(QString mode MEMBER m_mode NOTIFY changed)
    Q_PROPERTY(QString analysisFile MEMBER m_analysisFile NOTIFY changed)
    Q_PROPERTY(bool images MEMBER m_images NOTIFY changed)
    Q_PROPERTY(int createCalls MEMBER m_createCalls NOTIFY changed)
    Q_PROPERTY(QStringList lastFileNames MEMBER m_lastFileNames NOTIFY changed)
    Q_PROPERTY(bool lastIsImage MEMBER m_lastIsImage NOTIFY changed)
    Q_PROPERTY(bool lastTranscode MEMBER m_lastTranscode NOTIFY changed)
    Q_PROPERTY(bool lastNewStudy MEMBER m_lastNewStudy NOTIFY changed)
    Q_PROPERTY(int abortCalls MEMBER m_abortCalls NOTIFY changed)
public:
    ScriptedPlugin()
    {
        // An aborted job ends as the real conversion does: with number 45.
        m_abortPoll.setInterval(10);
        connect(&m_abortPoll, &QTimer::timeout, this, [this] {
            if (!isAborted())
                return;
            // Stopped before the signals go out: a handler that starts another abort run restarts
            // this timer, and a later stop would end that run's polling.
            m_abortPoll.stop();
            ++m_abortCalls;
            m_creationError = 45;
            emit changed();
            emit studyCreateComplete(false);
        });
    }
    QString getPluginAnalysisQMLFile() const override { return m_analysisFile; }
    bool pluginSupportsImages() const override { return m_images; }

    bool createStudy(StudyEntity *study, const QList<QString> &fileNames, bool bNewStudy, bool isImageFile,
                     bool transcode, const QRect &cropRect) override
    {
        // Recorded ahead of the mode checks, so refused and real calls count too.
        ++m_createCalls;
        m_lastFileNames = fileNames;
        m_lastIsImage = isImageFile;
        m_lastTranscode = transcode;
        m_lastNewStudy = bNewStudy;
        emit changed();
        if (m_mode == QLatin1String("real"))
            return VDXPluginInterface::createStudy(study, fileNames, bNewStudy, isImageFile, transcode, cropRect);
        if (m_mode == QLatin1String("refuse")) {
            m_creationError = 21;
            return false;
        }
        m_creationError = 0;
        // With no file names nothing is saved, yet the scripted outcome still follows.
        if (!fileNames.isEmpty() && !study->save(false)) {
            m_creationError = 22;
            return false;
        }
        if (m_mode == QLatin1String("abort")) {
            m_abort = false;
            m_abortPoll.start(); // ends when the operator cancels
            return true;
        }
        // Any mode not handled above, such as "fail", ends in error 44. The result is captured by
        // value, so changing the mode during the 20 ms wait doesn't alter it.
        const bool ok = m_mode == QLatin1String("succeed");
        QTimer::singleShot(20, this, [this, ok] {
            emit studyProgress(50, 2000);
            m_creationError = ok ? 0 : 44;
            emit studyCreateComplete(ok);
        });
        return true;
    }

signals:
    void changed();

private:
    QString m_mode = QStringLiteral("succeed");
    QString m_analysisFile;
    bool m_images = true;
    int m_createCalls = 0;
    QStringList m_lastFileNames;
    bool m_lastIsImage = false;
    bool m_lastTranscode = false;
    bool m_lastNewStudy = false;
    // Counts abort runs that ended through the poll, not cancel requests.
    int m_abortCalls = 0;
    QTimer m_abortPoll;
};
