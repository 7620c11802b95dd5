// Archive round trips: keyed inserts in one transaction, the point look-up the
// entities use, and the entity stream of a small object.

#include "model/vdxmodel.h"
#include "storage/database.h"
#include "storage/datadirs.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class BenchEntity : public VDXModel
{
public:
    quint32 getClassMagic() const override { return 0xBE7C0001; }
    quint32 getClassVersion() const override { return 1; }

protected:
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
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(insertsInOneTransaction)->Unit(benchmark::kMillisecond);

void pointLookup(benchmark::State &state)
{
    QSqlQuery q(storage::db());
    q.prepare(QStringLiteral("SELECT id_vdx, name FROM tags WHERE id = :id"));
    for (auto _ : state) {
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
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << source;
        BenchEntity copy;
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
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("VDX_ARCHIVE_PASSPHRASE", "benchmark pass phrase");
    storage::createDataDirs();
    if (!storage::initDatabase())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    storage::closeDatabase();
    return 0;
}
