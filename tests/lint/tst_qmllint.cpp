// The screens are read by qmllint as the engine will read them. A name the
// tool cannot place, a type it cannot resolve or a property it cannot find is
// a line that can only fail when it runs, in front of a user; those warnings
// may not grow beyond the counts checked in beside this test.
//
// One exception is written into the screens themselves: qmllint 6.4 reads
// every component (a delegate, a Component block, a Loader's component) as a
// scope of its own and flags the ids of the enclosing file read inside it,
// although the engine resolves them (Qt 6.5's `pragma ComponentBehavior:
// Bound` is what tells the tool). Such a line may end in
// "// qmllint disable unqualified"; the test reads those lines again without
// the comment and fails unless every name the tool then flags on them is an
// id of the same file.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

const QString kUnqualified = QStringLiteral("unqualified-access");
const QString kUnresolvedType = QStringLiteral("unresolved-type");
const QString kMissingProperty = QStringLiteral("missing-property");

// qmllint 6.4 writes no category into its JSON, so the kind is read from the
// message; a message of a newer tool that matches none of these is counted as
// "other" and shows up in the summary rather than passing unseen.
QString kindOf(const QString &message)
{
    static const QRegularExpression unresolved(
        QStringLiteral("was not found\\. Did you add all import paths|is used but it is not resolved"
                       "|^No type found for property|^Type not found in namespace|has incomplete type"
                       "|^Type \"[^\"]*\" of property \"[^\"]*\" not found"));
    static const QRegularExpression missing(
        QStringLiteral("^Property \"[^\"]*\" not found on type|^Property \"[^\"]*\" is invalid or does not exist"
                       "|^Binding assigned to \"[^\"]*\", but no property"));
    if (message.startsWith(QLatin1String("Unqualified access")))
        return kUnqualified;
    if (unresolved.match(message).hasMatch())
        return kUnresolvedType;
    if (missing.match(message).hasMatch())
        return kMissingProperty;
    return QStringLiteral("other");
}

bool isHeld(const QString &kind)
{
    return kind == kUnqualified || kind == kUnresolvedType || kind == kMissingProperty;
}

struct Finding
{
    QString file; // relative to the folder the counts are kept for
    QString kind;
    QString where; // "line:column: message", for the failure text
};

// Runs one qmllint over the given files and reads its JSON. An empty list
// with `error` set means the tool did not run or wrote no readable report.
QList<Finding> lint(const QStringList &files, const QDir &relativeTo, QString *error)
{
    QProcess tool;
    tool.setProgram(QStringLiteral(VDX_QMLLINT));
    // No --ignore-settings: qmllint 6.4 then drops the -I import paths too.
    QStringList args;
    const QStringList imports = QStringLiteral(VDX_QML_IMPORT_DIRS).split(QLatin1Char(','));
    for (const QString &import : imports)
        args << QStringLiteral("-I") << import;
    args << QStringLiteral("--json") << QStringLiteral("-");
    tool.setArguments(args + files);
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    tool.start();
    if (!tool.waitForStarted(-1) || !tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("qmllint did not run: %1").arg(tool.errorString());
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument report = QJsonDocument::fromJson(tool.readAllStandardOutput(), &parse);
    if (parse.error != QJsonParseError::NoError || !report.object().contains(QLatin1String("files"))) {
        *error = QStringLiteral("qmllint wrote no report: %1 %2")
                     .arg(parse.errorString(), QString::fromUtf8(tool.readAllStandardError()));
        return {};
    }
    QList<Finding> findings;
    const QJsonArray reported = report.object().value(QLatin1String("files")).toArray();
    for (const QJsonValue &entry : reported) {
        const QJsonObject file = entry.toObject();
        const QString name = relativeTo.relativeFilePath(file.value(QLatin1String("filename")).toString());
        const QJsonArray warnings = file.value(QLatin1String("warnings")).toArray();
        for (const QJsonValue &value : warnings) {
            const QJsonObject warning = value.toObject();
            if (warning.value(QLatin1String("type")).toString() == QLatin1String("info"))
                continue;
            const QString message = warning.value(QLatin1String("message")).toString();
            findings.append({name, kindOf(message),
                             QStringLiteral("%1:%2: %3")
                                 .arg(warning.value(QLatin1String("line")).toInt())
                                 .arg(warning.value(QLatin1String("column")).toInt())
                                 .arg(message)});
        }
    }
    return findings;
}

QStringList qmlFiles(const QDir &folder)
{
    QStringList files;
    const QStringList names = folder.entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        files.append(folder.absoluteFilePath(name));
    return files;
}

using Counts = QMap<QString, int>; // "<file> <kind>" -> warnings

QString key(const Finding &finding)
{
    return finding.file + QLatin1Char(' ') + finding.kind;
}

bool readBaseline(const QString &path, Counts *counts, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = fields.size() == 3;
        const int count = ok ? fields.at(2).toInt(&ok) : 0;
        if (!ok || count < 0 || !isHeld(fields.at(1))) {
            *error = QStringLiteral("%1:%2: expected \"<file> <kind> <count>\"").arg(path).arg(lineNumber);
            return false;
        }
        counts->insert(fields.at(0) + QLatin1Char(' ') + fields.at(1), count);
    }
    return true;
}

