// The report generator: template reading and filling, path rewriting, the
// printer choice, and whole reports through the real wkhtmltopdf and through
// converters that fail, hang or are missing.

#include "../storage/testsupport.h"

#include "reports/reportgenerator.h"
#include "storage/configmap.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The template of the tests (a plain literal: moc does not read raw strings).
const char *kTemplate = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                        "<head><meta charset=\"utf-8\"/><link rel=\"stylesheet\" href=\"report.css\"/></head>\n"
                        "<body>\n"
                        "<h1>Vascular report</h1>\n"
                        "<p>Patient: <value keyForValue=\"name\" prefix=\"Mr \" suffix=\"!\" frmt=\"%s\"/></p>\n"
                        "<p>IMT: <value keyForValue=\"imt\" suffix=\" mm\"/></p>\n"
                        "<p>Left<value keyForValue=\"empty\" prefix=\" \"/>right</p>\n"
                        "<p><value keyForValue=\"unknown\">UNKNOWN KEEPS</value></p>\n"
                        "<img src=\"img/dot.png\" width=\"120\" height=\"120\"/>\n"
                        "<img src=\"institute_logo.png\" width=\"60\" height=\"60\"/>\n"
                        "</body>\n"
                        "</html>\n";

// QVERIFY returns from this helper only: a failed open marks the test as failed, but the caller
// goes on. An existing file is overwritten, and the destructor of QFile flushes and closes it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A tool that cannot be started gives an empty string, so the text checks of the caller fail
// rather than this call.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A template folder with its style sheet and images, made by the test.
struct TemplateKit
{
    TemplateKit()
    {
        writeFile(dir.filePath(QStringLiteral("report.xhtml")), kTemplate);
        writeFile(dir.filePath(QStringLiteral("report.css")),
                  "body { font-family: 'DejaVu Sans'; } h1 { color: rgb(0, 0, 200); }");
        // QImage::save() does not create folders, so img has to exist before the dot is written.
        QDir(dir.path()).mkdir(QStringLiteral("img"));
        QImage dot(40, 40, QImage::Format_RGB32);
        dot.fill(QColor(220, 0, 0));
        dot.save(dir.filePath(QStringLiteral("img/dot.png")));
    }
    QString templatePath() const { return dir.filePath(QStringLiteral("report.xhtml")); }
    QString style() const { return dir.filePath(QStringLiteral("report.css")); }
    QString images() const { return dir.filePath(QStringLiteral("img")); }
    // The folder goes with the kit, so a test has to keep its kit alive until the report has
    // completed.
    QTemporaryDir dir;
};

// Converters the test puts first on the PATH.
class FakeConverter
{
public:
    // Has to be built before the report is started, since it works through the PATH of the whole
    // process. An empty script stands for a converter that is not installed.
    explicit FakeConverter(const QByteArray &script)
    {
        m_old = qgetenv("PATH");
        if (!script.isEmpty()) {
            const QString path = m_dir.filePath(QStringLiteral("wkhtmltopdf"));
            writeFile(path, script);
            // A newly written file is not executable, and without the execute bit the script could
            // not be started as a program.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // With a script the old PATH stays behind the folder, so that the script still finds cat,
        // head and sleep. Without one the PATH is just the empty folder, which also hides an
        // installed wkhtmltopdf.
        qputenv("PATH", m_dir.path().toLocal8Bit() + (script.isEmpty() ? QByteArray() : ":" + m_old));
    }
    // Puts the PATH back even when a QVERIFY leaves the test early; otherwise later tests would
    // run with the fake converter.
    ~FakeConverter() { qputenv("PATH", m_old); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// The configuration map for one test: `json` merged over the defaults.
class Config
{
public:
    // The map is shared by the whole process, so this object has to exist before the report is
    // started and stay until it has completed.
    explicit Config(const QByteArray &json)
    {
        writeFile(m_dir.filePath(QStringLiteral("config.json")), json);
        vdx::loadConfigFile(m_dir.filePath(QStringLiteral("config.json")));
    }
    // none.json is never written; loading it is how the settings of this test are dropped before
    // the next one.
    ~Config() { vdx::loadConfigFile(m_dir.filePath(QStringLiteral("none.json"))); }

private:
    QTemporaryDir m_dir;
};

// Keeps a report that failed (completed, but no result) apart from one that gave no signal in time
// (neither).
struct Outcome
{
    bool completed = false;
    bool result = false;
    QString folder;
};

// The spy can be attached after the start because the outcome comes through the event loop and not
// during generate(). The folder path is taken before waiting, so the run need not be asked once it
// has completed.
Outcome waitFor(ReportRun *run, int ms = 60000)
{
    QSignalSpy spy(run, &ReportRun::completed);
    Outcome o;
    o.folder = run->folderPath();
    o.completed = spy.wait(ms);
    // The check of completed comes first: after a timeout the spy is empty and at(0) would be out
    // of range.
    o.result = o.completed && spy.at(0).at(0).toBool();
    return o;
}

// "empty" is a known key with no text, while "unknown" from the template is left out on purpose.
// The first is replaced by its prefix alone, the second keeps its element.
QMap<QString, QVariant> fields(const QString &name)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("imt"), QStringLiteral("0.712")},
            {QStringLiteral("empty"), QString()}};
}

