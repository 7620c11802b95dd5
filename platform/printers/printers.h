#pragma once

#include <QList>
#include <QString>

// The system's printers as the report generator sees them: local printers and
// printer connections with their attribute bits, the default printer, and
// setting the default by name.
namespace vdx::platform {

struct PrinterInfo
{
    QString name;
    bool local = false;
    bool network = false;
};

// False when the list cannot be read; `out` then stays empty.
bool enumeratePrinters(QList<PrinterInfo> &out);

// The default printer's name; empty when there is none or it cannot be read.
QString defaultPrinter();

// True when the system's default printer is now `name`.
bool setDefaultPrinter(const QString &name);

} // namespace vdx::platform