// A one-item screen with `body` inside its root, the fixture of the table tests.
bool writeScreen(QFile *file, const QString &body)
{
    if (!file->open(QIODevice::WriteOnly))
        return false;
    file->write(QStringLiteral("import QtQuick\nItem {\n %1\n}\n").arg(body).toUtf8());
    file->close();
    return true;
}

bool writeBaseline(const QString &path, const Counts &counts, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    QTextStream out(&file);
    out << "# qmllint warnings still allowed, per file and kind (written by tst_qmllint\n"
           "# with VDX_QMLLINT_WRITE_BASELINE=1). Counts may only go down.\n";
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out << it.key() << ' ' << it.value() << '\n';
    return out.status() == QTextStream::Ok;
}

} // namespace

class TstQmllint : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void modules();
    void suppressions_data();
    void suppressions();
    void moduleSuppressions();
};

// Each row is a screen with one fault of a kind held to the counts: the
// check is only as good as its reading of the tool's messages.
void TstQmllint::kinds_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("kind");
    QTest::newRow("clean") << "id: root\n property int count: 0\n width: root.count" << QString();
    QTest::newRow("name from elsewhere") << "width: someOuterName" << kUnqualified;
    QTest::newRow("unknown type") << "NoSuchType {}" << kUnresolvedType;
    QTest::newRow("property of an unknown type") << "property NoSuchType thing" << kUnresolvedType;
    QTest::newRow("read of a missing property") << "id: root\n width: root.noSuchProperty" << kMissingProperty;
    QTest::newRow("binding of a missing property") << "Rectangle { noSuchProperty: 1 }" << kMissingProperty;
}

void TstQmllint::kinds()
{
    QFETCH(QString, body);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("Screen.qml")));
    QVERIFY(writeScreen(&file, body));

    QString error;
    const QList<Finding> findings = lint({file.fileName()}, QDir(dir.path()), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList held;
    for (const Finding &finding : findings) {
        QCOMPARE(finding.file, QStringLiteral("Screen.qml"));
        if (isHeld(finding.kind) && !held.contains(finding.kind))
            held.append(finding.kind);
    }
    QCOMPARE(held, kind.isEmpty() ? QStringList() : QStringList{kind});
}

