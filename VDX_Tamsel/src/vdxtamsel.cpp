#include "vdxtamsel.h"

#include "documentregistration.h"

#include <QDebug>
#include <QQmlContext>

namespace {

// Translated once, when the library is loaded (after the host installed its translation).
const QString g_name = QObject::tr("Tamsel");
const QList<QString> g_friendlyTypes = {QObject::tr("Stiffness and IMT"), QObject::tr("IMT"), QObject::tr("Plaque")};

// A file without extension counts as a video source.
const QList<QString> kVideoExts = {QStringLiteral("MP4"), QStringLiteral("AVI"), QStringLiteral("DCM"), QString(),
                                   QStringLiteral("MOV")};
const QList<QString> kImageExts = {QStringLiteral("PNG"), QStringLiteral("JPG"), QStringLiteral("JPEG"),
                                   QStringLiteral("BMP"), QStringLiteral("TIF"), QStringLiteral("TIFF")};

} // namespace

const QUuid VDXTamsel::kUuid = QUuid(QStringLiteral("{fc1c7cd3-9d41-489d-bd4e-428a33620fe5}"));

VDXTamsel::VDXTamsel() = default;

QString VDXTamsel::getPluginName() const
{
    return g_name;
}

QImage VDXTamsel::getPluginDashboardIcon() const
{
    return QImage(QStringLiteral(":/VDX_Tamsel/icon.png"));
}

QString VDXTamsel::getPluginReviewQMLFile(const QString &documentType) const
{
    return QStringLiteral("qrc:/VDX_Tamsel/qml/CAR_Review_%1.qml").arg(documentType);
}

QList<QString> VDXTamsel::getPluginDocumentTypes(const QString &fileExt) const
{
    const QString ext = fileExt.toUpper();
    QList<QString> types;
    if (kVideoExts.contains(ext))
        types << QStringLiteral("StiffnessAndIMT");
    if (kImageExts.contains(ext))
        types << QStringLiteral("IMT") << QStringLiteral("Plaque");
    return types;
}

QList<QString> VDXTamsel::getPluginDocumentTypes() const
{
    return {QStringLiteral("StiffnessAndIMT"), QStringLiteral("IMT"), QStringLiteral("Plaque")};
}

QList<QString> VDXTamsel::getPluginDocumentFriendlyTypes() const
{
    return g_friendlyTypes;
}

void VDXTamsel::registerProperties(QQmlContext *context)
{
    // The documents' QML types exist before any screen of this plug-in loads.
    vdx::registerCarotidDocumentTypes();
    context->setContextProperty(QStringLiteral("CAR"), this);
}

StudyDocument *VDXTamsel::createPluginStudyDocument(const QString &type) const
{
    qDebug().noquote() << QStringLiteral("VDXTamsel::createPluginStudyDocument()\nERROR: unrecognized document type: ") + type;
    return nullptr;
}

StudyDocument *VDXTamsel::createPluginStudyDocument(quint32) const
{
    return nullptr;
}

void VDXTamsel::onFrameReceived(const cv::Mat &img, double timestamp, bool bValid)
{
    storeLastFrame(img, timestamp, bValid);
}
