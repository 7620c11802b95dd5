#pragma once

#include "plugin/vdxplugininterface.h"

// The carotid analysis plug-in object: one per process, made by the library's
// plug-in entry, reached by the screens as "CAR".
class VDXTamsel : public VDXPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "VendrixSuite.VDXPluginInterface")
    Q_INTERFACES(VDXPluginInterface)

public:
    static const QUuid kUuid;

    VDXTamsel();

    QUuid getPluginUUID() const override { return kUuid; }
    QString getPluginCode() const override { return QStringLiteral("Tamsel_5"); }
    QString getPluginName() const override;
    QString getPluginType() const override { return QStringLiteral("Tamsel"); }
    QString getPluginColor() const override { return QStringLiteral("#FFB10000"); }
    QString getPluginVersionNumber() const override { return QStringLiteral("5.0"); }
    QImage getPluginDashboardIcon() const override;
    QString getPluginStudyExtension() const override { return QStringLiteral("car"); }
    QString getPluginAnalysisQMLFile() const override { return QStringLiteral("qrc:/VDX_Tamsel/qml/CAR_Analysis.qml"); }
    QString getPluginReviewQMLFile(const QString &documentType = QString()) const override;
    QString getPluginSettingsQMLFile() const override { return QStringLiteral("qrc:/VDX_Tamsel/qml/CAR_Settings.qml"); }
    // The document types a source file offers, by its extension.
    QList<QString> getPluginDocumentTypes(const QString &fileExt) const override;
    QList<QString> getPluginDocumentTypes() const override;
    QList<QString> getPluginDocumentFriendlyTypes() const override;
    bool pluginSupportsImages() const override { return true; }

    // Publishes the object as "CAR".
    void registerProperties(QQmlContext *context) override;

    StudyDocument *createPluginStudyDocument(const QString &type) const override;
    StudyDocument *createPluginStudyDocument(quint32 classMagic) const override;
    void resetProcessing() override {}
    void onFrameReceived(const cv::Mat &img, double timestamp, bool bValid) override;
};