void TstQmllint::modules()
{
    const QDir source(QStringLiteral(VDX_SOURCE_DIR));
    const QStringList folders = QStringLiteral(VDX_QML_MODULE_FOLDERS).split(QLatin1Char(','));
    Counts counts;
    Counts others;
    QMap<QString, QStringList> where;
    for (const QString &folder : folders) {
        const QStringList files = qmlFiles(QDir(source.filePath(folder)));
        QVERIFY2(!files.isEmpty(), qPrintable(folder));
        QString error;
        const QList<Finding> findings = lint(files, source, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const Finding &finding : findings) {
            if (!isHeld(finding.kind)) {
                others[folder] += 1;
                continue;
            }
            counts[key(finding)] += 1;
            where[key(finding)].append(finding.where);
        }
    }

    const QString baselinePath = QStringLiteral(VDX_QMLLINT_BASELINE);
    if (qEnvironmentVariableIsSet("VDX_QMLLINT_WRITE_BASELINE")) {
        QString error;
        QVERIFY2(writeBaseline(baselinePath, counts, &error), qPrintable(error));
    }
    Counts baseline;
    QString error;
    QVERIFY2(readBaseline(baselinePath, &baseline, &error), qPrintable(error));

    QMap<QString, int> totals;
    QStringList above;
    int lower = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        totals[it.key().section(QLatin1Char(' '), 1)] += it.value();
        const int allowed = baseline.value(it.key(), 0);
        if (it.value() > allowed)
            above.append(QStringLiteral("%1: %2 warnings, %3 allowed\n    %4")
                             .arg(it.key())
                             .arg(it.value())
                             .arg(allowed)
                             .arg(where.value(it.key()).join(QLatin1String("\n    "))));
    }
    for (auto it = baseline.cbegin(); it != baseline.cend(); ++it)
        lower += counts.value(it.key(), 0) < it.value() ? 1 : 0;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        qInfo("%s: %d", qPrintable(it.key()), it.value());
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        qInfo("%s: %d warnings of other kinds, not held", qPrintable(it.key()), it.value());
    if (lower > 0)
        qInfo("%d counts are below the baseline: write it again to hold the gain", lower);
    QVERIFY2(above.isEmpty(), qPrintable(above.join(QLatin1Char('\n'))));
}

namespace {

const QString kDirective = QStringLiteral("// qmllint disable unqualified");

// The name a warning points at: the identifier that starts at its column.
QString nameAt(const QString &line, int column)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*"));
    const QRegularExpressionMatch match = identifier.match(line.mid(qMax(0, column - 1)));
    return match.hasMatch() ? match.captured(0) : QString();
}

