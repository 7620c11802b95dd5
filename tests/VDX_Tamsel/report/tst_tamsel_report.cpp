// The whole-study carotid report: what the tagged documents add up to (the
// field map), the marks on the reference pictures, the refusals, and a real
// PDF from a study in an archive, read back as text.

#include "report/studyreport.h"
#include "vdxcarotiddocumentimt.h"
#include "vdxcarotiddocumentplaque.h"
#include "vdxcarotiddocumentstiffnessandimt.h"
#include "vdxtamsel.h"

#include "archivefixture/archivefixture.h"
#include "model/studydocument.h"
#include "model/studyentity.h"
#include "model/vdxmodel.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using studyreport::Document;

namespace {

const float kMissing = float(VDXModel::nullValue());

Document imt(const QString &tag, float mean, float max)
{
    return Document{QStringLiteral("IMT"),
                    tag,
                    {{"CSV_VALUES", QStringLiteral(";%1;%2;").arg(mean).arg(max)}, {"meanIMT", mean}},
                    QImage()};
}

Document stiffness(const QString &tag, float imtValue, float distensibility)
{
    return Document{QStringLiteral("StiffnessAndIMT"),
                    tag,
                    {{"CSV_VALUES", QStringLiteral(";%1;0.7;0.41;%2;").arg(imtValue).arg(distensibility)},
                     {"imt", imtValue},
                     {"distensibility", distensibility}},
                    QImage()};
}

Document plaque(const QString &tag, float stenosis)
{
    return Document{QStringLiteral("Plaque"),
                    tag,
                    {{"CSV_VALUES", QStringLiteral(";%1;1;4.2;9.9;").arg(stenosis)}, {"linearStenosis", stenosis}},
                    QImage()};
}

// A document of the study as the report reads it: type, values, picture.
class ReportDocument : public StudyDocument
{
    Q_OBJECT
public:
    ReportDocument(const Document &d, int id) : m_d(d)
    {
        setId(id);
        setPicture(QVariant(d.picture));
    }
    quint32 getClassMagic() const override { return 0x7E570001; }
    quint32 getClassVersion() const override { return 1; }
    QString getDocumentType() const override { return m_d.type; }
    QString getDocumentFriendlyType() const override { return m_d.type; }
    void getDocValues(QMap<QString, QVariant> &values) override { values = m_d.values; }
    bool load(int) override { return true; }

private:
    Document m_d;
};

bool isBlue(const QImage &img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

// The dark grey of the pictures' numbers, names and ticks, also where it
// is smoothed into the paper; the coloured scales and vessels are not.
bool isInk(const QColor &c)
{
    const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
    return spread <= 40 && c.lightness() < 128;
}

} // namespace

class TestTamselReport : public QObject
{
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
    void documentValues();
    void arterialAgeText_data();
    void arterialAgeText();
    void systemTag();
    void pictures();
    void marks();
    void marksClearOfText_data();
    void marksClearOfText();
    void refusals();
    void pdf_data();
    void pdf();
};

void TestTamselReport::fields_data()
{
    QTest::addColumn<QList<Document>>("docs");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<int>("age");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("no documents") << QList<Document>() << "M" << 50
                                  << QVariantMap{{"cImt", "0.000"},
                                                 {"arterial_age", "< 15"},
                                                 {"distensibility", "0.00"},
                                                 {"left_max_linear_stenosis", "0.0"},
                                                 {"right_max_linear_stenosis", "0.0"},
                                                 {"imt_docs", 0u},
                                                 {"stiffness_docs", 0u},
                                                 {"plaque_docs", 0u},
                                                 {"imt_values", ""},
                                                 {"stiffness_values", ""},
                                                 {"plaque_values", ""},
                                                 {"percentile_imt_value", "2.0"},
                                                 {"percentile_dist_value", "2.0"}};
    // Mean cIMT 0.70 for a man of 50: 86.5th percentile, arterial age 72;
    // distensibility 20: 57.8th.
    QTest::newRow("IMT and stiffness, man of 50")
        << QList<Document>{imt("CCA left", 0.65f, 0.8f), stiffness("CCA right", 0.75f, 20.f)} << "M" << 50
        << QVariantMap{{"cImt", "0.700"},
                       {"arterial_age", "72"},
                       {"distensibility", "20.00"},
                       {"imt_docs", 1u},
                       {"stiffness_docs", 1u},
                       {"imt_values", "CCA left;0.65;0.8;"},
                       {"stiffness_values", "CCA right;0.75;0.7;0.41;20;"},
                       {"percentile_imt_value", "86.5"},
                       {"percentile_dist_value", "57.8"}};
    QTest::newRow("IMT without mean: listed, not averaged")
        << QList<Document>{imt("a", kMissing, 0.8f), imt("b", 0.70f, 0.8f)} << "F" << 50
        << QVariantMap{{"cImt", "0.700"}, {"arterial_age", "76"}, {"imt_docs", 2u}, {"percentile_imt_value", "90.8"}};
    QTest::newRow("stiffness without distensibility")
        << QList<Document>{stiffness("x", 0.6f, kMissing)} << "M" << 50
        << QVariantMap{{"distensibility", "0.00"}, {"percentile_dist_value", "2.0"}, {"stiffness_docs", 1u}};
    QTest::newRow("no birth date") << QList<Document>{imt("a", 0.70f, 0.8f)} << "" << 0
                                   << QVariantMap{{"cImt", "0.700"},
                                                  {"arterial_age", "74"},
                                                  {"percentile_imt_value", "0.0"},
                                                  {"percentile_dist_value", "0.0"}};
    QTest::newRow("plaques by side") << QList<Document>{plaque("Left bulb", 30.f), plaque("LEFT ICA", 45.5f),
                                                        plaque("right", 12.f),     plaque("both left and right", 20.f),
                                                        plaque("neither", 90.f),   plaque("left", kMissing)}
                                     << "M" << 50
                                     << QVariantMap{{"left_max_linear_stenosis", "45.5"},
                                                    {"right_max_linear_stenosis", "20.0"},
                                                    {"plaque_docs", 6u},
                                                    {"imt_docs", 0u}};
}

void TestTamselReport::fields()
{
    QFETCH(QList<Document>, docs);
    QFETCH(QString, sex);
    QFETCH(int, age);
    QFETCH(QVariantMap, expected);
    QTemporaryDir dir;
    QMap<QString, QVariant> fields;
    studyreport::fillResultFields(studyreport::summarise(docs, sex, age, QDir(dir.path())), fields);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(fields.value(it.key()).toString(), it.value().toString());
}

void TestTamselReport::documentValues()
{
    // The carotid documents' own value maps, as the report reads them.
    VDXCarotidDocumentIMT imtDoc;
    imtDoc.setMeanIMT(0.65);
    imtDoc.setMaxIMT(0.8);
    VDXCarotidDocumentStiffnessAndIMT stiffnessDoc;
    stiffnessDoc.setMeanImt(0.75);
    stiffnessDoc.setMaxImt(0.9);
    stiffnessDoc.setDistension(0.5);
    stiffnessDoc.setDistensibility(20);
    VDXCarotidDocumentPlaque plaqueDoc;
    plaqueDoc.setStenosi(45.5);
    QList<Document> docs;
    const QList<QPair<StudyDocument *, QString>> tagged = {{&imtDoc, QStringLiteral("CCA left")},
                                                           {&stiffnessDoc, QStringLiteral("CCA right")},
                                                           {&plaqueDoc, QStringLiteral("Left bulb")}};
    for (const auto &[doc, tag] : tagged) {
        Document d{doc->getDocumentType(), tag, {}, QImage()};
        QMap<QString, QVariant> values;
        doc->getDocValues(values);
        d.values = values;
        docs << d;
    }
    QTemporaryDir dir;
    QMap<QString, QVariant> fields;
    studyreport::fillResultFields(studyreport::summarise(docs, QStringLiteral("M"), 50, QDir(dir.path())), fields);
    const QVariantMap expected{{"cImt", "0.700"},
                               {"arterial_age", "72"},
                               {"percentile_imt_value", "86.5"},
                               {"distensibility", "20.00"},
                               {"percentile_dist_value", "57.8"},
                               {"left_max_linear_stenosis", "45.5"},
                               {"right_max_linear_stenosis", "0.0"},
                               {"imt_values", "CCA left;0.650;0.800;"},
                               {"stiffness_values", "CCA right;0.750;0.900;0.500;20.00;"},
                               {"plaque_values", "Left bulb;45.5;0;"}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(fields.value(it.key()).toString(), it.value().toString());
}

void TestTamselReport::arterialAgeText_data()
{
    QTest::addColumn<int>("age");
    QTest::addColumn<QString>("text");
    QTest::newRow("14") << 14 << "< 15";
    QTest::newRow("15") << 15 << "15";
    QTest::newRow("85") << 85 << "85";
    QTest::newRow("86") << 86 << "> 85";
    QTest::newRow("-5") << -5 << "< 15";
}

void TestTamselReport::arterialAgeText()
{
    QFETCH(int, age);
    QFETCH(QString, text);
    studyreport::Summary s;
    s.arterialAge = age;
    QMap<QString, QVariant> fields;
    studyreport::fillResultFields(s, fields);
    QCOMPARE(fields.value(QStringLiteral("arterial_age")).toString(), text);
}

void TestTamselReport::systemTag()
{
    auto tag = [](const char *name, bool system) { return QVariant(QVariantMap{{"name", name}, {"system", system}}); };
    QCOMPARE(studyreport::firstSystemTag({tag("mine", false), tag("CCA left", true), tag("CCA right", true)}),
             QStringLiteral("CCA left"));
    QCOMPARE(studyreport::firstSystemTag({tag("mine", false)}), QString());
    QCOMPARE(studyreport::firstSystemTag({}), QString());
}

void TestTamselReport::pictures()
{
    // Pictures numbered per kind in visiting order; one that cannot be saved
    // is logged and the report goes on.
    QTemporaryDir dir;
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    Document a = imt("a", 0.6f, 0.7f);
    a.picture = red;
    Document b = imt("b", 0.6f, 0.7f);
    Document c = plaque("left", 10.f);
    c.picture = red;
    QTest::ignoreMessage(QtDebugMsg, "unable to save IMT image");
    const studyreport::Summary s =
        studyreport::summarise({a, c, b}, "M", 50, QDir(dir.path()), QStringLiteral(":/VDX_Tamsel/report_studio/img"));
    QCOMPARE(s.imtDocs, 2u);
    QVERIFY(QFile::exists(dir.filePath("imt_image_0.png")));
    // The placeholder stands in for the picture that could not be saved.
    QCOMPARE(QImage(dir.filePath("imt_image_1.png")), QImage(":/VDX_Tamsel/report_studio/img/imt_dummy.png"));
    QVERIFY(QFile::exists(dir.filePath("plaque_image_0.png")));
}

void TestTamselReport::marks()
{
    QImage chart(1600, 960, QImage::Format_ARGB32);
    chart.fill(Qt::white);
    // Age 50, 0.6 mm: x = 35 * 1264 / 70 + 236 = 868, y = 0.5 * 822 + 59 = 470.
    QImage marked = studyreport::markImtGraph(chart, 0.6f, QStringLiteral("50"));
    QVERIFY(isBlue(marked, 868, 470));
    int guide = 0; // the dashed grey guide down to the age axis
    for (int y = 500; y < 881; ++y) {
        const QColor c = marked.pixelColor(868, y);
        guide += c != QColor(Qt::white) && std::abs(c.red() - c.blue()) < 8 ? 1 : 0;
    }
    QVERIFY2(guide > 100, QByteArray::number(guide));
    // No marker without an age the chart shows.
    for (const char *age : {"---", "85", "14", ""})
        QCOMPARE(studyreport::markImtGraph(chart, 0.6f, QString::fromLatin1(age)), chart);
    QCOMPARE(studyreport::markImtGraph(chart, 1.3f, QStringLiteral("50")), chart);
    // Distensibility 40 at 50: x = 35 * 1263 / 70 + 237 = 868.5 -> 868, y = 0.5 * 820 + 60 = 470.
    QVERIFY(isBlue(studyreport::markDistensibilityGraph(chart, 40.f, QStringLiteral("50")), 868, 470));

    QImage stripe(1490, 184, QImage::Format_ARGB32);
    stripe.fill(Qt::white);
    // 86.5th: x = 86.5 * 13.54 + 68 = 1239.2 -> 1239.
    const QImage s = studyreport::markStripe(stripe, 86.5f, 50);
    QVERIFY(isBlue(s, 1239, 20));
    QVERIFY(isBlue(s, 1239, 170));
    QVERIFY(!isBlue(s, 1239, 180));
    QCOMPARE(studyreport::markStripe(stripe, 86.5f, 0), stripe);

    QImage stages(1725, 700, QImage::Format_ARGB32);
    stages.fill(Qt::white);
    // 45.5 %: x = 45.5 * 13.85 + 170 = 800.2 -> 800; 0 % still draws at 170.
    QVERIFY(isBlue(studyreport::markPlaqueStages(stages, 45.5f, QStringLiteral("Left Carotid")), 800, 400));
    const QImage zero = studyreport::markPlaqueStages(stages, 0.f, QStringLiteral("Right Carotid"));
    QVERIFY(isBlue(zero, 170, 400));
    bool text = false;
    for (int x = 170; x < 400 && !text; ++x)
        for (int y = 60; y < 110 && !text; ++y)
            text = zero.pixelColor(x, y).lightness() < 80;
    QVERIFY(text);
}

void TestTamselReport::marksClearOfText_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<float>("value");
    for (const char *stripe : {"stripe1.png", "stripe2.png"})
        for (float percentile : {2.f, 2.5f, 10.f, 25.f, 50.f, 75.f, 86.5f, 90.f, 97.5f, 98.f})
            QTest::addRow("%s at %g", stripe, double(percentile)) << QString::fromLatin1(stripe) << percentile;
    for (float stenosis : {0.f, 25.f, 60.f, 85.f, 100.f})
        QTest::addRow("plaque stages at %g %%", double(stenosis)) << QStringLiteral("plaqueStages.png") << stenosis;
}

void TestTamselReport::marksClearOfText()
{
    // A mark lying over a number or a name of its own scale hides what the
    // reader places it by: no pixel it paints covers the base's ink.
    QFETCH(QString, picture);
    QFETCH(float, value);
    const QImage base =
        QImage(QStringLiteral(":/VDX_Tamsel/report_studio/img_edit/") + picture).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!base.isNull());
    const QImage marked = picture.startsWith(QLatin1String("stripe"))
                              ? studyreport::markStripe(base, value, 50)
                              : studyreport::markPlaqueStages(base, value, QStringLiteral("Right Carotid"));
    int painted = 0;
    QList<QPoint> covered;
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x) {
            if (marked.pixel(x, y) == base.pixel(x, y))
                continue;
            ++painted;
            if (isInk(base.pixelColor(x, y)))
                covered << QPoint(x, y);
        }
    QVERIFY(painted > 0);
    QVERIFY2(covered.isEmpty(), qPrintable(QStringLiteral("%1 pixels of text or ticks covered, the first at (%2, %3)")
                                               .arg(covered.size())
                                               .arg(covered.isEmpty() ? 0 : covered.first().x())
                                               .arg(covered.isEmpty() ? 0 : covered.first().y())));
}