// Goes through the steps of a real caller: make the folder, put its own picture in, then hand the
// folder to generate(). Returns at once with the run, which waitFor() or a spy then follows.
ReportRun *startReport(const TemplateKit &kit, const QString &pdf, const QMap<QString, QVariant> &values,
                       const QString &templatePath = QString())
{
    QDir folder = ReportGenerator::createTempDir();
    QImage logo(30, 30, QImage::Format_RGB32);
    logo.fill(QColor(0, 160, 0));
    // The template names the logo without a folder, so it resolves to this file in the report
    // folder. It has to be written before generate() is called.
    logo.save(folder.filePath(QStringLiteral("institute_logo.png")));
    return ReportGenerator::instance()->generate(pdf, templatePath.isEmpty() ? kit.templatePath() : templatePath,
                                                 kit.style(), kit.images(), folder, values);
}

// A report folder of another run of the program: one that ended once it had
// made it ("leave"), or one that goes on writing in it until `child` is
// killed or its input closed ("hold"). Empty when the child made none.
QString folderOfAnotherRun(QProcess &child, const QString &mode)
{
    // The helper program is expected beside the test program. It takes on this application's name
    // so that both processes arrive at the same data root.
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vdx_report_child"),
                {mode, QCoreApplication::applicationName()});
    if (!child.waitForStarted(10000))
        return QString();
    // Waits with no time limit until a whole line is there. The second canReadLine() matters when
    // the child prints and ends at once: the wait can then fail although the line has already
    // arrived.
    while (!child.canReadLine())
        if (!child.waitForReadyRead(-1) && !child.canReadLine())
            return QString();
    const QByteArray line = child.readLine().trimmed();
    // In "leave" mode the maker of the folder must really have ended, or the folder would still
    // count as one in use. An already finished child is not waited for, as waitForFinished() would
    // then return false.
    if (mode == QLatin1String("leave") && child.state() != QProcess::NotRunning && !child.waitForFinished(-1))
        return QString();
    // Drops the five characters of "path ". The child prints the path in the local 8-bit encoding,
    // so it is read back the same way.
    return line.startsWith("path ") ? QString::fromLocal8Bit(line.mid(5)) : QString();
}

} // namespace

// The tests share no fields. What they change outside themselves, the PATH, the configuration and
// the data root, is held by local objects, so each change lasts for one test.
class TestReports : public QObject
{
    Q_OBJECT
private slots:
    void makePathsAbsolute_data();
    void makePathsAbsolute();
    void fillTemplate_data();
    void fillTemplate();
    void badTemplates();
    void printerScore_data();
    void printerScore();
    void choosePrinter_data();
    void choosePrinter();
    void reportThroughWkhtmltopdf();
    void twoReportsAtOnce();
    void referenceOutsideFolderFails();
    void failures_data();
    void failures();
    void debugKeepsFolder();
    void foldersLiveInTheDataRootAndGoAtTheNextStart();
    void foldersOfRunsAtWorkStay();
    void reportFolderThatIsALinkIsLeftAlone();
};

