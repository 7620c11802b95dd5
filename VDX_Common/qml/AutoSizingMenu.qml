import QtQuick
import QtQuick.Controls.Basic

// A menu as wide as its widest item (at least 100).
Menu {
    width: {
        var widest = 0
        var padding = 0
        for (var i = 0; i < count; ++i) {
            var item = itemAt(i) as Control
            if (!item)
                continue
            widest = Math.max(widest, item.contentItem ? item.contentItem.implicitWidth : 0)
            padding = Math.max(padding, item.padding)
        }
        return Math.max(100, widest + 2 * padding + 20)
    }
}