void TestTamselReport::refusals()
{
    VDXTamsel car;
    QSignalSpy done(&car, &VDXPluginInterface::exportStudyReportComplete);
    StudyEntity study;
    study.setStudyType(QStringLiteral("Tamsel"));
    QTest::ignoreMessage(QtDebugMsg, "Error: URL doesn't point to a local file path");
    QVERIFY(!car.exportStudyReport(&study, QUrl(QStringLiteral("https://example.org/report.pdf"))));
    StudyEntity other;
    other.setStudyType(QStringLiteral("Orlin"));
    QTest::ignoreMessage(QtDebugMsg, "Error: Report available for Carotid studies only");
    QVERIFY(!car.exportStudyReport(&other, QUrl::fromLocalFile(QStringLiteral("/tmp/r.pdf"))));
    QTest::ignoreMessage(QtDebugMsg, "Error: Report available for Carotid studies only");
    QVERIFY(!car.exportStudyReport(nullptr, QUrl::fromLocalFile(QStringLiteral("/tmp/r.pdf"))));
    QTest::ignoreMessage(QtDebugMsg, "Error creating patient");
    QVERIFY(!car.exportStudyReport(&study, QUrl::fromLocalFile(QStringLiteral("/tmp/r.pdf"))));
    QCOMPARE(done.count(), 4);
    for (const auto &args : done)
        QCOMPARE(args.at(0).toBool(), false);
}

