// Result tables of documents and studies: the cell rule, the bytes of the
// results, data and merged exports, the report's field map, the study's
// per-document files, the merges and the studies log.

#include "../storage/testsupport.h"
#include "../studies/studiesfixture.h"

#include "model/csvtext.h"
#include "model/patient.h"
#include "reports/pictureprovider.h"
#include "services/settingsmanager.h"

#include <QBuffer>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using vdxtest::Archive;
using vdxtest::StudyWorld;

namespace {

// A document with pieces of its own: a number and its note, as a plug-in's
// document writes them.
class NotedDocument : public AlphaDocument
{
    Q_OBJECT
public:
    using AlphaDocument::AlphaDocument;
    QString exportGetHeaderDocument(char sep) override
    {
        return vdx::csvCells({QStringLiteral("Value"), QStringLiteral("Note")}, QLatin1Char(sep)) + QLatin1Char('\n');
    }
    QString exportGetResultsDocument(char sep) override
    {
        return vdx::csvCells({QStringLiteral("-1.5"), notes()}, QLatin1Char(sep)) + QLatin1Char('\n');
    }
};

// Keeps what the report code hands to the document class.
class ReportProbe : public AlphaDocument
{
    Q_OBJECT
public:
    using AlphaDocument::AlphaDocument;
    bool fillReport(QMap<QString, QVariant> &fields, const QDir &folder) override
    {
        seen = fields;
        logo = QImage(folder.filePath(QStringLiteral("institute_logo.png")));
        folderPath = folder.absolutePath();
        return true;
    }
    QMap<QString, QVariant> seen;
    QImage logo;
    QString folderPath;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Splits RFC 4180 text into records of cells (quoted cells may hold the
// separator and line breaks).
QList<QStringList> parseTable(const QString &text, QChar sep)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == sep) {
            row << cell;
            cell.clear();
        } else if (c == QLatin1Char('\n')) {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    row << cell;
    rows << row;
    return rows;
}

const QStringList kLabels{"Document ID",       "Document Type",      "Document Date",      "Document Time",
                          "Document Tags",     "Patient ID",         "Patient First Name", "Patient Middle Name",
                          "Patient Last Name", "Patient Birth Date", "Patient Sex",        "Study ID",
                          "Study Type",        "Study Date",         "Study Time",         "Study Protocols"};

QString local(const QDateTime &utc, const char *format)
{
    return utc.toLocalTime().toString(QLatin1String(format));
}

// The world of one test: a stored patient and a study of the test plug-in.
struct ExportWorld
{
    ExportWorld(const QString &first = QStringLiteral("Ann"), const QString &sex = QStringLiteral("F"),
                const QDate &birth = QDate(1970, 5, 4))
    {
        patient = Archive::addPatient(QStringLiteral("P7"), first, QStringLiteral("Lee"), birth);
        Archive::exec(QStringLiteral("UPDATE patients SET sex = ? WHERE id = ?"), {sex, patient});
        study = world.newStudy();
        study->setPatientId(patient);
    }
    ~ExportWorld() { delete study; }
    template<typename T = AlphaDocument>
    T *addDocument(const QString &note = QString())
    {
        auto *d = new T();
        d->setNotes(note);
        d->setCreatorId(world.op);
        study->addDocument(d);
        return d->save() ? d : nullptr;
    }
    StudyWorld world;
    int patient = -1;
    StudyEntity *study = nullptr;
};

QString expectedValues(StudyDocument *d, StudyEntity *s, QChar sep)
{
    const QStringList values{d->getIdDate(),
                             QStringLiteral("Alpha analysis"),
                             local(d->creation_date(), "MM/dd/yyyy"),
                             local(d->creation_date(), "hh:mm:ss"),
                             QString(),
                             QStringLiteral("P7"),
                             QStringLiteral("Ann"),
                             QString(),
                             QStringLiteral("Lee"),
                             QStringLiteral("05/04/1970"),
                             QStringLiteral("F"),
                             s->getIdDate(),
                             QStringLiteral("Test"),
                             local(s->creation_date(), "MM/dd/yyyy"),
                             local(s->creation_date(), "hh:mm:ss"),
                             QString()};
    return values.join(sep) + sep;
}

void checkFooter(const QString &footer)
{
    const QString head = QStringLiteral("\n\n\nVendrix ") + SettingsManager::softwareVersion()
                         + QStringLiteral(" - UDI: ") + settingsManager()->getSerialNumber()
                         + QStringLiteral("\nExported on ");
    QVERIFY2(footer.startsWith(head), qPrintable(footer));
    static const QRegularExpression stamp(
        QStringLiteral("^[A-Z][a-z]+day, [A-Z][a-z]+ \\d{1,2}, \\d{4} \\d{1,2}:\\d\\d:\\d\\d (AM|PM)$"));
    QVERIFY2(stamp.match(footer.mid(head.size())).hasMatch(), qPrintable(footer.mid(head.size())));
}

} // namespace

class TestExports : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void cellRule_data();
    void cellRule();
    void resultsAndDataBytes_data();
    void resultsAndDataBytes();
    void notesAndFormulasKeepColumns();
    void mergedExportAndRows();
    void refusedExports();
    void reportFieldMap_data();
    void reportFieldMap();
    void studyResultFiles_data();
    void studyResultFiles();
    void unloadableDocumentIsReported();
    void merges();
    void studiesLog();
};

