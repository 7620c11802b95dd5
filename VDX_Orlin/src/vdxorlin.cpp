/*
 * Implements the host-facing side of the plug-in: identity, settings, registration with QML,
 * creation of documents and studies, and conversion between ROI_int and QRect. The host asks which
 * document types a file offers, then passes a type name or a stored magic number to a factory that
 * returns a fresh document. The type lists, the two factories and the review screen lookup each
 * name both document kinds, so a new kind has to be added to all of them.
 */
#include "vdxorlin.h"

#include "vdxfmddocumentfmd.h"
#include "vdxfmddocumentgtn.h"

#include "model/studyentity.h"
#include "plugin/pluginsettings.h"

#include <QDebug>
#include <QFile>
#include <QMetaType>
#include <QQmlContext>
#include <QQmlEngine>

// Written by the build from the module's declaration (qml/orlinsingleton.h).
void qml_register_types_VDX_Orlin();

namespace {

// Translated once, when the library is loaded (after the host installed its translation).
const QString g_name = QObject::tr("Orlin");
// Same order as getPluginDocumentTypes(): index 0 is FMD, index 1 vasodilation. Keep the two lists
// in step, since a caller can pair them only by position.
const QList<QString> g_friendlyTypes = {QObject::tr("FMD"), QObject::tr("Vasodilation")};

// A file without extension counts as a video source.
const QList<QString> kVideoExts = {QStringLiteral("MP4"), QStringLiteral("AVI"), QStringLiteral("DCM"),
                                   QStringLiteral("MOV"), QString()};

const QString kPluginKey = QStringLiteral("plugin");
const QString kVersionKey = QStringLiteral("version");

QVariantMap defaultSettings()
{
    // The "plugin" entry has to equal getPluginCode(): setPluginSettings() refuses any other map,
    // so defaults without it could not be saved back.
    return {{kVersionKey, QStringLiteral("5.0")},
            {kPluginKey, QStringLiteral("Orlin_5")},
            {QStringLiteral("bmodeRoiWidth"), 10},
            {QStringLiteral("bmodeRoiHeight"), 8}};
}

} // namespace

const QUuid VDXOrlin::kUuid = QUuid(QStringLiteral("28bce87a-3526-4d5a-8524-e7fa3f0a763e"));

VDXOrlin::VDXOrlin()
{
    // No lock here: no other thread can know the object before its constructor ends.
    m_diameter.clearResults();
    m_doppler.reset();
}

VDXOrlin::~VDXOrlin() = default;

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
    // The extension comes without its dot: "mp4" becomes "MP4" and matches, ".mp4" offers no type.
    return kVideoExts.contains(fileExt.toUpper()) ? getPluginDocumentTypes() : QList<QString>();
}

QList<QString> VDXOrlin::getPluginDocumentTypes() const
{
    return {VDXFMDDocumentFMD::documentType(), VDXFMDDocumentGTN::documentType()};
}

QList<QString> VDXOrlin::getPluginDocumentFriendlyTypes() const
{
    return g_friendlyTypes;
}

QString VDXOrlin::settingsFilePath()
{
    return vdx::pluginSettingsPath(QStringLiteral("Orlin_5.cfg"));
}

QVariantMap VDXOrlin::getPluginSettings() const
{
    return vdx::readPluginSettings(settingsFilePath(), defaultSettings(), QStringLiteral("5.0"));
}

bool VDXOrlin::setPluginSettings(const QVariantMap &settings)
{
    // A map without the "plugin" entry gives an empty string and is refused too, before the file
    // is touched.
    if (settings.value(kPluginKey).toString() != getPluginCode())
        return false;
    if (!vdx::writePluginSettings(settingsFilePath(), settings))
        return false;
    // Only after the write has succeeded, so listeners that read the settings again find the new
    // ones.
    emit settingsChanged();
    return true;
}

void VDXOrlin::resetPluginSettings()
{
    QFile::remove(settingsFilePath());
}

