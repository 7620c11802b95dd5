/*
 * Checks saved records, imports, tag and protocol links, previews and file links against one
 * archive that stays open for the whole run. The fixture rows are inserted once, and their ids are
 * kept in members that the test slots read. Tests act through the model and filter classes, then
 * often confirm the result with direct SQL on the same archive. Rows written by one slot remain
 * for the later ones, so declaration order matters, and counts are compared as differences or
 * minimums where earlier slots may have added rows. The logged-in rights are shared state too,
 * reset before each slot.
 */
#include "../archivefixture/archivefixture.h"
#include "model/associationfilters.h"
#include "model/institute.h"
#include "model/patient.h"
#include "model/previewfilters.h"
#include "model/protocol.h"
#include "model/tag.h"
#include "model/vdxquerymodel.h"

#include <QBuffer>

// Record entities, the protocol and tag links, previews and file links.
class TestRecords : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<vdxtest::Archive> m_archive;
    using A = vdxtest::Archive;
    // Row ids of the fixture records, filled by initTestCase. They start at -1, the value that the
    // models also report for a record without a row.
    int m_op = -1, m_inst = -1, m_patient = -1, m_study = -1, m_doc = -1, m_file = -1;

    static const quint32 kRead = AuthenticationManager::CanReadArchives;
    static const quint32 kWrite = AuthenticationManager::CanWriteArchives;