void TestExports::cellRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("cell");
    QTest::newRow("plain") << "Carotid left"
                           << ","
                           << "Carotid left";
    QTest::newRow("empty") << ""
                           << ","
                           << "";
    QTest::newRow("separator") << "a,b"
                               << ","
                               << "\"a,b\"";
    QTest::newRow("other separator kept") << "a;b"
                                          << ","
                                          << "a;b";
    QTest::newRow("semicolon separator") << "a;b"
                                         << ";"
                                         << "\"a;b\"";
    QTest::newRow("tab separator") << "a\tb"
                                   << "\t"
                                   << "\"a\tb\"";
    QTest::newRow("quote") << "say \"hi\""
                           << ","
                           << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "one\ntwo"
                               << ","
                               << "\"one\ntwo\"";
    QTest::newRow("carriage return") << "one\rtwo"
                                     << ","
                                     << "\"one\rtwo\"";
    QTest::newRow("formula =") << "=1+1"
                               << ","
                               << "'=1+1";
    QTest::newRow("formula @") << "@SUM(A1:A9)"
                               << ","
                               << "'@SUM(A1:A9)";
    QTest::newRow("formula +") << "+cmd|' /C calc'!A0"
                               << ","
                               << "'+cmd|' /C calc'!A0";
    QTest::newRow("formula -") << "-2+3+cmd|x"
                               << ","
                               << "'-2+3+cmd|x";
    QTest::newRow("formula quoted") << "=a,b"
                                    << ","
                                    << "\"'=a,b\"";
    QTest::newRow("negative number") << "-1.5"
                                     << ","
                                     << "-1.5";
    QTest::newRow("exponent") << "+2e-3"
                              << ","
                              << "+2e-3";
    QTest::newRow("decimal comma") << "-1,5"
                                   << ";"
                                   << "-1,5";
    QTest::newRow("missing value") << "-.--"
                                   << ","
                                   << "-.--";
    QTest::newRow("missing value 2") << "--.--"
                                     << ","
                                     << "--.--";
    QTest::newRow("dash") << "-"
                          << ","
                          << "-";
}

void TestExports::cellRule()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(QString, cell);
    QCOMPARE(vdx::csvField(text, sep.at(0)), cell);
}

void TestExports::resultsAndDataBytes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("tsv");
    QTest::addColumn<bool>("data");
    QTest::addColumn<QString>("sep");
    QTest::newRow("results csv, decimal point") << QLocale::c() << false << false << ",";
    QTest::newRow("results csv, decimal comma") << QLocale(QLocale::German) << false << false << ";";
    QTest::newRow("results tsv, decimal comma") << QLocale(QLocale::German) << true << false << "\t";
    QTest::newRow("data csv") << QLocale::c() << false << true << ",";
    QTest::newRow("data tsv") << QLocale::c() << true << true << "\t";
}

