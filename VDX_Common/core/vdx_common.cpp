// The library's start-up and shut-down. A new QML type of the library is
// declared in its header (QML_ELEMENT) and its header named in its module in
// VDX_Common/CMakeLists.txt; new meta-types and context objects are added to
// init() at the point that fits their kind, so that the order below stays the
// order in which the screens find them.

#include "core/vdx_common.h"

#include "acquisition/acquisitionregistration.h"
#include "dicom/dicommanager.h"
#include "graphics/graphicstypes.h"
#include "model/archivelists.h"
#include "model/institute.h"
#include "model/interruptedmedia.h"
#include "model/patient.h"
#include "model/protocol.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "model/studyfile.h"
#include "model/tag.h"
#include "model/user.h"
#include "plugin/leftoverkinds.h"
#include "plugin/vdxplugininterface.h"
#include "reports/pictureprovider.h"
#include "reports/reportgenerator.h"
#include "services/filedialogs.h"
#include "services/presetmanager.h"
#include "solverclient/halvexclient.h"
#include "storage/database.h"
#include "storage/datadirs.h"
#include "storage/log.h"
#include "video/videopaths.h"
#include "video/videoregistration.h"

#include <QDebug>
#include <QList>
#include <QPointF>
#include <QQmlContext>
#include <QRect>

namespace VDXCommon {

namespace {

void registerStudyTypes()
{
    qRegisterMetaType<StudyEntity>("StudyEntity");
    qRegisterMetaType<StudyEntity *>("StudyEntity*");
    qRegisterMetaType<StudyDocument *>("StudyDocument*");
    qRegisterMetaType<QList<StudyDocument *>>("QList<StudyDocument*>");
    qRegisterMetaType<StudyFile *>("StudyFile*");
    qRegisterMetaType<QList<StudyFile *>>("QList<StudyFile*>");
    qRegisterMetaType<QList<QRect>>("QList<QRect>");
    qRegisterMetaType<QList<QList<QPointF>>>("QList<QList<QPointF>>");
    qRegisterMetaType<QList<qreal>>("QList<qreal>");
}

bool g_openingAhead = false;

void prepareArchive()
{
    storage::createDataDirs();
    // What the opening of the archive may remove of an earlier run's writes,
    // known before it opens.
    vdx::registerLeftoverKinds();
}

} // namespace

void openArchiveAhead()
{
    prepareArchive();
    g_openingAhead = true;
    storage::openDatabaseAhead();
}

void init(QQmlContext *context)
{
    qDebug() << "VDXCommon::init()";
    // Stored pictures ("image://provider/...") before anything the screens
    // load; the engine owns the provider from here on.
    vdx::registerPictureProvider(context->engine());
    if (!g_openingAhead)
        prepareArchive();
    // Unrecoverable archive failures end the program inside; the result adds
    // nothing the log does not already say.
    storage::initDatabase();
    // What an earlier run was writing when it ended: its recordings and new
    // media stay with their studies, its report folders go.
    vdx::keepInterruptedMedia(vdx::holdsAPicture);
    ReportGenerator::removeLeftoverFolders();

    // The library's QML modules, Velan, ROIs and VideoUtilities with every
    // type their headers declare, come with the first of these; each adds the
    // meta-types of its subsystem: frames and encoders, the players and
    // probes, the time series, ROIs and outlines.
    vdx::registerVideoTypes();
    vdx::registerAcquisitionTypes();
    vdx::registerGraphicsTypes();
    qRegisterMetaType<VDXPluginInterface *>("VDXPluginInterface*");

    registerStudyTypes();
    // The screens' other file dialogs (Qt Quick's and the labs module's) fall
    // back on their own; the log says so here, once.
    NativeFileDialog::platformDialogAvailable();

    qRegisterMetaType<User *>("User*");
    qRegisterMetaType<Patient *>("Patient*");
    qRegisterMetaType<Institute *>("Institute*");
    qRegisterMetaType<Protocol *>("Protocol*");
    qRegisterMetaType<Tag *>("Tag*");
    ArchiveLists::setQmlInstance(new ArchiveLists(context));

    auto *presets = new PresetManager(context);
    presets->loadPresets();
    PresetManager::setQmlInstance(presets);

    // The capture-device list lives with the application object: players
    // may hold its device descriptors until the very end.
    vdx::publishAcquisitionObjects();

    // The solver client goes with the context, which stops the solver process;
    // its result popup draws the waves with the plot item.
    HalvexClient::setQmlInstance(new HalvexClient(context));

    // The DICOM archive client: one per program, living with the root context.
    qRegisterMetaType<DicomInstanceModel *>("DicomInstanceModel*");
    qRegisterMetaType<DicomPatientModel *>("DicomPatientModel*");
    DicomManager::setQmlInstance(new DicomManager(context));
}

void uninit()
{
    qDebug() << "VDXCommon::uninit()";
    storage::closeDatabase();
    storage::closeLog();
}

} // namespace VDXCommon