void TestTamselReport::pdf_data()
{
    QTest::addColumn<QList<Document>>("docs");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QImage picture(320, 240, QImage::Format_ARGB32);
    picture.fill(QColor(60, 60, 60));
    Document i0 = imt("CCA left", 0.70f, 0.85f);
    i0.picture = picture;
    QTest::newRow("no documents") << QList<Document>() << QStringList{"Exam Documents", "Summary", "Rossi Anna"}
                                  << QStringList{"Carotid Intima Media Thickness Analysis", "Details"};
    Document s0 = stiffness("CCA right", 0.70f, 20.f);
    s0.picture = picture;
    QTest::newRow("one document") << QList<Document>{s0}
                                  << QStringList{"Carotid Intima Media Thickness Analysis",
                                                 "Carotid Distensibility Analysis", "Distensibility and cIMT Details",
                                                 "CCA right", "Exam Documents"}
                                  << QStringList{"Plaque Details", "Carotid Plaque Analysis"};
    // Enough cards for the details to run over pages.
    QList<Document> several{i0, stiffness("CCA right", 0.70f, 20.f), plaque("Left bulb", 35.f),
                            imt("mine only", 0.9f, 1.0f)};
    for (const char *tag : {"ICA left", "ICA right", "Bulb right"})
        several << imt(QString::fromLatin1(tag), 0.68f, 0.8f);
    several << stiffness("CCA left distal", 0.72f, 21.f) << plaque("Right bulb", 20.f) << plaque("ICA", 10.f);
    QTest::newRow("several documents") << several
                                       << QStringList{"Carotid Intima Media Thickness Analysis",
                                                      "Rossi Anna",
                                                      "P-0042",
                                                      "between the 75th and the 90th percentile",
                                                      "Arterial Age",
                                                      "Carotid Distensibility Analysis",
                                                      "Left Max Linear Stenosis",
                                                      "35.0",
                                                      "Right Max Linear Stenosis",
                                                      "cIMT Details",
                                                      "Distensibility and cIMT Details",
                                                      "Plaque Details",
                                                      "CCA left",
                                                      "CCA right",
                                                      "Left bulb",
                                                      "Bulb right",
                                                      "ICA",
                                                      "Follow-up in one year.",
                                                      "Address Bergstadt Telephone"}
                                       << QStringList{"mine only", "percentile is not computed", "/ -", "- Bergstadt",
                                                      "Bergstadt /"};
}