void TestExports::resultsAndDataBytes()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, tsv);
    QFETCH(bool, data);
    QFETCH(QString, sep);
    QLocale::setDefault(locale);
    ExportWorld w;
    AlphaDocument *d = w.addDocument();
    QVERIFY(d);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("table"));
    const QUrl url = QUrl::fromLocalFile(path);
    QVERIFY(data ? (tsv ? d->exportDataTsv(url) : d->exportDataCsv(url))
                 : (tsv ? d->exportResultsTsv(url) : d->exportResultsCsv(url)));
    const QString text = QString::fromUtf8(readAll(path));
    // The base's pieces are a line feed each; data adds three line feeds
    // and the base's (empty) time series.
    const QString body = kLabels.join(sep) + sep + QLatin1Char('\n') + expectedValues(d, w.study, sep.at(0))
                         + QLatin1Char('\n') + (data ? QStringLiteral("\n\n\n\n") : QString());
    QCOMPARE(text.left(body.size()), body);
    checkFooter(text.mid(body.size()));
    QVERIFY(!readAll(path).startsWith("\xEF\xBB\xBF"));
}

void TestExports::notesAndFormulasKeepColumns()
{
    QLocale::setDefault(QLocale(QLocale::German));
    ExportWorld w(QStringLiteral("=1+1"));
    auto *d = w.addDocument<NotedDocument>(QStringLiteral("left; then\nright \"CCA\""));
    QVERIFY(d);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("noted.csv"));
    QVERIFY(d->exportResultsCsv(QUrl::fromLocalFile(path)));
    const QString text = QString::fromUtf8(readAll(path));
    QVERIFY(text.contains(QStringLiteral(";'=1+1;")));
    QVERIFY(text.contains(QStringLiteral(";-1.5;\"left; then\nright \"\"CCA\"\"\";\n")));
    const QList<QStringList> rows = parseTable(text, QLatin1Char(';'));
    // Header and values line have the same cells; the note comes back whole.
    QCOMPARE(rows.at(0).size(), 19);
    QCOMPARE(rows.at(1).size(), 19);
    QCOMPARE(rows.at(1).at(6), QStringLiteral("'=1+1"));
    QCOMPARE(rows.at(1).at(17), QStringLiteral("left; then\nright \"CCA\""));
}

void TestExports::mergedExportAndRows()
{
    ExportWorld w;
    AlphaDocument *a = w.addDocument();
    AlphaDocument *b = w.addDocument();
    QVERIFY(a && b);
    const QString rowA = a->exportGetMergeResultsCsv();
    QCOMPARE(rowA, expectedValues(a, w.study, QLatin1Char(',')) + QLatin1Char('\n'));
    QCOMPARE(b->exportGetMergeResultsTsv(), expectedValues(b, w.study, QLatin1Char('\t')) + QLatin1Char('\n'));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("merged.csv"));
    const QString rows = rowA + b->exportGetMergeResultsCsv();
    QVERIFY(a->exportMergeResultsCsv(QUrl::fromLocalFile(path), rows));
    const QString text = QString::fromUtf8(readAll(path));
    const QString body = kLabels.join(QLatin1Char(',')) + QStringLiteral(",\n") + rows;
    QCOMPARE(text.left(body.size()), body);
    checkFooter(text.mid(body.size()));

    // A document without study gives no row that would shift the columns.
    AlphaDocument loose;
    QCOMPARE(loose.exportGetMergeResultsCsv(), QString());
}

