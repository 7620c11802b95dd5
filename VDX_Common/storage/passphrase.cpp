#include "storage/passphrase.h"

#include "storage/datadirs.h"

#include <QFile>
#include <QRandomGenerator>

namespace storage {

namespace {
const char kEnvName[] = "VDX_ARCHIVE_PASSPHRASE";
}

QString passphraseFilePath()
{
    return getDataDirPath() + QStringLiteral("/archive.key");
}

QString resolvePassphrase(bool mayCreate, QString *error)
{
    const QString fromEnv = qEnvironmentVariable(kEnvName);
    if (!fromEnv.isEmpty())
        return fromEnv;

    const QString path = passphraseFilePath();
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Unable to read the archive pass phrase file %1: %2")
                             .arg(path, file.errorString());
            return QString();
        }
        const QString stored = QString::fromUtf8(file.readAll()).trimmed();
        if (stored.isEmpty() && error)
            *error = QStringLiteral("The archive pass phrase file %1 is empty").arg(path);
        return stored;
    }
    if (!mayCreate) {
        if (error)
            *error = QStringLiteral("No archive pass phrase: %1 is missing and %2 is not set")
                         .arg(path, QLatin1String(kEnvName));
        return QString();
    }

    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QString phrase = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex());
    // Created owner-only from the first byte on; NewOnly never follows a file
    // that appeared meanwhile.
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = QStringLiteral("Unable to store the archive pass phrase in %1: %2")
                         .arg(path, out.errorString());
        return QString();
    }
    const QByteArray bytes = phrase.toUtf8();
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!written) {
        if (error)
            *error = QStringLiteral("Unable to store the archive pass phrase in %1: %2")
                         .arg(path, out.errorString());
        QFile::remove(path);
        return QString();
    }
    return phrase;
}

QString keyStatement(const QString &passphrase)
{
    QString quoted = passphrase;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("PRAGMA key = '%1';").arg(quoted);
}

} // namespace storage