// Values that are rewritten come out in double quotes with no blanks around the equals sign,
// whatever the input had. Values left alone keep their text as it was, single quotes included.
void TestReports::makePathsAbsolute_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    const QString b = QStringLiteral("file:///tmp/r/");
    QTest::newRow("relative src") << "<img src=\"img/a.png\">"
                                  << "<img src=\"" + b + "img/a.png\">";
    QTest::newRow("single quotes") << "<img src='img/a.png'>"
                                   << "<img src=\"" + b + "img/a.png\">";
    QTest::newRow("blanks around =") << "<img src = \"a.png\">"
                                     << "<img src=\"" + b + "a.png\">";
    // The match also takes attributes whose name merely ends in src.
    QTest::newRow("data-src") << "<i data-src=\"x.png\">"
                              << "<i data-src=\"" + b + "x.png\">";
    QTest::newRow("href") << "<link href=\"report.css\"/>"
                          << "<link href=\"" + b + "report.css\"/>";
    // Links within the page are rewritten as well and then point into the folder, not at the page.
    QTest::newRow("anchor") << "<a href=\"#top\">"
                            << "<a href=\"" + b + "#top\">";
    QTest::newRow("http") << "<img src=\"http://x/a.png\">"
                          << "<img src=\"http://x/a.png\">";
    QTest::newRow("https") << "<a href='https://x'>"
                           << "<a href='https://x'>";
    QTest::newRow("file") << "<img src=\"file:///a.png\">"
                          << "<img src=\"file:///a.png\">";
    QTest::newRow("absolute") << "<img src=\"/a.png\">"
                              << "<img src=\"/a.png\">";
    QTest::newRow("empty value") << "<img src=\"\">"
                                 << "<img src=\"\">";
    QTest::newRow("both") << "<a href=\"p.html\"><img src=\"q.png\"></a>"
                          << "<a href=\"" + b + "p.html\"><img src=\"" + b + "q.png\"></a>";
}

void TestReports::makePathsAbsolute()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    // The folder is passed without a closing slash; the rewriting adds the one seen in the
    // expected values.
    QCOMPARE(ReportGenerator::makePathsAbsolute(html, QStringLiteral("/tmp/r")), expected);
}

void TestReports::fillTemplate_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("page");
    QTest::newRow("prefix, value, suffix") << "<value keyForValue=\"k\" prefix=\"[\" suffix=\"]\"/>"
                                           << "<p>[v]</p>";
    // The prefix is written even when the value is empty, so an element can serve as a plain
    // blank.
    QTest::newRow("blank prefix, empty value") << "<value keyForValue=\"e\" prefix=\" \"/>"
                                               << "<p> </p>";
    // The pattern would turn 0.5 into 0.50; the expected 0.5 shows that it is not applied.
    QTest::newRow("number pattern ignored") << "<value keyForValue=\"n\" frmt=\"%.2f\"/>"
                                            << "<p>0.5</p>";
    QTest::newRow("unknown key stays") << "<value keyForValue=\"nope\">x</value>"
                                       << "<p><value keyForValue=\"nope\">x</value></p>";
    QTest::newRow("no key stays") << "<value prefix=\"a\"/>"
                                  << "<p><value prefix=\"a\"/></p>";
    // XML names are case sensitive, so Value is a different element from value and is left in the
    // page.
    QTest::newRow("other case stays") << "<Value keyForValue=\"k\"/>"
                                      << "<p><Value keyForValue=\"k\"/></p>";
}

void TestReports::fillTemplate()
{
    QFETCH(QString, element);
    QFETCH(QString, page);
    QDomDocument doc;
    // A document needs a single root element, hence the paragraph around the element under test.
    QVERIFY(doc.setContent(QStringLiteral("<p>") + element + QStringLiteral("</p>")));
    const QMap<QString, QVariant> values{
        {QStringLiteral("k"), QStringLiteral("v")}, {QStringLiteral("e"), QString()}, {QStringLiteral("n"), 0.5}};
    QVERIFY(ReportGenerator::fillTemplate(doc, values));
    // An indent of -1 writes no line breaks or indentation, so the page can be compared as one
    // line.
    QCOMPARE(doc.toString(-1).trimmed(), page);
}

