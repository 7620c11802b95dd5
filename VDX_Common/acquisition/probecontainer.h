#pragma once

#include "vdxcommon_global.h"

#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickPaintedItem>

#include <atomic>

namespace Globals {
// The native window of the live-probe panel's hidden window, recorded for
// probe libraries that want a window to post to. Nothing on Linux reads it.
VDX_COMMON_EXPORT extern std::atomic<quintptr> g_hwnd;
} // namespace Globals

// The root item of the live-probe panel. It paints nothing; it only knows how
// to find the panel's hidden window.
class VDX_COMMON_EXPORT ProbeContainer : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ProbeContainer(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

    // Stores the native id of the first child object named "hiddenWindow"
    // that is a window; without one nothing changes.
    Q_INVOKABLE void findWinID();
};