void TestExports::refusedExports()
{
    ExportWorld w;
    AlphaDocument *d = w.addDocument();
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("x.csv"));
    QVERIFY(!d->exportResultsCsv(QUrl(QStringLiteral("http://example.org/x.csv"))));
    // Without study or patient there is nothing to export.
    AlphaDocument loose;
    QVERIFY(!loose.exportResultsCsv(QUrl::fromLocalFile(path)));
    QVERIFY(!loose.exportDataTsv(QUrl::fromLocalFile(path)));
    StudyEntity *orphan = w.world.newStudy();
    auto *o = new AlphaDocument();
    orphan->addDocument(o);
    QVERIFY(!o->exportResultsCsv(QUrl::fromLocalFile(path)));
    delete orphan;
    QVERIFY(!QFile::exists(path));
    // An unwritable place answers false.
    QVERIFY(!d->exportResultsCsv(QUrl::fromLocalFile(out.filePath(QStringLiteral("no/such/folder.csv")))));
}

void TestExports::reportFieldMap_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<bool>("withInstitute");
    QTest::addColumn<QString>("serial");
    QTest::newRow("no names, no birth date, lower-case sex, no institute, no serial number")
        << ""
        << "m" << QDate() << false << "";
    QTest::newRow("complete") << "Ann"
                              << "M" << QDate(1970, 5, 4) << true << "VX-0042";
}

void TestExports::reportFieldMap()
{
    QFETCH(QString, first);
    QFETCH(QString, sex);
    QFETCH(QDate, birth);
    QFETCH(bool, withInstitute);
    QFETCH(QString, serial);
    ExportWorld w(first, sex, birth);
    const QString serialBefore = settingsManager()->getSerialNumber();
    settingsManager()->setSerialNumber(serial);
    const auto restoreSerial = qScopeGuard([&] { settingsManager()->setSerialNumber(serialBefore); });
    if (first.isEmpty())
        Archive::exec(QStringLiteral("UPDATE patients SET last_name = '' WHERE id = ?"), {w.patient});
    if (withInstitute) {
        QImage square(64, 64, QImage::Format_ARGB32);
        square.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        square.save(&buffer, "PNG");
        const int inst = Archive::addInstitute(QStringLiteral("Vascular Lab"));
        Archive::exec(QStringLiteral("UPDATE institutes SET picture = ?, address_city = 'Pisa' WHERE id = ?"),
                      {png, inst});
        w.study->setInstituteId(inst);
    }
    auto *d = w.addDocument<ReportProbe>();
    QVERIFY(d);
    QSignalSpy done(d, &StudyDocument::exportReportComplete);
    QTemporaryDir out;
    // The probe has no template: the generator reports failure later.
    QVERIFY(d->exportReport(QUrl::fromLocalFile(out.filePath(QStringLiteral("r.pdf")))));
    QVERIFY(done.wait(10000));
    QCOMPARE(done.at(0).at(0).toBool(), false);
    const QMap<QString, QVariant> &m = d->seen;
    QCOMPARE(m.value(QStringLiteral("patient_first_name")).toString(), first.isEmpty() ? QStringLiteral("---") : first);
    QCOMPARE(m.value(QStringLiteral("patient_last_name")).toString(),
             first.isEmpty() ? QString() : QStringLiteral("Lee"));
    QCOMPARE(m.value(QStringLiteral("patient_sex")).toString(),
             sex == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("-"));
    QCOMPARE(m.value(QStringLiteral("patient_birthdate")).toString(),
             birth.isValid() ? QStringLiteral("05/04/1970") : QStringLiteral("--"));
    QCOMPARE(m.value(QStringLiteral("patient_age")).toString(),
             birth.isValid() ? QString::number(w.study->patientAgeAtStudyTime()) : QStringLiteral("---"));
    QCOMPARE(m.value(QStringLiteral("patient_id_vdx")).toString(), QStringLiteral("P7"));
    QCOMPARE(m.value(QStringLiteral("document_type")).toString(), QStringLiteral("Alpha analysis"));
    QCOMPARE(m.value(QStringLiteral("creator_first_name")).toString(), QStringLiteral("Tess"));
    QCOMPARE(m.value(QStringLiteral("last_modifier_last_name")).toString(), QStringLiteral("Ter"));
    // The report names the device by its serial number, or leaves the label
    // out with a number the installation lacks; never "UDI: " and nothing.
    const QString footer = m.value(QStringLiteral("report_footer")).toString();
    const QString identity = QStringLiteral("\n\n\nVendrix ") + SettingsManager::softwareVersion()
                             + (serial.isEmpty() ? QString() : QStringLiteral(" - UDI: ") + serial)
                             + QStringLiteral("\nExported on ");
    QVERIFY2(footer.startsWith(identity), qPrintable(footer));
    QCOMPARE(m.contains(QStringLiteral("institute_name")), withInstitute);
    if (withInstitute)
        QCOMPARE(m.value(QStringLiteral("institute_city")).toString(), QStringLiteral("Pisa"));
    // The logo is the institute's picture or the default, scaled into 512 x 512.
    QCOMPARE(d->logo.size(), QSize(512, 512));
    const QImage expected =
        withInstitute ? QImage()
                      : PictureProvider::scaled(QImage(QStringLiteral(":/VDX_Common/images/default_institute.png")),
                                                QSize(512, 512));
    if (withInstitute)
        QCOMPARE(d->logo.pixelColor(256, 256), QColor(Qt::red));
    else
        QCOMPARE(d->logo.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    // Nothing of the failed report stays behind.
    QVERIFY(!QFileInfo::exists(d->folderPath));
}

void TestExports::studyResultFiles_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("CSV") << "CSV"
                         << "_results.csv";
    QTest::newRow("TSV") << "TSV"
                         << "_results.tsv";
    QTest::newRow("CSVinstant") << "CSVinstant"
                                << "_data.csv";
    QTest::newRow("TSVinstant") << "TSVinstant"
                                << "_data.tsv";
    QTest::newRow("unknown") << "csv"
                             << "";
}

