// Archive round trips: keyed inserts in one transaction, the point look-up the
// entities use, the entity stream of a small object, and the writes the
// lists' searches follow: a new patient stored with a study and three
// documents, and a patient renamed, each in its own transaction, on an
// archive of 30 000 patients and 90 000 studies (VDX_BENCH_SMOKE=1: 300
// patients).

#include "model/vdxmodel.h"
#include "storage/database.h"
#include "storage/datadirs.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Measures database writes, a look-up by key and the streaming of an entity, on an archive that
// main() creates in a temporary folder and seedArchive() fills before any timing. The write
// benchmarks open a transaction inside each pass, so the commit is part of the time, and they
// share one database, so rows added by one are there for the next. Identifiers carry a different
// letter for seeded and for newly stored rows, which keeps them apart. The entity type below
// serves the stream benchmark alone and needs no database.
class BenchEntity : public VDXModel
{
public:
    quint32 getClassMagic() const override { return 0xBE7C0001; }
    quint32 getClassVersion() const override { return 1; }

protected:
    // The entity is streamed and not stored here, so its queries are empty and the bind and fill
    // hooks do nothing.
    const QString getInsertQuery() const override { return QString(); }
    const QString getUpdateQuery() const override { return QString(); }
    const QString getSelectQuery() const override { return QString(); }
    const QString getDeleteQuery() const override { return QString(); }
    void bindObjectValues(QSqlQuery &) const override {}
    void fillObjectValues(QSqlQuery &) override {}
};

