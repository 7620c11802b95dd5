#pragma once

#include "model/associationfilters.h"
#include "model/listfilters.h"
#include "model/previewfilters.h"
#include "model/vdxquerymodel.h"

#include <QObject>

// The archive's lists and filters that the screens of one program share, as
// one object the screens read as `ArchiveLists` (module VDXCommon): a filter
// that one screen narrows is the list another shows. Each list belongs to
// this object; a list whose base query failed is null.
class VDX_COMMON_EXPORT ArchiveLists : public QObject
{
    Q_OBJECT
    Q_PROPERTY(VDXQueryModel *userModel READ userModel CONSTANT)
    Q_PROPERTY(VDXQueryModel *patientsModel READ patientsModel CONSTANT)
    Q_PROPERTY(VDXQueryModel *instituteModel READ instituteModel CONSTANT)
    Q_PROPERTY(VDXQueryModel *protocolModel READ protocolModel CONSTANT)
    Q_PROPERTY(VDXQueryModel *tagModel READ tagModel CONSTANT)
    Q_PROPERTY(ProtocolsQueryFilter *protocolsFilter READ protocolsFilter CONSTANT)
    Q_PROPERTY(DocumentsPreviewsQueryFilter *docPreviewsFilter READ docPreviewsFilter CONSTANT)
    Q_PROPERTY(StudyQueryFilter *studyFilter READ studyFilter CONSTANT)
    Q_PROPERTY(DocumentQueryFilter *documentFilter READ documentFilter CONSTANT)
    Q_PROPERTY(DocumentQueryFilter *documentSingleStudyFilter READ documentSingleStudyFilter CONSTANT)
    Q_PROPERTY(PatientQueryFilter *patientFilter READ patientFilter CONSTANT)
    Q_PROPERTY(TagsQueryFilter *tagsFilter READ tagsFilter CONSTANT)
    Q_PROPERTY(FilesQueryFilter *filesFilter READ filesFilter CONSTANT)
    Q_PROPERTY(LastImportQueryFilter *lastImportFilter READ lastImportFilter CONSTANT)

public:
    // Runs each list's base query on the open archive.
    explicit ArchiveLists(QObject *parent = nullptr);

    // The object the screens read: the one VDXCommon::init made, or a test's
    // own, set before an engine first reads it. Not owned; null once that
    // object is gone.
    static void setQmlInstance(ArchiveLists *lists);
    static ArchiveLists *qmlInstance();

    VDXQueryModel *userModel() const { return m_userModel; }
    VDXQueryModel *patientsModel() const { return m_patientsModel; }
    VDXQueryModel *instituteModel() const { return m_instituteModel; }
    VDXQueryModel *protocolModel() const { return m_protocolModel; }
    VDXQueryModel *tagModel() const { return m_tagModel; }
    ProtocolsQueryFilter *protocolsFilter() const { return m_protocolsFilter; }
    DocumentsPreviewsQueryFilter *docPreviewsFilter() const { return m_docPreviewsFilter; }
    StudyQueryFilter *studyFilter() const { return m_studyFilter; }
    DocumentQueryFilter *documentFilter() const { return m_documentFilter; }
    DocumentQueryFilter *documentSingleStudyFilter() const { return m_documentSingleStudyFilter; }
    PatientQueryFilter *patientFilter() const { return m_patientFilter; }
    TagsQueryFilter *tagsFilter() const { return m_tagsFilter; }
    FilesQueryFilter *filesFilter() const { return m_filesFilter; }
    LastImportQueryFilter *lastImportFilter() const { return m_lastImportFilter; }

private:
    VDXQueryModel *m_userModel;
    VDXQueryModel *m_patientsModel;
    VDXQueryModel *m_instituteModel;
    ProtocolsQueryFilter *m_protocolsFilter;
    DocumentsPreviewsQueryFilter *m_docPreviewsFilter;
    StudyQueryFilter *m_studyFilter;
    DocumentQueryFilter *m_documentFilter;
    DocumentQueryFilter *m_documentSingleStudyFilter;
    PatientQueryFilter *m_patientFilter;
    TagsQueryFilter *m_tagsFilter;
    FilesQueryFilter *m_filesFilter;
    LastImportQueryFilter *m_lastImportFilter;
    VDXQueryModel *m_protocolModel;
    VDXQueryModel *m_tagModel;
};