void TestExports::studyResultFiles()
{
    QFETCH(QString, type);
    QFETCH(QString, suffix);
    ExportWorld w;
    AlphaDocument *a = w.addDocument();
    AlphaDocument *b = w.addDocument();
    QVERIFY(a && b);
    QTemporaryDir out;
    // Folder names with characters that mean something in a URL.
    const QDir folder(out.filePath(QStringLiteral("run #1 100%")));
    QVERIFY(QDir().mkpath(folder.path()));
    vdxtest::MessageCapture log;
    QSignalSpy done(&w.world.plugin, &VDXPluginInterface::studyDocsExportComplete);
    QVERIFY(w.world.plugin.exportDocsStudy(QUrl::fromLocalFile(folder.filePath(w.study->getIdDate())), w.study, type));
    QVERIFY(done.wait(10000));
    const QString result = done.at(0).at(0).toString();
    if (suffix.isEmpty()) {
        QCOMPARE(result, QStringLiteral("Doc ID: %1\nDoc ID: %2\n").arg(a->getIdDate(), b->getIdDate()));
        QVERIFY(folder.isEmpty());
        QCOMPARE(log.count(QStringLiteral("Unknown export type")), 2);
        return;
    }
    QCOMPARE(result, QString());
    for (AlphaDocument *d : {a, b}) {
        const QString name = w.study->getIdDate() + QLatin1Char('_') + d->getIdDate() + suffix;
        const QString text = QString::fromUtf8(readAll(folder.filePath(name)));
        const QChar sep = type.startsWith(QLatin1String("TSV")) ? QLatin1Char('\t') : QLatin1Char(',');
        QVERIFY2(text.contains(expectedValues(d, w.study, sep)), qPrintable(name));
        QCOMPARE(text.contains(QStringLiteral("\n\n\n\n\n\n\nVendrix")), type.endsWith(QLatin1String("instant")));
    }
    QCOMPARE(folder.entryList(QDir::Files).size(), 2);
}