void TestReports::badTemplates()
{
    QTemporaryDir dir;
    vdxtest::MessageCapture log;
    QDomDocument doc;
    const QString missing = dir.filePath(QStringLiteral("missing.xhtml"));
    QVERIFY(!ReportGenerator::loadXmlTemplate(missing, doc));
    QVERIFY(log.contains(QStringLiteral("Failed to open the report template: ") + missing));
    // Filling after a failed load must report failure too, even with no values to put in.
    QVERIFY(!ReportGenerator::fillTemplate(doc, {}));
    // The paragraph is never closed, so the file opens well but does not parse. That is logged
    // with a different message from a file that cannot be opened.
    writeFile(dir.filePath(QStringLiteral("bad.xhtml")), "<html><p>open</html>");
    QVERIFY(!ReportGenerator::loadXmlTemplate(dir.filePath(QStringLiteral("bad.xhtml")), doc));
    QVERIFY(log.contains(QStringLiteral("Failed to load the report template for reading.")));
    QVERIFY(log.contains(QStringLiteral("Error 1:")));
}

void TestReports::printerScore_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("network");
    QTest::addColumn<int>("score");
    // The flags weigh heavily: the same name scores 1350 as a local printer and 300 as a network
    // printer, 1050 less. The mark of a redirected printer costs even more, 1350 down to -150.
    QTest::newRow("print to pdf") << "Microsoft Print to PDF" << true << false << 1350;
    QTest::newRow("xps writer") << "Microsoft XPS Document Writer" << true << false << 1250;
    QTest::newRow("fax") << "Fax" << true << false << 1150;
    QTest::newRow("laser printer") << "HP LaserJet 400" << true << false << -100;
    QTest::newRow("network pdf") << "Office PDF" << false << true << -700;
    QTest::newRow("network print to pdf") << "Microsoft Print to PDF" << false << true << 300;
    QTest::newRow("pdf creator") << "PDFCreator" << true << false << 610;
    QTest::newRow("redirected") << "Microsoft Print to PDF (redirected 2)" << true << false << -150;
    QTest::newRow("onenote") << "OneNote for Windows 10" << true << false << 270;
    QTest::newRow("brand pdf") << "Canon PDF" << true << false << 200;
    // A printer can carry both flags; the score then falls below zero although the name contains
    // PDF.
    QTest::newRow("both bits") << "Bullzip PDF Printer" << true << true << -390;
}

void TestReports::printerScore()
{
    QFETCH(QString, name);
    QFETCH(bool, local);
    QFETCH(bool, network);
    QFETCH(int, score);
    QCOMPARE(ReportGenerator::printerScore(name, local, network), score);
}

// An empty result means that no printer is good enough, not that the list was empty: a lone laser
// printer, with its score of -100, is turned down as well.
void TestReports::choosePrinter_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("only a laser printer") << QStringList{"HP LaserJet 400"} << "";
    QTest::newRow("pdf printer wins") << QStringList{"HP LaserJet 400", "Microsoft Print to PDF"}
                                      << "Microsoft Print to PDF";
    // Equal scores keep the order of the list, so a later printer has to be strictly better to
    // win.
    QTest::newRow("first of equals") << QStringList{"PDF A", "PDF B"} << "PDF A";
    QTest::newRow("below 150") << QStringList{"Some Printer"} << "";
    QTest::newRow("none") << QStringList{} << "";
}

void TestReports::choosePrinter()
{
    QFETCH(QStringList, names);
    QFETCH(QString, chosen);
    QList<ReportPrinter> printers;
    // The printers are all entered as local and not network, so the names alone decide between
    // them.
    for (const QString &n : names)
        printers.append({n, true, false});
    QCOMPARE(ReportGenerator::choosePrinter(printers), chosen);
    // Linux has no spooler to switch: no preferred printer, no default.
    QCOMPARE(ReportGenerator::findPreferredPrinter(), QString());
    QCOMPARE(ReportGenerator::getDefaultPrinter(), QString());
}

