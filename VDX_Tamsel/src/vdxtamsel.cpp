/*
 * Presents the carotid analysis to the host: it names the plug-in, says which document types a
 * file can give, creates those documents, registers the QML types and checks regions of interest.
 * The kDocumentType and kClassMagic constants of the three document classes tie the methods
 * together, so a new type has to be added to the type lists, the friendly names and both factory
 * methods. registerProperties has to run before a screen of the plug-in loads. It initialises the
 * IMT algorithm object under the frame mutex.
 */
#include "vdxtamsel.h"

#include "documentregistration.h"
#include "model/studyentity.h"
#include "vdxcarotiddocumentimt.h"
#include "vdxcarotiddocumentplaque.h"
#include "vdxcarotiddocumentstiffnessandimt.h"

#include <QDebug>
#include <QMetaType>
#include <QQmlContext>

// Written by the build from the module's declaration (qml/tamselsingleton.h).
void qml_register_types_VDX_Tamsel();

namespace {

// Translated once, when the library is loaded (after the host installed its translation).
const QString g_name = QObject::tr("Tamsel");
// In the same order as getPluginDocumentTypes(), so that a name and its type share an index.
// Change both lists together.
const QList<QString> g_friendlyTypes = {QObject::tr("Stiffness and IMT"), QObject::tr("IMT"), QObject::tr("Plaque")};

} // namespace

const QUuid VDXTamsel::kUuid = QUuid(QStringLiteral("{fc1c7cd3-9d41-489d-bd4e-428a33620fe5}"));

VDXTamsel::VDXTamsel()
{
    // The frame mutex is not needed here, as no other thread can know the object while it is being
    // constructed.
    m_imt.clearResults();
    m_imt.setFps(-1);
    m_imt.setStaticAnalysis(false);
    m_imt.setImtThreshold(50);
    m_reviewDoc = new VDXCarotidDocumentStiffnessAndIMT;
}

VDXTamsel::~VDXTamsel() = default;

StudyDocument *VDXTamsel::reviewDoc() const
{
    return m_reviewDoc;
}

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
    // Only the three known types make a path: a document type read from an
    // imported study must never choose which file is loaded.
    if (!getPluginDocumentTypes().contains(documentType))
        return QString();
    // The type becomes part of the file name, so each document type needs a CAR_Review_ file
    // ending in exactly its kDocumentType.
    return QStringLiteral("qrc:/VDX_Tamsel/qml/CAR_Review_%1.qml").arg(documentType);
}

QList<QString> VDXTamsel::getPluginDocumentTypes(const QString &fileExt) const
{
    // The format lists are searched in upper case, so "avi" is looked up as "AVI" and a list entry
    // in lower case would not be found. One extension can give several types, and an unsupported
    // one gives an empty list.
    const QString ext = fileExt.toUpper();
    QList<QString> types;
    // Each document names the source files it is made from.
    if (VDXCarotidDocumentStiffnessAndIMT::supportedVideoFormats().contains(ext))
        types << VDXCarotidDocumentStiffnessAndIMT::kDocumentType;
    if (VDXCarotidDocumentIMT::supportedImageFormats().contains(ext))
        types << VDXCarotidDocumentIMT::kDocumentType;
    if (VDXCarotidDocumentPlaque::supportedImageFormats().contains(ext))
        types << VDXCarotidDocumentPlaque::kDocumentType;
    return types;
}

QList<QString> VDXTamsel::getPluginDocumentTypes() const
{
    return {VDXCarotidDocumentStiffnessAndIMT::kDocumentType, VDXCarotidDocumentIMT::kDocumentType,
            VDXCarotidDocumentPlaque::kDocumentType};
}

QList<QString> VDXTamsel::getPluginDocumentFriendlyTypes() const
{
    return g_friendlyTypes;
}

void VDXTamsel::registerProperties(QQmlContext *context)
{
    // The module's C++ part, once per process, before a screen imports it.
    static const bool moduleRegistered = (qml_register_types_VDX_Tamsel(), true);
    Q_UNUSED(moduleRegistered)
    publishToScreens(context);
    // Registers the pointer type under this name, so that it can be found by name, as queued
    // signal arguments require.
    qRegisterMetaType<VDXAlgoImt *>("VDXAlgoImt*");
    // The documents' QML types exist before any screen of this plug-in loads.
    vdx::registerCarotidDocumentTypes();
    // Held until the method returns, so initialize() cannot run while another holder of the frame
    // mutex is at work.
    QMutexLocker lock(&m_frameMutex);
    m_imt.initialize();
}

