#include "printers/printers.h"

// Linux offers no spooler whose default printer the converter would follow:
// the list is empty and there is no default to switch.
namespace vdx::platform {

bool enumeratePrinters(QList<PrinterInfo> &out)
{
    out.clear();
    return true;
}

QString defaultPrinter()
{
    return QString();
}

bool setDefaultPrinter(const QString &)
{
    return false;
}

} // namespace vdx::platform