void TestReports::reportThroughWkhtmltopdf()
{
    if (ReportGenerator::converterProgram().isEmpty())
        QSKIP("wkhtmltopdf is not installed");
    TemplateKit kit;
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    // The older file makes sure that an existing report is replaced; its text would not pass as a
    // PDF below.
    writeFile(pdf, "an older report");
    // The generator announces each outcome as well as the run itself, so both signals are watched
    // here.
    QSignalSpy all(ReportGenerator::instance(), &ReportGenerator::completed);
    QElapsedTimer timer;
    timer.start();
    ReportRun *run = startReport(kit, pdf, fields(QStringLiteral("Smith")));
    // No printer to switch, so no pause; the outcome never comes during the call.
    QVERIFY(timer.elapsed() < 400);
    QCOMPARE(all.count(), 0);
    const Outcome o = waitFor(run);
    QVERIFY(o.completed);
    QVERIFY(o.result);
    QCOMPARE(all.count(), 1);
    // By the time completed is emitted the report folder has already been removed.
    QVERIFY(!QFileInfo::exists(o.folder));

    // The dash makes pdftotext write to its standard output, which runTool() returns.
    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("Patient: Mr Smith!")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("IMT: 0.712 mm")));
    // The blank between the words comes from the prefix of the empty value; without it the text
    // would read "Leftright".
    QVERIFY(text.contains(QStringLiteral("Left right")));
    QVERIFY(text.contains(QStringLiteral("UNKNOWN KEEPS")));

    // Page 1 as a picture: the style's blue heading, the red image and the
    // green logo all reached the converter from the report folder.
    const QString prefix = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("report-page"));
    // With -singlefile the output is named prefix.png, with no page number added, which is the
    // name loaded below.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    int red = 0, green = 0, blue = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Each comparison adds 0 or 1. The limits leave room for blended edge pixels and
            // slight colour changes on the way through the PDF.
            red += c.red() > 180 && c.green() < 60 && c.blue() < 60;
            green += c.green() > 120 && c.red() < 60 && c.blue() < 60;
            blue += c.blue() > 150 && c.red() < 60 && c.green() < 60;
        }
    // The minimums follow the sizes on the page: the red image has twice the side of the logo and
    // so four times its area, while the heading is only thin strokes of text.
    QVERIFY2(red > 1000 && green > 200 && blue > 20,
             qPrintable(QStringLiteral("%1 %2 %3").arg(red).arg(green).arg(blue)));
}

void TestReports::twoReportsAtOnce()
{
    if (ReportGenerator::converterProgram().isEmpty())
        QSKIP("wkhtmltopdf is not installed");
    TemplateKit kit;
    QTemporaryDir out;
    const QString first = out.filePath(QStringLiteral("first.pdf"));
    const QString second = out.filePath(QStringLiteral("second.pdf"));
    // Both runs are started before the event loop gets a turn, so they are under way together,
    // each with its own folder.
    ReportRun *a = startReport(kit, first, fields(QStringLiteral("Alpha")));
    ReportRun *b = startReport(kit, second, fields(QStringLiteral("Bravo")));
    QSignalSpy spyA(a, &ReportRun::completed);
    QSignalSpy spyB(b, &ReportRun::completed);
    // One shared wait for both spies: whichever run finishes first, its signal is not missed while
    // waiting for the other.
    QVERIFY(QTest::qWaitFor([&]() { return spyA.count() == 1 && spyB.count() == 1; }, 60000));
    QVERIFY(spyA.at(0).at(0).toBool() && spyB.at(0).at(0).toBool());
    const QString textA = runTool(QStringLiteral("pdftotext"), {first, QStringLiteral("-")});
    const QString textB = runTool(QStringLiteral("pdftotext"), {second, QStringLiteral("-")});
    // Each text must also lack the other name, which would reveal values or folders mixed up
    // between the runs.
    QVERIFY(textA.contains(QStringLiteral("Mr Alpha!")) && !textA.contains(QStringLiteral("Bravo")));
    QVERIFY(textB.contains(QStringLiteral("Mr Bravo!")) && !textB.contains(QStringLiteral("Alpha")));
}

