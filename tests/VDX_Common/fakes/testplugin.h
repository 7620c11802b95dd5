#pragma once

// A small analysis plug-in with two document types, for the tests of studies,
// documents and the plug-in base.

#include "model/studydocument.h"
#include "plugin/vdxplugininterface.h"

class AlphaDocument : public StudyDocument
{
    Q_OBJECT
    Q_INTERFACES(StudyDocument)
    Q_PROPERTY(double value MEMBER m_value)
public:
    using StudyDocument::StudyDocument;
    quint32 getClassMagic() const override { return 0xA1FA0001; }
    quint32 getClassVersion() const override { return 1; }
    QString getDocumentType() const override { return QStringLiteral("Alpha"); }
    QString getDocumentFriendlyType() const override { return QStringLiteral("Alpha analysis"); }
    QString getPreview() override { return QStringLiteral("alpha %1").arg(m_value); }
    double m_value = 0;
    // Makes the next stream write fail half way, as a full disk would.
    bool failWrite = false;

protected:
    QDataStream &CustomSave(QDataStream &out) const override
    {
        if (failWrite)
            out.setStatus(QDataStream::WriteFailed);
        return out;
    }
};

class BetaDocument : public StudyDocument
{
    Q_OBJECT
    Q_INTERFACES(StudyDocument)
    Q_PROPERTY(QString label MEMBER m_label)
public:
    using StudyDocument::StudyDocument;
    quint32 getClassMagic() const override { return 0xBE7A0001; }
    quint32 getClassVersion() const override { return 1; }
    QString getDocumentType() const override { return QStringLiteral("Beta"); }
    QString getDocumentFriendlyType() const override { return QStringLiteral("Beta analysis"); }
    QString m_label;
};

class TestPlugin : public VDXPluginInterface
{
    Q_OBJECT
    Q_INTERFACES(VDXPluginInterface)
public:
    QUuid getPluginUUID() const override { return QUuid(QStringLiteral("{6b1d7c1e-0000-4000-8000-000000000001}")); }
    QString getPluginCode() const override { return QStringLiteral("TST"); }
    QString getPluginName() const override { return QStringLiteral("Test"); }
    QString getPluginType() const override { return QStringLiteral("Test"); }
    QString getPluginColor() const override { return QStringLiteral("#FF112233"); }
    QString getPluginVersionNumber() const override { return QStringLiteral("1.0"); }
    QImage getPluginDashboardIcon() const override { return QImage(); }
    QString getPluginStudyExtension() const override { return QStringLiteral("tst"); }
    QString getPluginAnalysisQMLFile() const override { return QString(); }
    QString getPluginReviewQMLFile(const QString &) const override { return QString(); }
    QString getPluginSettingsQMLFile() const override { return QString(); }
    QList<QString> getPluginDocumentTypes(const QString &) const override { return getPluginDocumentTypes(); }
    QList<QString> getPluginDocumentTypes() const override { return {QStringLiteral("Alpha"), QStringLiteral("Beta")}; }
    QList<QString> getPluginDocumentFriendlyTypes() const override
    {
        return {QStringLiteral("Alpha analysis"), QStringLiteral("Beta analysis")};
    }
    StudyDocument *createPluginStudyDocument(const QString &type) const override
    {
        if (type == QLatin1String("Alpha"))
            return new AlphaDocument();
        if (type == QLatin1String("Beta"))
            return new BetaDocument();
        return nullptr;
    }
    StudyDocument *createPluginStudyDocument(quint32 magic) const override
    {
        if (magic == 0xA1FA0001)
            return new AlphaDocument();
        if (magic == 0xBE7A0001)
            return new BetaDocument();
        return nullptr;
    }
    void resetProcessing() override {}
    void onFrameReceived(const cv::Mat &img, double timestamp, bool bValid) override
    {
        storeLastFrame(img, timestamp, bValid);
        ++frames;
    }

    // The job machinery, reachable by the tests.
    void runBoolJob(std::function<bool()> body, std::function<void(bool)> done)
    {
        startJob<bool>(m_boolWatcher, std::move(body), std::move(done));
    }
    int frames = 0;
};