void TestTamselReport::pdf()
{
    QFETCH(QList<Document>, docs);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    if (QStandardPaths::findExecutable(QStringLiteral("wkhtmltopdf")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("wkhtmltopdf or pdftotext missing");
    vdxtest::Archive archive;
    QVERIFY(archive.ok);
    vdxtest::Archive::logReadWrite();
    const int patient = vdxtest::Archive::addPatient(QStringLiteral("P-0042"), QStringLiteral("Anna"),
                                                     QStringLiteral("Rossi"), QDate(1974, 3, 2));
    QVERIFY(patient > 0);
    QVERIFY(vdxtest::Archive::exec(QStringLiteral("UPDATE patients SET sex = 'F' WHERE id = ?"), {patient}));
    const int institute = vdxtest::Archive::addInstitute(QStringLiteral("Vascular Lab"));
    // An address of a city alone: no separators around it.
    QVERIFY(vdxtest::Archive::exec(QStringLiteral("UPDATE institutes SET address_city = 'Bergstadt' WHERE id = ?"),
                                   {institute}));
    StudyEntity *study = new StudyEntity;
    study->setStudyType(QStringLiteral("Tamsel"));
    study->setPatientId(patient);
    study->setInstituteId(institute);
    study->setNotes(QStringLiteral("Follow-up in one year."));
    study->set_creation_date(QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC));

    // Built-in tags have negative row ids.
    auto addTag = [](int id, const QString &name) {
        return vdxtest::Archive::exec(QStringLiteral("INSERT INTO tags (id, id_vdx, name, creation_date, "
                                                     "modification_date) VALUES (?, ?, ?, '2024-01-01', '2024-01-01')"),
                                      {id, QStringLiteral("T%1").arg(id + 100), name});
    };
    int id = 100;
    int tag = -10;
    for (const Document &d : docs) {
        study->addDocument(new ReportDocument(d, ++id));
        const bool user = d.tag == QLatin1String("mine only");
        const int tagId = user ? 50 + id : --tag;
        QVERIFY(addTag(tagId, d.tag));
        QVERIFY(vdxtest::Archive::exec(QStringLiteral("INSERT INTO documents_tags (tag_id, document_id) VALUES (?, ?)"),
                                       {tagId, id}));
    }

    VDXTamsel car;
    QSignalSpy done(&car, &VDXPluginInterface::exportStudyReportComplete);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("study.pdf"));
    QVERIFY(car.exportStudyReport(study, QUrl::fromLocalFile(pdf)));
    QVERIFY(done.wait(120000));
    QCOMPARE(done.first().at(0).toBool(), true);
    if (qEnvironmentVariableIsSet("VDX_KEEP_REPORT")) // a folder, to look at the pages
        QFile::copy(pdf, qEnvironmentVariable("VDX_KEEP_REPORT") + QLatin1Char('/') + QTest::currentDataTag() + ".pdf");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString raw = QString::fromUtf8(text.readAllStandardOutput());
    const QString t = raw.simplified();
    for (const QString &want : present)
        QVERIFY2(t.contains(want), qPrintable(want + QStringLiteral(" in ") + t));
    for (const QString &hidden : absent)
        QVERIFY2(!t.contains(hidden), qPrintable(hidden));

    // No heading ends a page: each stands on the page of what it heads.
    const QStringList headings{"Carotid Intima Media Thickness Analysis",
                               "Carotid Distensibility Analysis",
                               "Carotid Plaque Analysis",
                               "Notes",
                               "Exam Documents",
                               "cIMT Details",
                               "Distensibility and cIMT Details",
                               "Plaque Details",
                               "Summary"};
    QStringList pages = raw.split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QStringList lines = pages.at(i).split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        QVERIFY2(!lines.isEmpty(), qPrintable(QStringLiteral("page %1 is empty").arg(i + 1)));
        const QString last = lines.last().trimmed();
        QVERIFY2(!headings.contains(last), qPrintable(QStringLiteral("\"%1\" ends page %2").arg(last).arg(i + 1)));
    }
    // The details headings, and the section's before the first of them, on
    // the page of their first card.
    const auto pageOf = [&pages](const QString &line) {
        for (qsizetype i = 0; i < pages.size(); ++i) {
            for (const QString &l : pages.at(i).split(QLatin1Char('\n')))
                if (l.trimmed() == line)
                    return i;
        }
        return qsizetype(-1);
    };
    const auto pageWith = [&pages](const QString &text) {
        for (qsizetype i = 0; i < pages.size(); ++i)
            if (pages.at(i).contains(text))
                return i;
        return qsizetype(-1);
    };
    QString firstCard;
    for (const auto &[type, heading] :
         {std::pair{"IMT", "cIMT Details"}, std::pair{"StiffnessAndIMT", "Distensibility and cIMT Details"},
          std::pair{"Plaque", "Plaque Details"}}) {
        const auto first = std::find_if(docs.cbegin(), docs.cend(), [type = type](const Document &d) {
            return d.type == QLatin1String(type) && d.tag != QLatin1String("mine only");
        });
        if (first == docs.cend())
            continue;
        const qsizetype page = pageOf(QString::fromLatin1(heading));
        QVERIFY2(page >= 0, heading);
        QCOMPARE(pageWith(first->tag), page);
        if (firstCard.isEmpty())
            firstCard = first->tag;
    }
    if (!firstCard.isEmpty())
        QCOMPARE(pageOf(QStringLiteral("Exam Documents")), pageWith(firstCard));
    delete study;
}

QTEST_MAIN(TestTamselReport)
#include "tst_tamsel_report.moc"