void TestReports::referenceOutsideFolderFails()
{
    if (ReportGenerator::converterProgram().isEmpty())
        QSKIP("wkhtmltopdf is not installed");
    TemplateKit kit;
    QTemporaryDir outside;
    QImage secret(10, 10, QImage::Format_RGB32);
    secret.fill(Qt::black);
    const QString secretPath = outside.filePath(QStringLiteral("secret.png"));
    secret.save(secretPath);
    QString page = QString::fromUtf8(kTemplate);
    // A file: address is not changed by makePathsAbsolute(), so it reaches the converter pointing
    // outside the report folder, and the run has to fail for it.
    page.replace(QStringLiteral("img/dot.png"), QUrl::fromLocalFile(secretPath).toString());
    writeFile(kit.dir.filePath(QStringLiteral("outside.xhtml")), page.toUtf8());
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("r.pdf"));
    vdxtest::MessageCapture log;
    const Outcome o =
        waitFor(startReport(kit, pdf, fields(QStringLiteral("X")), kit.dir.filePath(QStringLiteral("outside.xhtml"))));
    QVERIFY(o.completed);
    QVERIFY(!o.result);
    QVERIFY(log.contains(QStringLiteral("wkhtmltopdf failed:")));
    // A failed conversion leaves no PDF behind that could be taken for a finished report.
    QVERIFY(!QFileInfo::exists(pdf));
    QVERIFY(!QFileInfo::exists(o.folder));
}

// Each row gives the converter script, what else is wrong, and a text the log must contain. An
// empty script means that no converter is found.
void TestReports::failures_data()
{
    QTest::addColumn<QByteArray>("converter");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("logged");
    QTest::newRow("converter missing") << QByteArray() << ""
                                       << "wkhtmltopdf failed";
    QTest::newRow("exits 1") << QByteArray("#!/bin/sh\ncat >/dev/null\necho 'boom on stderr' >&2\nexit 1\n") << ""
                             << "boom on stderr";
    QTest::newRow("crashes") << QByteArray("#!/bin/sh\ncat >/dev/null\nkill -SEGV $$\n") << ""
                             << "wkhtmltopdf failed:";
    // exec puts sleep in the place of the shell, so ending the converter's process ends the sleep
    // too, instead of leaving it behind as a child.
    QTest::newRow("hangs") << QByteArray("#!/bin/sh\nexec sleep 60\n") << ""
                           << "no result within";
    // This script and the next report success, so the expected failure has to come from the PDF
    // that is in the way or from the missing template.
    QTest::newRow("old pdf not removable") << QByteArray("#!/bin/sh\nexit 0\n") << "busy"
                                           << "Unable to replace";
    QTest::newRow("template missing") << QByteArray("#!/bin/sh\nexit 0\n") << "template"
                                      << "Failed to open the report template";
    // The empty last column means that the log is not checked for this row.
    QTest::newRow("exits 0 without pdf") << QByteArray("#!/bin/sh\ncat >/dev/null\nexit 0\n") << ""
                                         << "";
    // A full disk: the converter reports success over what it could write.
    // The PDF is the last argument.
    const QByteArray out = "#!/bin/sh\ncat >/dev/null\nfor a; do out=$a; done\n";
    // The redirection creates the file with no bytes in it, so the exit code and the existence of
    // the file are not enough to accept a report.
    QTest::newRow("exits 0 with an empty pdf") << out + ": > \"$out\"\nexit 0\n"
                                               << ""
                                               << "the PDF is empty";
    // In printf %% stands for one percent sign, so the file starts with a proper PDF header but
    // has no end mark.
    QTest::newRow("exits 0 with a cut-off pdf") << out + "printf '%%PDF-1.4\\n1 0 obj\\n<<' > \"$out\"\nexit 0\n"
                                                << ""
                                                << "the PDF is cut off";
    // The limit allows one block, and the 8000 bytes go beyond it, so the end mark does not get
    // into the file. The parentheses keep the limit and its failure in a subshell, and the script
    // still exits with 0.
    QTest::newRow("exits 0 with a file size limit")
        << out + "(ulimit -f 1; { printf '%%PDF-1.4\\n'; head -c 8000 /dev/zero; printf '%%%%EOF\\n'; } > \"$out\")\nexit 0\n"
        << ""
        << "the PDF is cut off";
    QTest::newRow("exits 0 with something else") << out + "echo hello > \"$out\"\nexit 0\n"
                                                 << ""
                                                 << "the file is not a PDF";
}

