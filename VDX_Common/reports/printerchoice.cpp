// The default-printer switch around a conversion: the converter prints
// through the system default printer on some systems, so a local virtual PDF
// or XPS printer is made the default while it runs.

#include "reports/reportgenerator.h"

#include "printers/printers.h"

namespace {

// The words must be lower case, because printerScore passes a lower-cased name and the search is
// case-sensitive. A word counts wherever it stands in the name.
bool containsAny(const QString &name, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (name.contains(QLatin1String(w)))
            return true;
    return false;
}

} // namespace

// The rules add up, so an exact name also earns the points for the words in it: a local "Microsoft
// Print to PDF" gets 50 + 1000 + 300 = 1350, a local "HP LaserJet" 50 - 150 = -100. A word list
// counts once, however many of its words match.
int ReportGenerator::printerScore(const QString &printerName, bool local, bool network)
{
    const QString name = printerName.toLower();
    int score = 0;
    if (network)
        score -= 1000;
    if (local)
        score += 50;
    if (name == QLatin1String("microsoft print to pdf"))
        score += 1000;
    else if (name == QLatin1String("microsoft xps document writer"))
        score += 950;
    else if (name == QLatin1String("fax"))
        score += 900;
    if (name.contains(QLatin1String("pdf")))
        score += 300;
    if (name.contains(QLatin1String("xps")))
        score += 250;
    if (name.contains(QLatin1String("onenote")))
        score += 220;
    if (name.contains(QLatin1String("fax")))
        score += 200;
    if (containsAny(name, {"pdfcreator", "cutepdf", "adobe pdf", "bullzip"}))
        score += 260;
    if (containsAny(name, {"hp", "canon", "epson", "brother", "ricoh", "xerox", "kyocera", "lexmark", "laserjet",
                           "deskjet", "officejet", "pixma", "ecotank", "workforce", "bizhub", "taskalfa"}))
        score -= 150;
    if (containsAny(name, {"redirected", "remote"}))
        score -= 500;
    return score;
}

QString ReportGenerator::choosePrinter(const QList<ReportPrinter> &printers)
{
    // Below the lowest possible sum, -1000 - 150 - 500 = -1650, so the first printer always
    // becomes the first winner.
    int best = -9999;
    QString winner;
    for (const ReportPrinter &p : printers) {
        const int score = printerScore(p.name, p.local, p.network);
        if (score > best) {
            best = score;
            winner = p.name;
        }
    }
    // A local printer that fits no other rule has 50 and is not chosen. An empty list leaves -9999
    // and also answers empty.
    return best >= 150 ? winner : QString();
}

QString ReportGenerator::findPreferredPrinter()
{
    QList<vdx::platform::PrinterInfo> found;
    // A failed listing counts as no suitable printer, and ReportRun::start then leaves the default
    // alone.
    if (!vdx::platform::enumeratePrinters(found))
        return QString();
    QList<ReportPrinter> printers;
    for (const vdx::platform::PrinterInfo &p : std::as_const(found))
        printers.append({p.name, p.local, p.network});
    return choosePrinter(printers);
}

QString ReportGenerator::getDefaultPrinter()
{
    return vdx::platform::defaultPrinter();
}

bool ReportGenerator::setDefaultPrinter(const QString &name)
{
    return vdx::platform::setDefaultPrinter(name);
}
