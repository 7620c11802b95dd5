#pragma once

#include "vdxcommon_global.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// The wheel for a popup opened over a modal one. The popup layer of Qt 6.4
// (the window's overlay) filters the wheel events of its window and drops
// every one that an open modal popup does not hold, also when the pointer
// lies over a popup stacked above that modal one: in a review opened from the
// study view, or the list of a combo box in a modal editor, the wheel reached
// nothing. An instance filters the window's events ahead of the overlay and
// takes only such a wheel: one over a popup that no modal popup above covers
// while a modal popup lies beneath it. That wheel goes to the window's items
// as it does when the popup is the only one open, and stops at the popup when
// its items leave it unused; every other event goes on to the overlay as before.
class VDX_COMMON_EXPORT WheelOverPopups : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The window's overlay (Overlay.overlay); the instance watches its window.
    Q_PROPERTY(QQuickItem *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)

public:
    explicit WheelOverPopups(QObject *parent = nullptr);
    ~WheelOverPopups() override;

    QQuickItem *overlay() const { return m_overlay; }
    void setOverlay(QQuickItem *overlay);

signals:
    void overlayChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void unwatch();

    QPointer<QQuickItem> m_overlay;
    QPointer<QQuickWindow> m_window;
};
