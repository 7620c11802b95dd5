#pragma once

// The test plug-in as the study screens need it: its review and analysis
// screens are the stand-ins of this folder, and its study report and study
// export either run for real (a small report template through the real
// converter; the real exchange folder) or fail on request.

#include "fakes/testplugin.h"
#include "model/patient.h"
#include "model/studyentity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class StudyPlugin : public TestPlugin
{
    Q_OBJECT
    Q_PROPERTY(QString reviewFile MEMBER m_reviewFile NOTIFY changed)
    Q_PROPERTY(QString analysisFile MEMBER m_analysisFile NOTIFY changed)
    Q_PROPERTY(bool reportAvailable MEMBER m_reportAvailable NOTIFY changed)
    Q_PROPERTY(bool failReport MEMBER m_failReport NOTIFY changed)
    Q_PROPERTY(bool failExport MEMBER m_failExport NOTIFY changed)
    Q_PROPERTY(int reportCalls MEMBER m_reportCalls NOTIFY changed)
    Q_PROPERTY(int exportCalls MEMBER m_exportCalls NOTIFY changed)
public:
    // The report kit is made in `kitParent`: the plug-in lives as long as the
    // program, so a folder of its own in the system's temporary folder would
    // outlast every run.
    explicit StudyPlugin(const QString &kitParent)
        : m_kit(QDir(kitParent).filePath(QStringLiteral("report-kit-XXXXXX")))
    {}

    QString getPluginReviewQMLFile(const QString &) const override { return m_reviewFile; }
    QString getPluginAnalysisQMLFile() const override { return m_analysisFile; }
    bool exportStudyReportAvailable() override { return m_reportAvailable; }

    bool exportStudyReport(StudyEntity *study, const QUrl &fileUrl) override
    {
        ++m_reportCalls;
        emit changed();
        if (m_failReport || !study || !fileUrl.isLocalFile()) {
            emit exportStudyReportComplete(false);
            return false;
        }
        // The report kit: a well-formed template, a style sheet, an empty image folder.
        if (!m_kit.isValid())
            return false;
        QDir kit(m_kit.path());
        kit.mkpath(QStringLiteral("img"));
        QFile html(kit.filePath(QStringLiteral("report.html")));
        if (html.open(QIODevice::WriteOnly))
            html.write("<html><head><link rel=\"stylesheet\" href=\"report.css\"/></head><body>"
                       "<h1>Study report</h1><p>Study <value keyForValue=\"study\"/></p>"
                       "<p>Patient <value keyForValue=\"patient\"/></p>"
                       "<p>Documents <value keyForValue=\"documents\"/></p></body></html>");
        html.close();
        QFile css(kit.filePath(QStringLiteral("report.css")));
        if (css.open(QIODevice::WriteOnly))
            css.write("body { font-family: sans-serif; }");
        css.close();
        QMap<QString, QVariant> fields;
        fields[QStringLiteral("study")] = study->getIdDate();
        Patient *patient = study->patient();
        fields[QStringLiteral("patient")] = patient ? patient->property("last_name").toString() : QString();
        fields[QStringLiteral("documents")] = QString::number(study->documentList().size());
        QDir temp = getTempReportDir();
        generateReport(fileUrl.toLocalFile(), kit.filePath(QStringLiteral("report.html")),
                       kit.filePath(QStringLiteral("report.css")), kit.filePath(QStringLiteral("img")), temp, fields);
        return true;
    }

    bool exportStudy(QUrl destDir, StudyEntity *study) override
    {
        ++m_exportCalls;
        emit changed();
        if (m_failExport) {
            QMetaObject::invokeMethod(
                this, [this] { emit studyExportComplete(false); }, Qt::QueuedConnection);
            return false;
        }
        return VDXPluginInterface::exportStudy(destDir, study);
    }

signals:
    void changed();

private:
    QString m_reviewFile;
    QString m_analysisFile;
    bool m_reportAvailable = true;
    bool m_failReport = false;
    bool m_failExport = false;
    int m_reportCalls = 0;
    int m_exportCalls = 0;
    QTemporaryDir m_kit;
};
