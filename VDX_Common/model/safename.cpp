/*
 * Checks a name as a single path component and builds its path inside a folder.
 */
#include "model/safename.h"

#include <QFileInfo>

namespace vdx {

bool isSafeFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString childPath(const QDir &dir, const QString &name)
{
    if (!isSafeFileName(name))
        return QString();
    // Both sides are cleaned, so they compare as text: "/data/p" plus "a.png" gives
    // "/data/p/a.png", whose folder is "/data/p" again.
    const QString base = QDir::cleanPath(dir.absolutePath());
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + name);
    if (QFileInfo(path).absolutePath() != base)
        return QString();
    return path;
}

} // namespace vdx