private slots:
    void initTestCase()
    {
        m_archive = std::make_unique<vdxtest::Archive>();
        // A failure here makes Qt Test skip all the test slots, so none of them has to check the
        // archive again.
        QVERIFY(m_archive->ok);
        m_op = A::addOperator("recop", "Rec", "Op");
        m_inst = A::addInstitute("Known Clinic");
        A::addPlugin();
        m_patient = A::addPatient("PX1", "Anna", "Known");
        m_study = A::addStudy("S1", m_patient, m_op, m_inst);
        m_doc = A::addDocument("D1", m_study, m_op);
        // The file belongs to the study but is not yet linked to the document; fileLinks relies on
        // starting with no such link. The prefix 'clip' comes back there in the expected list
        // text.
        m_file = A::insert("INSERT INTO files (id_vdx, name_prefix, ext, study_id, creation_date, modification_date) "
                           "VALUES ('F1', 'clip', 'mp4', ?, '2024-01-01', '2024-01-01')",
                           {m_study});
    }
    void cleanupTestCase() { m_archive.reset(); }
    // Runs before each slot. Several tests end with only one right, and without this reset the
    // next slot would inherit it and fail.
    void init() { A::logReadWrite(); }

    void patientIdentifierAndRoundTrip()
    {
        Patient p;
        p.setProperty("first_name", "Eva");
        p.setProperty("last_name", "New");
        // The time of 13:00 is there on purpose: after the round trip only the calendar date is
        // compared.
        p.setProperty("birthdate", QDateTime(QDate(1980, 5, 6), QTime(13, 0)));
        // The spy is attached after the first assignment, so it sees only the second one. Setting
        // an equal value must not emit the change signal.
        QSignalSpy spy(&p, &Patient::firstNameChanged);
        p.setProperty("first_name", "Eva");
        QCOMPARE(spy.count(), 0);
        QVERIFY(p.save());
        // No id_vdx was set, so save() has to generate one: the letter P followed by exactly 15
        // digits.
        QVERIFY(QRegularExpression("^P\\d{15}$").match(p.property("id_vdx").toString()).hasMatch());
        Patient back;
        // Loading must announce the notes field once, even though its stored value comes back as a
        // null string.
        QSignalSpy filled(&back, &Patient::notesChanged);
        QVERIFY(back.load(p.id()));
        QCOMPARE(filled.count(), 1);
        QCOMPARE(back.getFirstName(), QStringLiteral("Eva"));
        QCOMPARE(back.getBirthDate(), QDate(1980, 5, 6));
        QVERIFY(back.property("notes").toString().isNull());
        // A record does not clash with its own stored identifier. The unsaved patient below does,
        // because PX1 already belongs to the fixture patient.
        QVERIFY(back.checkPatientId());
        Patient clash;
        clash.setProperty("id_vdx", "PX1");
        QVERIFY(!clash.checkPatientId());
        // logAs replaces the current rights instead of adding to them, so this leaves writing
        // without reading. The identifier check, the count and the load then all fail; the count
        // reports -1, which keeps "not allowed" apart from a true zero.
        A::logAs(kWrite);
        QVERIFY(!back.checkPatientId());
        QCOMPARE(back.countStudies(), -1);
        QVERIFY(!back.load(p.id()));
        A::logAs(kRead);
        QVERIFY(!back.save());
        QVERIFY(back.load(p.id()));
    }

    // The existing column says whether import() must reuse a row (count unchanged) or create one
    // (count plus one). Keys marked false must not be present in the archive before their row
    // runs.
    void importFindsOrCreates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("existing");
        QTest::newRow("patient known") << "patient"
                                       << "PX1" << true;
        QTest::newRow("patient new") << "patient"
                                     << "PX2" << false;
        QTest::newRow("institute known") << "institute"
                                         << "Known Clinic" << true;
        // Differs from the fixture name only in letter case. Matching is exact, so a second
        // institute is created.
        QTest::newRow("institute other spelling") << "institute"
                                                  << "known clinic" << false;
        QTest::newRow("protocol new") << "protocol"
                                      << "Carotid IMT" << false;
        QTest::newRow("tag known system") << "tag"
                                          << "Anterior Left" << true;
        QTest::newRow("tag new") << "tag"
                                 << "mine" << false;
    }

    void importFindsOrCreates()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(bool, existing);
        std::unique_ptr<VDXModel> model;
        // import() is called through the concrete type, captured in a lambda, while the shared
        // checks use the base pointer. The lambda holds a raw pointer that model owns, so it may
        // run only while model is alive.
        std::function<bool()> runImport;
        QString table;
        if (kind == "patient") {
            auto *p = new Patient;
            p->setProperty("id_vdx", key);
            p->setProperty("last_name", "Imported");
            runImport = [p] { return p->import(); };
            model.reset(p);
            table = "patients";
        } else if (kind == "institute") {
            auto *i = new Institute;
            i->setProperty("name", key);
            runImport = [i] { return i->import(); };
            model.reset(i);
            table = "institutes";
        } else if (kind == "protocol") {
            auto *p = new Protocol;
            p->setProperty("name", key);
            runImport = [p] { return p->import(); };
            model.reset(p);
            table = "protocols";
        } else {
            auto *t = new Tag;
            t->setProperty("name", key);
            runImport = [t] { return t->import(); };
            model.reset(t);
            table = "tags";
        }
        const int before = A::scalar("SELECT COUNT(*) FROM " + table).toInt();
        QVERIFY(runImport());
        // The system tag "Anterior Left" is row -1: found, not missing.
        if (kind == "tag" && existing)
            QCOMPARE(model->id(), -1);
        else
            QVERIFY(model->id() != -1);
        QCOMPARE(A::scalar("SELECT COUNT(*) FROM " + table).toInt(), before + (existing ? 0 : 1));
        // Importing a known patient must leave the stored data alone: the object carries
        // "Imported", yet the row keeps "Known".
        if (kind == "patient" && existing)
            QCOMPARE(A::scalar("SELECT last_name FROM patients WHERE id_vdx = 'PX1'").toString(),
                     QStringLiteral("Known"));
        if (kind == "patient" && !existing)
            QCOMPARE(model->property("id_vdx").toString(), QStringLiteral("PX2"));
    }

    void importWithoutWriteRight()
    {
        A::logAs(kRead);
        Patient p;
        p.setProperty("id_vdx", "PX9");
        QVERIFY(!p.import());
        QCOMPARE(p.id(), -1);
    }

    void countsAndSearches()
    {
        Institute inst;
        QVERIFY(inst.load(m_inst));
        QCOMPARE(inst.countStudies(), 1);
        QCOMPARE(Institute::searchByName("Known Clinic"), m_inst);
        // The quote must be treated as part of the name. If the text were pasted into the SQL, the
        // condition would hold for every row and an id would come back instead of -1.
        QCOMPARE(Institute::searchByName("' OR 1=1 --"), -1);
        Protocol proto;
        proto.setProperty("name", "Unused");
        QVERIFY(proto.save());
        QCOMPARE(proto.countStudies(), 0);
        QCOMPARE(Protocol::search(&proto), proto.id());
        QVERIFY(proto.property("id_vdx").toString().startsWith('X'));
        Patient known;
        QVERIFY(known.load(m_patient));
        QCOMPARE(known.countStudies(), 1);
        // Both objects were loaded while reading was allowed. The count still returns -1, so the
        // right is checked at each call and not only on load.
        A::logAs(kWrite);
        QCOMPARE(inst.countStudies(), -1);
        QCOMPARE(proto.countStudies(), -1);
    }

    void systemTags()
    {
        Tag system;
        QVERIFY(system.load(-3));
        QVERIFY(system.isSystem());
        QCOMPARE(system.property("name").toString(), QStringLiteral("Posterior Left"));
        Tag own;
        // This row is left in the archive on purpose: tagLinks looks it up by name, so that slot
        // depends on this one having run first.
        own.setProperty("name", "Follow-up");
        QVERIFY(own.save());
        Tag back;
        QVERIFY(back.load(own.id()));
        QVERIFY(!back.isSystem());
        QCOMPARE(back.countDocuments(), 0);
    }

    void writesNeedTheWriteRight()
    {
        A::logAs(kRead);
        Institute inst;
        QVERIFY(inst.load(m_inst));
        inst.setProperty("name", "Renamed");
        QVERIFY(!inst.save());
        QVERIFY(!inst.saveImage(QUrl()));
        QVERIFY(!inst.remove());
        Tag t;
        t.setProperty("name", "x");
        QVERIFY(!t.save());
        // The new name lives only in the object. The row is read directly to show that the refused
        // save and remove changed nothing.
        QCOMPARE(A::scalar(QString("SELECT name FROM institutes WHERE id = %1").arg(m_inst)).toString(),
                 QStringLiteral("Known Clinic"));
    }

    void removeMissingRowAndStaleUpdate()
    {
        Protocol p;
        p.setProperty("name", "Doomed");
        QVERIFY(p.save());
        const int id = p.id();
        // Deletes the row behind the object's back, so p still holds an id that no longer exists.
        // save() must report failure and must not insert the record again.
        QVERIFY(A::exec(QString("DELETE FROM protocols WHERE id = %1").arg(id)));
        QVERIFY(!p.save());
        QCOMPARE(A::scalar("SELECT COUNT(*) FROM protocols WHERE name = 'Doomed'").toInt(), 0);
    }

    void olderPatientRecord()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setVersion(QDataStream::Qt_6_0);
        // Builds a version 1 record by hand. The order of the values is the format: magic,
        // version, five leading values ending with the identifier, then sixteen patient fields.
        out << quint32(0xDE5C57FF) << quint32(1) << QVariant(QString()) << QVariant(7)
            << QVariant(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC))
            << QVariant(QDateTime(QDate(2020, 1, 2), QTime(0, 0), Qt::UTC)) << QVariant(QStringLiteral("OLD-ID"));
        // Each field carries its own index so a shift shows up at once: v0 must land in the first
        // name, index 4 in the birth date and v15 in the notes.
        for (int i = 0; i < 16; ++i)
            out << (i == 4 ? QVariant(QDateTime(QDate(1970, 2, 3), QTime(0, 0)))
                           : QVariant(QStringLiteral("v%1").arg(i)));
        buffer.close();
        // Reopening puts the buffer back at position 0, so the reader meets the magic number
        // first. Both streams need the same QDataStream version, or the variants could decode
        // differently.
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        in.setVersion(QDataStream::Qt_6_0);
        Patient p;
        quint32 magic = 0, version = 0;
        QVERIFY(VDXModel::importObject(in, &p, magic, version));
        QCOMPARE(p.property("id_vdx").toString(), QStringLiteral("OLD-ID"));
        QCOMPARE(p.getFirstName(), QStringLiteral("v0"));
        QCOMPARE(p.getBirthDate(), QDate(1970, 2, 3));
        QCOMPARE(p.property("notes").toString(), QStringLiteral("v15"));
    }

    void protocolLinks()
    {
        ProtocolsQueryFilter filter;
        Protocol p;
        p.setProperty("name", "Linked");
        p.setProperty("description", "with 100% care");
        QVERIFY(p.save());
        const QString pid = QString::number(p.id()), sid = QString::number(m_study);
        QVERIFY(filter.associateProtocolToStudy(pid, sid));
        // A second identical link is refused, and the count stays at 1.
        QVERIFY(!filter.associateProtocolToStudy(pid, sid));
        QCOMPARE(filter.countProtocolsForStudy(sid), 1);
        const QVariantList list = filter.getAssociatedProtocols(sid).toList();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().toMap().value("id").metaType().id(), QMetaType::QString);
        QCOMPARE(list.first().toMap().value("id").toString(), pid);
        // The pattern can match only through the description, as the name "Linked" does not
        // contain it.
        filter.setConditions({QVariantMap{{"data_type", "custom"}, {"pattern", "100%"}}});
        QCOMPARE(filter.count(), 1);
        // The study comes first here, while associateProtocolToStudy takes the protocol first.
        // Both are strings, so the compiler will not notice a swap.
        filter.removeStudyProtocolAssociation(sid, pid);
        QCOMPARE(filter.countProtocolsForStudy(sid), 0);
        QVERIFY(filter.getProtocols().toList().size() >= 1);
    }

    void tagLinks()
    {
        TagsQueryFilter filter;
        const QString did = QString::number(m_doc);
        QVERIFY(filter.associateTagToDocument("-2", did));
        const int own = A::scalar("SELECT id FROM tags WHERE name = 'Follow-up'").toInt();
        QVERIFY(filter.associateTagToDocument(QString::number(own), did));
        QCOMPARE(filter.countTagsForDocument(did), 2);
        QVariantList tags = filter.getAssociatedTags(did).toList();
        QCOMPARE(tags.size(), 2);
        for (const QVariant &t : tags) {
            const QVariantMap m = t.toMap();
            // Tag ids arrive as integers, unlike the protocol ids above, which are strings. The
            // sign carries meaning: system tags have negative ids, so here -2 is flagged as system
            // and the saved tag is not.
            QCOMPARE(m.value("id").metaType().id(), QMetaType::Int);
            QCOMPARE(m.value("system").toBool(), m.value("id").toInt() < 0);
        }
        // Tag -5 was never linked to this document, so removing it must leave both existing links
        // in place.
        filter.removeDocumentTagAssociation(did, "-5");
        QCOMPARE(filter.countTagsForDocument(did), 2);
        filter.removeAssociatedTags(did);
        QCOMPARE(filter.countTagsForDocument(did), 0);
        QCOMPARE(filter.countTagsForDocument("999"), 0);
        QCOMPARE(filter.getDocumentTypeTags("IMT").toList().size(), 6);
        QVERIFY(filter.getDocumentTypeTags("Unknown").toList().isEmpty());
        A::logAs(kRead);
        QVERIFY(!filter.associateTagToDocument("-1", did));
        QCOMPARE(filter.countTagsForDocument(did), 0);
    }

    void previews()
    {
        QCOMPARE(DocumentsPreviewsQueryFilter().getPreview(m_doc), QString());
        QVERIFY(DocumentsPreviewsQueryFilter::addPreview(m_doc, "<b>one</b>"));
        // Adding does not overwrite: a document that already has a preview needs updatePreview.
        QVERIFY(!DocumentsPreviewsQueryFilter::addPreview(m_doc, "<b>two</b>"));
        QVERIFY(DocumentsPreviewsQueryFilter::updatePreview(m_doc, "<b>two</b>"));
        QCOMPARE(DocumentsPreviewsQueryFilter().getPreview(m_doc), QStringLiteral("<b>two</b>"));
        // A preview that replaced nothing is not reported as stored.
        QVERIFY(!DocumentsPreviewsQueryFilter::updatePreview(999, "x"));
        // Still one row, so the failed update for document 999 did not insert anything.
        QCOMPARE(A::scalar("SELECT COUNT(*) FROM documents_previews").toInt(), 1);
        QVERIFY(DocumentsPreviewsQueryFilter::removePreview(m_doc));
        QCOMPARE(DocumentsPreviewsQueryFilter().getPreview(m_doc), QString());
    }

    void fileLinks()
    {
        FilesQueryFilter filter;
        QCOMPARE(filter.countFilesForDocument(m_doc), 0);
        QVERIFY(FilesQueryFilter::createDocumentFileAssociation(m_doc, m_file));
        QVERIFY(!FilesQueryFilter::createDocumentFileAssociation(m_doc, m_file));
        QCOMPARE(filter.countFilesForDocument(m_doc), 1);
        // Entries are built as row id, hyphen, name; a file with id 1 would read "1-clip".
        QCOMPARE(filter.getAssociatedFiles(m_doc).toStringList(), QStringList{QString::number(m_file) + "-clip"});
        QCOMPARE(filter.getAssociatedDocuments(m_file).toStringList(), QStringList{QString::number(m_doc) + "-D1"});
        filter.removeDocumentFileAssociation(m_doc, m_file);
        QCOMPARE(filter.countFilesForDocument(m_doc), 0);
    }

    void listModels()
    {
        std::unique_ptr<VDXQueryModel> patients(Patient::getDataModel(nullptr));
        std::unique_ptr<VDXQueryModel> tags(Tag::getDataModel(nullptr));
        QVERIFY(patients && tags);
        QVERIFY(patients->roleNames().values().contains("fiscal_code"));
        tags->refresh();
        // Only a lower bound, because earlier slots add their own tags to the same table.
        QVERIFY(tags->count() >= 6);
    }
};

// Runs without a GUI application object. The moc file is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