void TestReports::failures()
{
    QFETCH(QByteArray, converter);
    QFETCH(QString, situation);
    QFETCH(QString, logged);
    TemplateKit kit;
    FakeConverter fake(converter);
    // The short time limit is there for the converter that hangs; the other rows fail without
    // reaching it.
    Config config("{\"PDF_REPORT_TIMEOUT\": 1}");
    QTemporaryDir out;
    QString pdf = out.filePath(QStringLiteral("r.pdf"));
    if (situation == QLatin1String("busy")) {
        // A folder where the report should go cannot be removed, not even by root.
        QVERIFY(QDir().mkpath(pdf + QStringLiteral("/inner")));
    }
    // Capturing begins before the start, as messages can already be logged while generate() runs.
    vdxtest::MessageCapture log;
    QElapsedTimer timer;
    timer.start();
    ReportRun *run =
        startReport(kit, pdf, fields(QStringLiteral("X")),
                    situation == QLatin1String("template") ? out.filePath(QStringLiteral("none.xhtml")) : QString());
    const Outcome o = waitFor(run, 20000);
    QVERIFY(o.completed);
    QVERIFY(!o.result);
    // The hanging script sleeps for 60 seconds, so staying under 10 shows that the time limit
    // ended it.
    QVERIFY(timer.elapsed() < 10000);
    if (!logged.isEmpty())
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join(QLatin1Char('\n'))));
    QVERIFY(!QFileInfo::exists(o.folder));
    // In the busy case the folder that stood in the way must still be there; failing to replace it
    // must not damage it.
    QCOMPARE(QFileInfo(pdf).isDir(), situation == QLatin1String("busy"));
    // This covers the empty, cut-off and foreign files as well: what the converter wrote is
    // removed once it is rejected.
    if (situation != QLatin1String("busy"))
        QVERIFY(!QFileInfo::exists(pdf));
}

// The converter fails here too, but unlike in failures() the folder stays and holds the filled
// page for inspection.
void TestReports::debugKeepsFolder()
{
    TemplateKit kit;
    FakeConverter fake("#!/bin/sh\ncat >/dev/null\nexit 3\n");
    Config config("{\"DEBUG_HTM_PDF_REPORT\": true}");
    QTemporaryDir out;
    vdxtest::MessageCapture log;
    const Outcome o = waitFor(startReport(kit, out.filePath(QStringLiteral("r.pdf")), fields(QStringLiteral("Dbg"))));
    QVERIFY(o.completed && !o.result);
    QVERIFY(log.contains(QStringLiteral("PDF Report Folder: ") + o.folder));
    QFile debug(o.folder + QStringLiteral("/debug.html"));
    QVERIFY(debug.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(debug.readAll());
    QVERIFY(page.contains(QStringLiteral("Mr Dbg!")));
    // The style sheet and the images are found in the report folder itself, so the kept page can
    // be opened without the template folder.
    QVERIFY(QFileInfo::exists(o.folder + QStringLiteral("/report.css")));
    QVERIFY(QFileInfo::exists(o.folder + QStringLiteral("/img/dot.png")));
    // The folder holds patient values, so neither the group nor others may read it.
    QCOMPARE(QFile::permissions(o.folder) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // With the debug setting nothing else removes the folder, so the test does it.
    QDir(o.folder).removeRecursively();
}

void TestReports::foldersLiveInTheDataRootAndGoAtTheNextStart()
{
    vdxtest::FreshDataRoot root;
    const QString parent = root.root() + QStringLiteral("/report_temp");
    QProcess child;
    // The child has ended by the time the call returns, so its folder is a leftover with no run
    // behind it.
    const QDir left(folderOfAnotherRun(child, QStringLiteral("leave")));
    QCOMPARE(QFileInfo(left.path()).absolutePath(), parent);
    const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther;
    QCOMPARE(QFile::permissions(left.path()) & others, QFile::Permissions());
    // The parent is closed to others as well, so not even the names of the report folders can be
    // listed.
    QCOMPARE(QFile::permissions(parent) & others, QFile::Permissions());
    QVERIFY(QFileInfo::exists(left.filePath(QStringLiteral("graph.png"))));
    QVERIFY(ReportGenerator::isReportFolder(left));
    // What the suite did not make there stays.
    QVERIFY(QDir(parent).mkdir(QStringLiteral("mine")));
    // This name begins like that of a report folder but belongs to a file, while "mine" is a
    // folder with another name. Neither may be removed.
    writeFile(parent + QStringLiteral("/vdx_report_note.txt"), "mine");

    // The return value counts the folders removed: just the one the child left.
    QCOMPARE(ReportGenerator::removeLeftoverFolders(), 1);
    QVERIFY(!QFileInfo::exists(left.path()));
    QCOMPARE(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("mine"), QStringLiteral("vdx_report_note.txt")}));
}

