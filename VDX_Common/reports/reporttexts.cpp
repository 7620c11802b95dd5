/*
 * Builds report lines by trimming each part, dropping the blank ones and joining the rest in
 * order.
 */
#include "reports/reporttexts.h"

namespace vdx::report {

QString joinPresent(const QStringList &parts, const QString &separator)
{
    QStringList present;
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            present.append(trimmed);
    }
    return present.join(separator);
}

} // namespace vdx::report