void insertsInOneTransaction(benchmark::State &state)
{
    int serial = 0;
    for (auto _ : state) {
        // One transaction for a thousand rows: each pass pays for a single commit, and preparing
        // the statement is timed too.
        storage::TransactionGuard tx;
        QSqlQuery q(storage::db());
        q.prepare(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES (:u, :n, :v)"));
        for (int i = 0; i < 1000; ++i) {
            q.bindValue(QStringLiteral(":u"), QString::number(serial++));
            q.bindValue(QStringLiteral(":n"), QStringLiteral("name"));
            q.bindValue(QStringLiteral(":v"), QStringLiteral("1"));
            q.exec();
        }
        tx.commit();
    }
    // Counts rows and not passes, so the reported rate is inserts per second.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(insertsInOneTransaction)->Unit(benchmark::kMillisecond);

// A patient (identifier, first and last name) and a study of a patient
// (identifier, patient).
const char kPatientInsert[] = "INSERT INTO patients (id_vdx, first_name, last_name, sex, birthdate, creation_date, "
                              "modification_date) VALUES (?, ?, ?, 'F', '1960-02-03', '2024-01-01', '2024-01-01')";
// The fixed values refer to the '{seed}' plug-in, institute 1 and operator 1, which seedArchive()
// must have inserted first.
const char kStudyInsert[] =
    "INSERT INTO studies (id_vdx, plugin_uuid, study_type, patient_id, institute_id, creator_id, "
    "last_modifier_id, creation_date, modification_date) VALUES (?, '{seed}', 'CAR', ?, 1, 1, "
    "1, '2024-01-01', '2024-01-01')";

// Also bounds the ids that renamePatient() picks, so seeding and renaming must use the same
// number.
int seededPatients()
{
    return qEnvironmentVariableIsSet("VDX_BENCH_SMOKE") ? 300 : 30000;
}

// The operator, plug-in and institute the studies name, and the patients
// with three studies each.
bool seedArchive()
{
    // Each failing insert returns before commit() is reached, and main() then stops instead of
    // measuring a partly filled archive.
    storage::TransactionGuard tx;
    QSqlQuery q(storage::db());
    if (!q.exec(QStringLiteral("INSERT INTO plugins (uuid, name, version) VALUES ('{seed}', 'Seed', '1')"))
        || !q.exec(QStringLiteral("INSERT INTO institutes (id_vdx, name, creation_date, modification_date) VALUES "
                                  "('X1', 'Clinic', '2024-01-01', '2024-01-01')"))
        || !q.exec(QStringLiteral("INSERT INTO operators (id_vdx, username, first_name, last_name, permissions, "
                                  "creation_date, modification_date) VALUES ('O1', 'op', 'Anna', 'Berg', 15, "
                                  "'2024-01-01', '2024-01-01')")))
        return false;
    QSqlQuery p(storage::db());
    p.prepare(QString::fromLatin1(kPatientInsert));
    QSqlQuery s(storage::db());
    s.prepare(QString::fromLatin1(kStudyInsert));
    for (int i = 1; i <= seededPatients(); ++i) {
        // Padded to fifteen digits, so that all identifiers have the same length: patient 1 is
        // P000000000000001. Values are added in the order of the question marks, and the count
        // starts anew after each exec().
        p.addBindValue(QStringLiteral("P%1").arg(i, 15, 10, QLatin1Char('0')));
        p.addBindValue(QStringLiteral("Name%1").arg(i));
        // 30 000 patients share 997 family names, about thirty to a name; in the smoke run all 300
        // differ.
        p.addBindValue(QStringLiteral("Family%1").arg(i % 997));
        if (!p.exec())
            return false;
        // The studies take the id the database really assigned, read before this query inserts the
        // next patient.
        const int patient = p.lastInsertId().toInt();
        for (int k = 0; k < 3; ++k) {
            // i * 3 + k leaves no overlap: patient 1 gets 3, 4 and 5, patient 2 gets 6, 7 and 8.
            s.addBindValue(QStringLiteral("S%1").arg(i * 3 + k, 15, 10, QLatin1Char('0')));
            s.addBindValue(patient);
            if (!s.exec())
                return false;
        }
    }
    return tx.commit();
}

void storeNewPatientWithStudy(benchmark::State &state)
{
    // Static because the library may call the function several times while it settles on a number
    // of passes; the identifiers must go on counting and not start again.
    static int serial = 0;
    // The three statements are prepared once, outside the loop, so a pass measures binding,
    // execution and commit.
    QSqlQuery p(storage::db());
    p.prepare(QString::fromLatin1(kPatientInsert));
    QSqlQuery s(storage::db());
    s.prepare(QString::fromLatin1(kStudyInsert));
    QSqlQuery d(storage::db());
    d.prepare(QStringLiteral("INSERT INTO documents (id_vdx, study_id, document_type, creator_id, last_modifier_id, "
                             "creation_date, modification_date) VALUES (?, ?, 'IMT', 1, 1, '2024-01-01', "
                             "'2024-01-01')"));
    for (auto _ : state) {
        ++serial;
        storage::TransactionGuard tx;
        p.addBindValue(QStringLiteral("Q%1").arg(serial, 15, 10, QLatin1Char('0')));
        p.addBindValue(QStringLiteral("Marie-Louise %1").arg(serial));
        p.addBindValue(QStringLiteral("Lindqvist-Hoffmann %1").arg(serial));
        p.exec();
        s.addBindValue(QStringLiteral("T%1").arg(serial, 15, 10, QLatin1Char('0')));
        // Each level needs the id of the one above, so the order patient, study, documents is
        // fixed.
        s.addBindValue(p.lastInsertId());
        s.exec();
        const QVariant study = s.lastInsertId();
        for (int k = 0; k < 3; ++k) {
            d.addBindValue(QStringLiteral("D%1").arg(serial * 3 + k, 15, 10, QLatin1Char('0')));
            d.addBindValue(study);
            d.exec();
        }
        tx.commit();
    }
}
BENCHMARK(storeNewPatientWithStudy)->Unit(benchmark::kMillisecond);

void renamePatient(benchmark::State &state)
{
    // Keeps counting across repeated calls, so that a later call goes on to other patients and new
    // names.
    static int serial = 0;
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("UPDATE patients SET first_name = ?, last_name = ? WHERE id = ?"));
    for (auto _ : state) {
        ++serial;
        storage::TransactionGuard tx;
        q.addBindValue(QStringLiteral("Renamed%1").arg(serial));
        q.addBindValue(QStringLiteral("Otherfamily%1").arg(serial % 991));
        // 7919 is a prime that divides neither 30000 nor 300, so the steps visit every patient
        // once before one comes round again, scattered over the table: with 30 000 patients the
        // first passes take ids 7920, 15839 and 23758.
        q.addBindValue(1 + (serial * 7919) % seededPatients());
        q.exec();
        tx.commit();
    }
}
BENCHMARK(renamePatient)->Unit(benchmark::kMillisecond);

void pointLookup(benchmark::State &state)
{
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT id_vdx, name FROM tags WHERE id = :id"));
    for (auto _ : state) {
        // seedArchive() adds no tags, so the row with id -3 has to come with the archive itself.
        q.bindValue(QStringLiteral(":id"), -3);
        q.exec();
        benchmark::DoNotOptimize(q.next());
    }
}
BENCHMARK(pointLookup)->Unit(benchmark::kMicrosecond);

void entityStreamRoundTrip(benchmark::State &state)
{
    BenchEntity source;
    source.setObjectName(QStringLiteral("a document"));
    for (auto _ : state) {
        // A new buffer and a new target in each pass, so that every round writes from the start
        // and reads into an untouched entity.
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << source;
        BenchEntity copy;
        // The reader takes the finished bytes; the writer puts them straight into the array, so no
        // flush is needed in between.
        QDataStream in(bytes);
        in >> copy;
        benchmark::DoNotOptimize(copy.hasValidData());
    }
}
BENCHMARK(entityStreamRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the database is opened and removed when main() ends, by which time
    // closeDatabase() has let go of the files in it.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("VDX_ARCHIVE_PASSPHRASE", "benchmark pass phrase");
    storage::createDataDirs();
    // The order matters: the seeding runs only when the database has opened, and both are over
    // before the first benchmark starts.
    if (!storage::initDatabase() || !seedArchive())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    storage::closeDatabase();
    return 0;
}
