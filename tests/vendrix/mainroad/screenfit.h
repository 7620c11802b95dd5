#pragma once

// What an operator would see go wrong in a window of the default size: items
// that draw outside the window or outside the popup that holds them, and the
// QML engine's warnings and errors. Published to the walks as "screenFit".

#include <QObject>
#include <QStringList>
#include <QVariantList>

class QQmlEngine;
class QQuickItem;

class ScreenFit : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Every visible item that draws something and whose drawn rectangle
    // leaves the window or its popup, one line each: its type, the nearest
    // names above it, the QML file it comes from and where it lies. A clip
    // of an ancestor does not excuse it (a field cut by its panel's edge is
    // still cut), but what a clipping Flickable (list, table, scroll view)
    // or a clipping viewport named in `viewports` (a picture that pans and
    // zooms) holds moves under its edge by design and is left out. Empty
    // when everything fits.
    Q_INVOKABLE QStringList outside(QObject *window, const QStringList &viewports = {}) const;

    // Every shown tooltip that another popup, or the dimming of a modal one,
    // is drawn over: the pointer asked for the tip, so it must read whole
    // whatever popup lies where it shows. One line each; empty when none.
    Q_INVOKABLE QStringList coveredTips(QObject *window) const;

    // The popups shown over the window, tooltips left out, one line each.
    Q_INVOKABLE QStringList shownPopups(QObject *window) const;

    // The two value labels of a graph item as the window shows them now:
    // for each its text and its contrast with what lies around it
    // ({"text", "contrast"}), measured on a grab of the window.
    Q_INVOKABLE QVariantList valueLabelContrasts(QObject *graph) const;

    // The QML engine's warnings and errors since the last clear (a screen's
    // own console lines are left to the walk's verdict on its output).
    Q_INVOKABLE QStringList qmlMessages() const;
    Q_INVOKABLE void clearQmlMessages();

    // From now on every warning and error of `engine` is recorded. The
    // engine tells them as it logs them; a message handler would see none
    // while Qt Test runs, as its own handler passes nothing on.
    static void recordQmlMessages(QQmlEngine *engine);
};
