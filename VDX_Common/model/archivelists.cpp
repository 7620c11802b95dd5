#include "model/archivelists.h"

#include "model/institute.h"
#include "model/patient.h"
#include "model/protocol.h"
#include "model/tag.h"
#include "model/user.h"

#include <QPointer>

namespace {
QPointer<ArchiveLists> g_qmlLists;
} // namespace

// In the order the screens have always found them made: the entities' lists
// and the filters, then the protocol and tag lists.
ArchiveLists::ArchiveLists(QObject *parent)
    : QObject(parent), m_userModel(User::getDataModel(this)), m_patientsModel(Patient::getDataModel(this)),
      m_instituteModel(Institute::getDataModel(this)), m_protocolsFilter(new ProtocolsQueryFilter(this)),
      m_docPreviewsFilter(new DocumentsPreviewsQueryFilter(this)), m_studyFilter(new StudyQueryFilter(this)),
      m_documentFilter(new DocumentQueryFilter(this)), m_documentSingleStudyFilter(new DocumentQueryFilter(this)),
      m_patientFilter(new PatientQueryFilter(this)), m_tagsFilter(new TagsQueryFilter(this)),
      m_filesFilter(new FilesQueryFilter(this)), m_lastImportFilter(new LastImportQueryFilter(this)),
      m_protocolModel(Protocol::getDataModel(this)), m_tagModel(Tag::getDataModel(this))
{}

void ArchiveLists::setQmlInstance(ArchiveLists *lists)
{
    g_qmlLists = lists;
}

ArchiveLists *ArchiveLists::qmlInstance()
{
    return g_qmlLists;
}
