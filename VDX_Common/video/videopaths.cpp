/*
 * Turns a file name or file URL into an absolute path, relative names being resolved against the
 * working directory, and locates helper programs.
 */
#include "video/videopaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>

namespace vdx {

QString localPath(const QString &nameOrUrl)
{
    if (nameOrUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(nameOrUrl).toLocalFile();
    return nameOrUrl;
}

QString mediaFilePath(const QString &nameOrUrl)
{
    const QString path = localPath(nameOrUrl);
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString toolPath(const QString &name)
{
    const QFileInfo beside(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
    // A folder or a non-executable file of that name is passed over, so the PATH search still
    // runs.
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(name);
}

} // namespace vdx
