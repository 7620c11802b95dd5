#include "vdxorlin.h"

#include "vdxfmddocumentfmd.h"
#include "vdxfmddocumentgtn.h"

#include <QQmlContext>

namespace {

// Translated once, when the library is loaded (after the host installed its translation).
const QString g_name = QObject::tr("Orlin");
const QList<QString> g_friendlyTypes = {QObject::tr("FMD"), QObject::tr("Vasodilation")};

// A file without extension counts as a video source.
const QList<QString> kVideoExts = {QStringLiteral("MP4"), QStringLiteral("AVI"), QStringLiteral("DCM"),
                                   QStringLiteral("MOV"), QString()};

} // namespace

const QUuid VDXOrlin::kUuid = QUuid(QStringLiteral("28bce87a-3526-4d5a-8524-e7fa3f0a763e"));

VDXOrlin::VDXOrlin() = default;

QString VDXOrlin::getPluginName() const
{
    return g_name;
}

QImage VDXOrlin::getPluginDashboardIcon() const
{
    return QImage(QStringLiteral(":/VDX_Orlin/icon.png"));
}

QString VDXOrlin::getPluginReviewQMLFile(const QString &documentType) const
{
    if (documentType == QLatin1String("FMD"))
        return QStringLiteral("qrc:/VDX_Orlin/qml/FMD_Review_FMD.qml");
    if (documentType == QLatin1String("Vasodilation"))
        return QStringLiteral("qrc:/VDX_Orlin/qml/FMD_Review_Vasodilation.qml");
    return QString();
}

QList<QString> VDXOrlin::getPluginDocumentTypes(const QString &fileExt) const
{
    return kVideoExts.contains(fileExt.toUpper()) ? getPluginDocumentTypes() : QList<QString>();
}

QList<QString> VDXOrlin::getPluginDocumentTypes() const
{
    return {QStringLiteral("FMD"), QStringLiteral("Vasodilation")};
}

QList<QString> VDXOrlin::getPluginDocumentFriendlyTypes() const
{
    return g_friendlyTypes;
}

void VDXOrlin::registerProperties(QQmlContext *context)
{
    context->setContextProperty(QStringLiteral("FMD"), this);
}

StudyDocument *VDXOrlin::createPluginStudyDocument(const QString &type) const
{
    if (type == VDXFMDDocumentFMD::documentType())
        return new VDXFMDDocumentFMD();
    if (type == VDXFMDDocumentGTN::documentType())
        return new VDXFMDDocumentGTN();
    return nullptr;
}

StudyDocument *VDXOrlin::createPluginStudyDocument(quint32 classMagic) const
{
    if (classMagic == VDXFMDDocumentFMD::kMagic)
        return new VDXFMDDocumentFMD();
    if (classMagic == VDXFMDDocumentGTN::kMagic)
        return new VDXFMDDocumentGTN();
    return nullptr;
}

void VDXOrlin::onFrameReceived(const cv::Mat &img, double timestamp, bool bValid)
{
    storeLastFrame(img, timestamp, bValid);
}