void TestExports::unloadableDocumentIsReported()
{
    ExportWorld w;
    AlphaDocument *a = w.addDocument();
    AlphaDocument *b = w.addDocument();
    QVERIFY(QFile::remove(b->documentFilePath()));
    QTemporaryDir out;
    QSignalSpy done(&w.world.plugin, &VDXPluginInterface::studyDocsExportComplete);
    QVERIFY(w.world.plugin.exportDocsStudy(QUrl::fromLocalFile(out.filePath(QStringLiteral("S"))), w.study,
                                           QStringLiteral("CSV")));
    QVERIFY(done.wait(10000));
    QCOMPARE(done.at(0).at(0).toString(), QStringLiteral("Doc ID: %1\n").arg(b->getIdDate()));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("S_") + a->getIdDate() + QStringLiteral("_results.csv")});
}

void TestExports::merges()
{
    ExportWorld w;
    AlphaDocument *a = w.addDocument();
    AlphaDocument *b = w.addDocument();
    TestPlugin &plugin = w.world.plugin;
    QSignalSpy study(&plugin, &VDXPluginInterface::studyDocsMergeComplete);
    QSignalSpy one(&plugin, &VDXPluginInterface::documentMergeComplete);
    QVERIFY(plugin.mergeDocsStudyResults(w.study, QStringLiteral("CSV")));
    QVERIFY(study.wait(10000));
    QCOMPARE(study.at(0).at(0).toString(), a->exportGetMergeResultsCsv() + b->exportGetMergeResultsCsv());
    QVERIFY(plugin.mergeDocumentResults(b, QStringLiteral("TSV")));
    QVERIFY(one.wait(10000));
    QCOMPARE(one.at(0).at(0).toString(), b->exportGetMergeResultsTsv());

    vdxtest::MessageCapture log;
    QVERIFY(plugin.mergeDocsStudyResults(w.study, QStringLiteral("CSVinstant")));
    QVERIFY(study.wait(10000));
    QCOMPARE(study.at(1).at(0).toString(), QString());
    QCOMPARE(log.count(QStringLiteral("Unknown export type")), 2);
    QVERIFY(plugin.mergeDocumentResults(a, QStringLiteral("TSVinstant")));
    QVERIFY(one.wait(10000));
    QCOMPARE(one.at(1).at(0).toString(), QString());

    StudyEntity *empty = w.world.newStudy();
    QVERIFY(plugin.mergeDocsStudyResults(empty, QStringLiteral("CSV")));
    QVERIFY(study.wait(10000));
    QCOMPARE(study.at(2).at(0).toString(), QString());
    delete empty;
}

void TestExports::studiesLog()
{
    ExportWorld w;
    const int inst = Archive::addInstitute(QStringLiteral("Lab, North"));
    w.study->setInstituteId(inst);
    QVERIFY(w.study->save());
    const QString line = w.study->exportLogGetData();
    QVERIFY2(line.contains(QStringLiteral(",\"Lab, North\",Tess,,Ter,P7,Ann,,Lee\n")), qPrintable(line));
    QTemporaryDir out;
    const QDir exchange(out.filePath(QStringLiteral("exchange")));
    QVERIFY(QDir().mkpath(exchange.path()));
    for (bool single : {false, true}) {
        QVERIFY(w.world.plugin.exportStudiesLog(QUrl::fromLocalFile(exchange.path()), line, single));
        const QDir where = single ? QDir(out.path()) : exchange;
        const QStringList logs = where.entryList({QStringLiteral("exportReport_*.csv")}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^exportReport_\\d{15}\\.csv$")).match(logs.at(0)).hasMatch());
        QCOMPARE(QString::fromUtf8(readAll(where.filePath(logs.at(0)))), StudyEntity::exportLogGetHeader() + line);
    }
    QCOMPARE(StudyEntity::exportLogGetHeader(),
             QStringLiteral("Study ID,Study Type,Study Date,Study Time,Study Protocols,Institute name,Operator First "
                            "Name,Operator Middle Name,Operator Last Name,Patient ID,Patient First Name,Patient Middle "
                            "Name,Patient Last Name\n"));
    vdxtest::MessageCapture log;
    QVERIFY(
        !w.world.plugin.exportStudiesLog(QUrl::fromLocalFile(out.filePath(QStringLiteral("missing/x"))), line, false));
    QVERIFY(log.contains(QStringLiteral("Error exporting study log data")));
}

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