// Each call allocates a new document and keeps no pointer to it, so it is the caller's to manage.
// An unknown type is logged and gives null, which the caller must check for.
StudyDocument *VDXTamsel::createPluginStudyDocument(const QString &type) const
{
    if (type == VDXCarotidDocumentStiffnessAndIMT::kDocumentType)
        return new VDXCarotidDocumentStiffnessAndIMT;
    if (type == VDXCarotidDocumentIMT::kDocumentType)
        return new VDXCarotidDocumentIMT;
    if (type == VDXCarotidDocumentPlaque::kDocumentType)
        return new VDXCarotidDocumentPlaque;
    qDebug().noquote() << QStringLiteral("VDXTamsel::createPluginStudyDocument()\nERROR: unrecognized document type: ")
                              + type;
    return nullptr;
}

// The same choice by class number, with null for an unknown one but no log entry. The numbers must
// differ, since duplicate case labels do not compile.
StudyDocument *VDXTamsel::createPluginStudyDocument(quint32 classMagic) const
{
    switch (classMagic) {
    case VDXCarotidDocumentStiffnessAndIMT::kClassMagic: return new VDXCarotidDocumentStiffnessAndIMT;
    case VDXCarotidDocumentIMT::kClassMagic: return new VDXCarotidDocumentIMT;
    case VDXCarotidDocumentPlaque::kClassMagic: return new VDXCarotidDocumentPlaque;
    default: return nullptr;
    }
}

bool VDXTamsel::createStudy(StudyEntity *study, const QList<QString> &fileNames, bool bNewStudy, bool isImageFile,
                            bool transcode, const QRect &cropRect)
{
    // The type is set before the base class creates the study, so it is already in place during
    // that work.
    if (study)
        study->setStudyType(getPluginType());
    const bool ok = VDXPluginInterface::createStudy(study, fileNames, bNewStudy, isImageFile, transcode, cropRect);
    // After a failure the previous current study stays selected.
    if (ok)
        setCurrentStudy(study);
    return ok;
}

bool VDXTamsel::isValidRoi(const ROI_int &roi, const ImageBGRA &image)
{
    if (roi.x == 0 && roi.y == 0 && roi.width == 0 && roi.height == 0)
        return false;
    // The limits are inclusive: a region exactly at the minimum or maximum size passes.
    if (roi.width < diameterRoiMinWidth() || roi.width > diameterRoiMaxWidth() || roi.height < diameterRoiMinHeight()
        || roi.height > diameterRoiMaxHeight())
        return false;
    const QRect frame(0, 0, image.size.width, image.size.height);
    // The region must lie wholly inside, edges included: in a frame 640 wide, x 600 with width 40
    // ends at column 639 and passes, while width 41 fails.
    return frame.contains(rectFromRoi(roi));
}

// The result points into the image's own pixels, so the QImage must outlive it and stay
// unmodified. Dividing the row bytes by 4 assumes a 32-bit format: 2560 bytes make 640 columns.
// constBits does not detach, so writing through the view would also change other QImage copies
// sharing the data.
ImageBGRA VDXTamsel::qImageToImageBGRA(const QImage &image)
{
    // The view keeps the stride of the image's rows.
    return ImageBGRA(reinterpret_cast<int *>(const_cast<uchar *>(image.constBits())),
                     cv::Size(int(image.bytesPerLine() / 4), image.height()), int(image.bytesPerLine()));
}

QRect VDXTamsel::rectFromRoi(const ROI_int &roi)
{
    return QRect(roi.x, roi.y, roi.width, roi.height);
}

void VDXTamsel::rectFromRoi(const ROI_int &roi, QRect &rect)
{
    rect = rectFromRoi(roi);
}

ROI_int VDXTamsel::roiFromRect(const QRect &rect)
{
    // Takes width() and height() and not a difference of edges, because QRect's right() is x +
    // width - 1. A region converted to a QRect and back is therefore unchanged.
    return ROI_int{rect.x(), rect.y(), rect.width(), rect.height()};
}

void VDXTamsel::roiFromRect(const QRect &rect, ROI_int &roi)
{
    roi = roiFromRect(rect);
}
