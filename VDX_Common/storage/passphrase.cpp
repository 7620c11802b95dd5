#include "storage/passphrase.h"

#include "storage/datadirs.h"
#include "storage/fileops.h"
#include "storage/storage_p.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

namespace storage {

namespace {

const char kEnvName[] = "VDX_ARCHIVE_PASSPHRASE";

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Made at random, written under a temporary name and renamed into place, so a
// start killed on the way leaves either no key file or a complete one.
QString makeAndStorePassphrase(const QString &path, QString *error)
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QString phrase =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex());
    const QString temporary = path + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    QString why;
    if (!writeFileDurably(temporary, phrase.toUtf8(), &why)) {
        setError(error, trText("Unable to store the archive pass phrase in %1: %2").arg(path, why));
        return QString();
    }
    notifyStartStep(ArchiveStartStep::KeyWritten);
    if (!replaceFile(temporary, path, &why)) {
        QFile::remove(temporary);
        setError(error, trText("Unable to store the archive pass phrase in %1: %2").arg(path, why));
        return QString();
    }
    syncDirectory(getDataDirPath());
    return phrase;
}

} // namespace

QString passphraseFilePath()
{
    return getDataDirPath() + QStringLiteral("/archive.key");
}

QString passphraseSource()
{
    if (!qEnvironmentVariable(kEnvName).isEmpty())
        return trText("the environment variable %1").arg(QLatin1String(kEnvName));
    return trText("the file %1").arg(passphraseFilePath());
}

QString resolvePassphrase(bool mayCreate, QString *error)
{
    const QString fromEnv = qEnvironmentVariable(kEnvName);
    if (!fromEnv.isEmpty())
        return fromEnv;

    const QString path = passphraseFilePath();
    QFile file(path);
    if (file.exists()) {
        QString problem;
        if (!file.open(QIODevice::ReadOnly)) {
            problem = trText("The archive pass phrase file %1 cannot be read (%2).").arg(path, file.errorString());
        } else {
            const QString stored = QString::fromUtf8(file.readAll()).trimmed();
            if (!stored.isEmpty())
                return stored;
            problem = trText("The archive pass phrase file %1 is empty.").arg(path);
        }
        // Beside no archive the file opens nothing and can be made anew;
        // beside one it is the only way in.
        if (!mayCreate) {
            setError(error, problem + QLatin1Char(' ')
                                + trText("The archive in %1 and its backups cannot be opened without it: put "
                                         "the file back from a copy, or set the environment variable %2 to the "
                                         "pass phrase. Nothing was changed.")
                                      .arg(getDataDirPath(), QLatin1String(kEnvName)));
            return QString();
        }
        file.close();
    } else if (!mayCreate) {
        setError(error, trText("No archive pass phrase: %1 is missing and %2 is not set. The archive in %3 and its "
                               "backups cannot be opened without it. Nothing was changed.")
                            .arg(path, QLatin1String(kEnvName), getDataDirPath()));
        return QString();
    }
    return makeAndStorePassphrase(path, error);
}

QString keyStatement(const QString &passphrase)
{
    QString quoted = passphrase;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("PRAGMA key = '%1';").arg(quoted);
}

} // namespace storage