void VDXOrlin::registerProperties(QQmlContext *context)
{
    // The module's C++ part, once per process, before a screen imports it.
    static const bool moduleRegistered = (qml_register_types_VDX_Orlin(), true);
    // The variable exists only for its initialiser, which C++ runs once; publishing below is
    // repeated for each context.
    Q_UNUSED(moduleRegistered)
    publishToScreens(context);
    qRegisterMetaType<VDXAlgoDiameterBar *>("VDXAlgoDiameterBar*");
    qRegisterMetaType<VDXAlgoDoppler *>("VDXAlgoDoppler*");
    // Into the library's module, under the names their headers declare.
    qmlRegisterTypesAndRevisions<VDXFMDDocumentFMD>("Velan", 1);
    qmlRegisterTypesAndRevisions<VDXFMDDocumentGTN>("Velan", 1);
    // Held until the function returns; the registrations above run without it.
    QMutexLocker lock(&m_mutex);
    m_diameter.reinit();
}

StudyDocument *VDXOrlin::createPluginStudyDocument(quint32 classMagic) const
{
    // The new document has no parent, so the caller owns it; an unknown number gives nullptr.
    if (classMagic == VDXFMDDocumentFMD::kMagic)
        return new VDXFMDDocumentFMD();
    if (classMagic == VDXFMDDocumentGTN::kMagic)
        return new VDXFMDDocumentGTN();
    return nullptr;
}

StudyDocument *VDXOrlin::createPluginStudyDocument(const QString &type) const
{
    if (type == VDXFMDDocumentFMD::documentType())
        return new VDXFMDDocumentFMD();
    if (type == VDXFMDDocumentGTN::documentType())
        return new VDXFMDDocumentGTN();
    return nullptr;
}

bool VDXOrlin::createStudy(StudyEntity *study, const QList<QString> &fileNames, bool bNewStudy, bool isImageFile,
                           bool transcode, const QRect &cropRect)
{
    // Set before the base call, so the type is already there while the study is built. A failed
    // creation does not undo it.
    if (study)
        study->setStudyType(getPluginType());
    const bool created = VDXPluginInterface::createStudy(study, fileNames, bNewStudy, isImageFile, transcode, cropRect);
    // A study that failed does not become the current one.
    if (created)
        setCurrentStudy(study);
    return created;
}

QString VDXOrlin::documentTypeFMD() const
{
    return VDXFMDDocumentFMD::documentType();
}

QString VDXOrlin::documentTypeGTN() const
{
    return VDXFMDDocumentGTN::documentType();
}

QRect VDXOrlin::rectFromRoi(const ROI_int &roi)
{
    return QRect(roi.x, roi.y, roi.width, roi.height);
}

void VDXOrlin::rectFromRoi(const ROI_int &roi, QRect &rect)
{
    rect = rectFromRoi(roi);
}

ROI_int VDXOrlin::roiFromRect(const QRect &rect)
{
    ROI_int roi;
    roi.x = rect.x();
    roi.y = rect.y();
    // width() rather than right() - x(): QRect's right() is x + width - 1, so x 10 and width 40
    // give 49.
    roi.width = rect.width();
    roi.height = rect.height();
    return roi;
}

void VDXOrlin::roiFromRect(const QRect &rect, ROI_int &roi)
{
    roi = roiFromRect(rect);
}

bool VDXOrlin::isValidRoi(const ROI_int &roi, const ImageBGRA &image)
{
    // Accepts 40 to 400 wide and 30 to 400 high, ends included; the diameterRoi getters repeat
    // these limits.
    if ((roi.width == 0 && roi.height == 0) || roi.width > 400 || roi.height > 400 || roi.width < 40 || roi.height < 30)
        return false;
    // In an image 640 wide, x 600 with width 40 ends at column 639 and fits; x 601 does not.
    return QRect(0, 0, image.size.width, image.size.height).contains(rectFromRoi(roi));
}