// Reads one folder's directives: every fault found goes to `faults`, the
// lines rightly let through are counted in `suppressed`.
void checkSuppressions(const QDir &dir, const QString &label, QStringList *faults, int *suppressed)
{
    static const QRegularExpression anyDirective(QStringLiteral("qmllint\\s+(disable|enable)"));
    static const QRegularExpression idDeclaration(QStringLiteral("\\bid\\s*:\\s*([A-Za-z_][A-Za-z0-9_]*)"));
    // The folder is read again from a copy without the directives: the whole
    // folder, so that its files and scripts resolve as they do in place.
    QTemporaryDir copy;
    if (!copy.isValid()) {
        faults->append(QStringLiteral("no temporary folder for %1").arg(label));
        return;
    }
    QMap<QString, QList<int>> marked; // file name -> lines (1-based) carrying the directive
    QMap<QString, QStringList> lines;
    QMap<QString, QSet<QString>> ids;
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile in(dir.filePath(name));
        if (!in.open(QIODevice::ReadOnly)) {
            faults->append(QStringLiteral("cannot read %1: %2").arg(in.fileName(), in.errorString()));
            continue;
        }
        QByteArray content = in.readAll();
        if (name.endsWith(QLatin1String(".qml"))) {
            QStringList text = QString::fromUtf8(content).split(QLatin1Char('\n'));
            for (int i = 0; i < text.size(); ++i) {
                QString &line = text[i];
                if (!anyDirective.match(line).hasMatch())
                    continue;
                const QString where = QStringLiteral("%1/%2:%3").arg(label, name).arg(i + 1);
                if (!line.trimmed().endsWith(kDirective) || line.count(QLatin1String("qmllint")) != 1) {
                    faults->append(where + QStringLiteral(": a qmllint directive other than a trailing \"") + kDirective
                                   + QLatin1Char('"'));
                    continue;
                }
                marked[name].append(i + 1);
                line.truncate(line.lastIndexOf(kDirective));
            }
            QSet<QString> declared;
            for (const QString &line : std::as_const(text)) {
                auto it = idDeclaration.globalMatch(line);
                while (it.hasNext())
                    declared.insert(it.next().captured(1));
            }
            ids.insert(name, declared);
            lines.insert(name, text);
            content = text.join(QLatin1Char('\n')).toUtf8();
        }
        QFile out(copy.filePath(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            faults->append(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
    }
    if (marked.isEmpty())
        return;
    QStringList files;
    for (auto it = marked.cbegin(); it != marked.cend(); ++it)
        files.append(copy.filePath(it.key()));
    QString error;
    const QList<Finding> findings = lint(files, QDir(copy.path()), &error);
    if (!error.isEmpty()) {
        faults->append(error);
        return;
    }
    QMap<QString, QSet<int>> answered; // lines where the tool flagged an id of the same file
    for (const Finding &finding : findings) {
        const int line = finding.where.section(QLatin1Char(':'), 0, 0).toInt();
        if (!marked.value(finding.file).contains(line))
            continue;
        const QString where = QStringLiteral("%1/%2:%3").arg(label, finding.file, finding.where);
        if (finding.kind != kUnqualified) {
            faults->append(where + QStringLiteral(" (only unqualified reads of ids may be let through)"));
            continue;
        }
        const int column = finding.where.section(QLatin1Char(':'), 1, 1).toInt();
        const QString name = nameAt(lines.value(finding.file).value(line - 1), column);
        if (!ids.value(finding.file).contains(name)) {
            faults->append(where + QStringLiteral(" (\"%1\" is not an id of this file)").arg(name));
            continue;
        }
        answered[finding.file].insert(line);
    }
    for (auto it = marked.cbegin(); it != marked.cend(); ++it) {
        for (int line : it.value()) {
            if (answered.value(it.key()).contains(line))
                ++*suppressed;
            else
                faults->append(QStringLiteral("%1/%2:%3: the directive lets nothing through; take it out")
                                   .arg(label, it.key())
                                   .arg(line));
        }
    }
}

} // namespace

// Each row is a folder of one screen: whether its directives are let stand.
void TstQmllint::suppressions_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("fault"); // a part of the expected fault text; empty: none
    const QString view = QStringLiteral("id: root\n property int size: 3\n"
                                        " ListView {\n model: 2\n delegate: Rectangle {\n width: %1\n }\n }");
    QTest::newRow("id of the file inside a delegate") << view.arg("root.size " + kDirective) << QString();
    QTest::newRow("name of another file") << view.arg("outerName " + kDirective) << "is not an id of this file";
    QTest::newRow("nothing to let through") << view.arg("10 " + kDirective) << "lets nothing through";
    QTest::newRow("another category") << view.arg("root.size // qmllint disable") << "a qmllint directive other than";
    QTest::newRow("a block") << "// qmllint disable unqualified\n width: outerName\n // qmllint enable unqualified"
                             << "a qmllint directive other than";
}

void TstQmllint::suppressions()
{
    QFETCH(QString, body);
    QFETCH(QString, fault);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("Screen.qml")));
    QVERIFY(writeScreen(&file, body));

    QStringList faults;
    int suppressed = 0;
    checkSuppressions(QDir(dir.path()), QStringLiteral("fixture"), &faults, &suppressed);
    if (fault.isEmpty()) {
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(suppressed, 1);
    } else {
        QVERIFY2(!faults.isEmpty() && faults.join(QLatin1Char('\n')).contains(fault),
                 qPrintable(faults.join(QLatin1Char('\n'))));
    }
}

void TstQmllint::moduleSuppressions()
{
    const QDir source(QStringLiteral(VDX_SOURCE_DIR));
    const QStringList folders = QStringLiteral(VDX_QML_MODULE_FOLDERS).split(QLatin1Char(','));
    QStringList faults;
    int suppressed = 0;
    for (const QString &folder : folders)
        checkSuppressions(QDir(source.filePath(folder)), folder, &faults, &suppressed);
    qInfo("%d lines read ids of their own file inside a component", suppressed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TstQmllint)
#include "tst_qmllint.moc"
