#pragma once

// Every QObject alive in the process, kept through QtCore's object hooks
// (installed before the application object, so nothing is missed): their
// number, and their number per class for the objects of the GUI thread.
// QML types count under their file's name ("SingleStudy", not
// "SingleStudy_QMLTYPE_12").
// From markOrigins() on, each new object's call stack at its construction is
// kept too, so that the objects still alive later can be traced to the code
// that made them.

#include <QHash>
#include <QSet>
#include <QString>

namespace census {

// Chains to any hooks already there; call before the QApplication.
void install();
qint64 liveObjects();
// Per class, for objects of the calling (GUI) thread; those of other threads
// count as "(other threads)".
QHash<QString, qint64> byClass();

// Keeps the construction stack of every object made from now on.
void markOrigins();
// The objects of the classes `only` made since markOrigins() and still
// alive, grouped by class and construction stack, largest group first: at
// most `top` groups, each as a count, the class (with its parent's) and the
// stack's frames in lines.
QString survivors(const QSet<QString> &only, int top);

// A return address as "library+0xoffset symbol".
QString frameText(void *address);

} // namespace census
