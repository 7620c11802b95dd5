// The screens are read by qmllint as the engine will read them. A name the
// tool cannot place, a type it cannot resolve or a property it cannot find is
// a line that can only fail when it runs, in front of a user; those warnings
// may not grow beyond the counts checked in beside this test.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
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
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("import QtQuick\nItem {\n %1\n}\n").arg(body).toUtf8());
    file.close();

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

QTEST_GUILESS_MAIN(TstQmllint)
#include "tst_qmllint.moc"