// The start of a second run beside the one that is making a report leaves
// that run's folder as it is (here this process's own, and another's); once
// the other run is killed, the next start removes what it left.
void TestReports::foldersOfRunsAtWorkStay()
{
    vdxtest::FreshDataRoot root;
    // A folder counts as in use as soon as createTempDir() has made it; no report needs to be
    // started for it.
    const QDir own = ReportGenerator::createTempDir();
    writeFile(own.filePath(QStringLiteral("graph.png")), "patient data");
    QProcess child;
    const QDir theirs(folderOfAnotherRun(child, QStringLiteral("hold")));
    QVERIFY(ReportGenerator::isReportFolder(theirs));

    // Two folders are present and both have a living owner, so the count is 0.
    QCOMPARE(ReportGenerator::removeLeftoverFolders(), 0);
    QVERIFY(QFileInfo::exists(own.filePath(QStringLiteral("graph.png"))));
    QVERIFY(QFileInfo::exists(theirs.filePath(QStringLiteral("graph.png"))));

    // Killing gives the child no chance to tidy up, as in a crash, so its folder stays.
    child.kill();
    // The process has to be gone before the next removal, or its folder would still be in use. The
    // state is checked first because waiting for a finished process returns false.
    QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(-1));
    // Only the folder of the killed child goes; the one of this process is passed over a second
    // time.
    QCOMPARE(ReportGenerator::removeLeftoverFolders(), 1);
    QVERIFY(!theirs.exists());
    QVERIFY(QFileInfo::exists(own.filePath(QStringLiteral("graph.png"))));
    // This process is still running, so removeLeftoverFolders() would keep its folder; the test
    // removes it directly.
    QDir(own.path()).removeRecursively();
}

// A link in the place of the data root's report folder leads to a folder of
// the user's, which holds a folder named like a report's: the start removes
// nothing there, and reports are made in a folder of the data root's own
// beside it, which the next start clears.
void TestReports::reportFolderThatIsALinkIsLeftAlone()
{
    vdxtest::FreshDataRoot root;
    QTemporaryDir users;
    QVERIFY(QDir(users.path()).mkdir(QStringLiteral("vdx_report_mine")));
    writeFile(users.filePath(QStringLiteral("vdx_report_mine/notes.txt")), "mine");
    const QString link = root.root() + QStringLiteral("/report_temp");
    // The link takes the name report_temp before any report folder has been made in this data
    // root.
    QVERIFY(QFile::link(users.path(), link));

    QCOMPARE(ReportGenerator::removeLeftoverFolders(), 0);
    QVERIFY(QFileInfo::exists(users.filePath(QStringLiteral("vdx_report_mine/notes.txt"))));
    // A fitting name is not enough: the folder is refused both through the link and by its real
    // path.
    QVERIFY(!ReportGenerator::isReportFolder(QDir(link + QStringLiteral("/vdx_report_mine"))));
    QVERIFY(!ReportGenerator::isReportFolder(QDir(users.filePath(QStringLiteral("vdx_report_mine")))));

    QProcess child;
    const QDir made(folderOfAnotherRun(child, QStringLiteral("leave")));
    // With report_temp taken by the link, the next name, report_temp.1, is used.
    QCOMPARE(QFileInfo(made.path()).absolutePath(), root.root() + QStringLiteral("/report_temp.1"));
    QVERIFY(ReportGenerator::isReportFolder(made));
    // The count of 1 covers the folder in report_temp.1 and leaves out the user's folder behind
    // the link.
    QCOMPARE(ReportGenerator::removeLeftoverFolders(), 1);
    QVERIFY(!made.exists());
    QVERIFY(QFileInfo::exists(users.filePath(QStringLiteral("vdx_report_mine/notes.txt"))));
    // The link itself also stays, neither removed nor replaced by a real folder.
    QVERIFY(QFileInfo(link).isSymLink());
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
