#pragma once

// Every QObject alive in the process, kept through QtCore's object hooks
// (installed before the application object, so nothing is missed): their
// number, and their number per class for the objects of the GUI thread.
// QML types count under their file's name ("SingleStudy", not
// "SingleStudy_QMLTYPE_12").

#include <QHash>
#include <QString>

namespace census {

// Chains to any hooks already there; call before the QApplication.
void install();
qint64 liveObjects();
// Per class, for objects of the calling (GUI) thread; those of other threads
// count as "(other threads)".
QHash<QString, qint64> byClass();

} // namespace census
