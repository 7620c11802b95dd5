#pragma once

// The library's service objects as singletons of this module, so that the
// screens name them by type (AuthenticationManager.login(...)) and the tools
// know what they offer. Each engine gets the one object the program (or a
// test in its place) made before the engine first reads it; the engine never
// owns it.

#include "acquisition/grabbermanager.h"
#include "core/qmlhandover.h"
#include "dicom/dicommanager.h"
#include "model/archivelists.h"
#include "model/stringsmanager.h"
#include "services/authenticationmanager.h"
#include "services/presetmanager.h"
#include "services/profilingmanager.h"
#include "services/settingsmanager.h"
#include "solverclient/halvexclient.h"

#include <QtQml/qqml.h>

class QQmlEngine;

namespace vdx::qmlservices {

using vdx::handOverToQml;

struct ForeignAuthenticationManager
{
    Q_GADGET
    QML_FOREIGN(AuthenticationManager)
    QML_NAMED_ELEMENT(AuthenticationManager)
    QML_SINGLETON

public:
    static AuthenticationManager *create(QQmlEngine *, QJSEngine *)
    {
        return handOverToQml(AuthenticationManager::instance());
    }
};

struct ForeignPresetManager
{
    Q_GADGET
    QML_FOREIGN(PresetManager)
    QML_NAMED_ELEMENT(PresetManager)
    QML_SINGLETON

public:
    static PresetManager *create(QQmlEngine *, QJSEngine *) { return handOverToQml(PresetManager::qmlInstance()); }
};

struct ForeignDicomManager
{
    Q_GADGET
    QML_FOREIGN(DicomManager)
    QML_NAMED_ELEMENT(DicomManager)
    QML_SINGLETON

public:
    static DicomManager *create(QQmlEngine *, QJSEngine *) { return handOverToQml(DicomManager::qmlInstance()); }
};

struct ForeignSettingsManager
{
    Q_GADGET
    QML_FOREIGN(SettingsManager)
    QML_NAMED_ELEMENT(SettingsManager)
    QML_SINGLETON

public:
    static SettingsManager *create(QQmlEngine *, QJSEngine *) { return handOverToQml(SettingsManager::instance()); }
};

struct ForeignProfilingManager
{
    Q_GADGET
    QML_FOREIGN(ProfilingManager)
    QML_NAMED_ELEMENT(ProfilingManager)
    QML_SINGLETON

public:
    static ProfilingManager *create(QQmlEngine *, QJSEngine *) { return handOverToQml(profilingManager()); }
};

struct ForeignStringsManager
{
    Q_GADGET
    QML_FOREIGN(StringsManager)
    QML_NAMED_ELEMENT(StringsManager)
    QML_SINGLETON

public:
    static StringsManager *create(QQmlEngine *, QJSEngine *) { return handOverToQml(stringsManager()); }
};

struct ForeignGrabberManager
{
    Q_GADGET
    QML_FOREIGN(GrabberManager)
    QML_NAMED_ELEMENT(GrabberManager)
    QML_SINGLETON

public:
    static GrabberManager *create(QQmlEngine *, QJSEngine *) { return handOverToQml(vdx::grabberManager()); }
};

// The solver client.
struct ForeignHalvexClient
{
    Q_GADGET
    QML_FOREIGN(HalvexClient)
    QML_NAMED_ELEMENT(Halvex)
    QML_SINGLETON

public:
    static HalvexClient *create(QQmlEngine *, QJSEngine *) { return handOverToQml(HalvexClient::qmlInstance()); }
};

struct ForeignArchiveLists
{
    Q_GADGET
    QML_FOREIGN(ArchiveLists)
    QML_NAMED_ELEMENT(ArchiveLists)
    QML_SINGLETON

public:
    static ArchiveLists *create(QQmlEngine *, QJSEngine *) { return handOverToQml(ArchiveLists::qmlInstance()); }
};

// The DICOM manager's lists, which the screens read through it.
struct ForeignDicomInstanceModel
{
    Q_GADGET
    QML_FOREIGN(DicomInstanceModel)
    QML_ANONYMOUS
};

struct ForeignDicomPatientModel
{
    Q_GADGET
    QML_FOREIGN(DicomPatientModel)
    QML_ANONYMOUS
};

// The lists' filters, which the screens read through ArchiveLists.
struct ForeignProtocolsQueryFilter
{
    Q_GADGET
    QML_FOREIGN(ProtocolsQueryFilter)
    QML_ANONYMOUS
};

struct ForeignDocumentsPreviewsQueryFilter
{
    Q_GADGET
    QML_FOREIGN(DocumentsPreviewsQueryFilter)
    QML_ANONYMOUS
};

struct ForeignStudyQueryFilter
{
    Q_GADGET
    QML_FOREIGN(StudyQueryFilter)
    QML_ANONYMOUS
};

struct ForeignDocumentQueryFilter
{
    Q_GADGET
    QML_FOREIGN(DocumentQueryFilter)
    QML_ANONYMOUS
};

struct ForeignPatientQueryFilter
{
    Q_GADGET
    QML_FOREIGN(PatientQueryFilter)
    QML_ANONYMOUS
};

struct ForeignTagsQueryFilter
{
    Q_GADGET
    QML_FOREIGN(TagsQueryFilter)
    QML_ANONYMOUS
};

struct ForeignFilesQueryFilter
{
    Q_GADGET
    QML_FOREIGN(FilesQueryFilter)
    QML_ANONYMOUS
};

struct ForeignLastImportQueryFilter
{
    Q_GADGET
    QML_FOREIGN(LastImportQueryFilter)
    QML_ANONYMOUS
};

} // namespace vdx::qmlservices
