import QtQuick

// A row of dots, one per page, with the current page's dot filled.
Rectangle {
    id: root
    width: 90
    height: 10
    color: "transparent"

    property int pageNumber: 0
    property int currentPage: 0

    Row {
        x: 0
        y: 0
        spacing: 0
        Item { width: 10; height: 10 }
        Repeater {
            model: Math.max(0, root.pageNumber)
            Row {
                id: pageDot
                required property int index
                spacing: 0
                Rectangle {
                    width: 10
                    height: 10
                    radius: 5
                    border.width: 2
                    border.color: "darkgray"
                    color: pageDot.index === root.currentPage ? "darkgray" : "transparent" // qmllint disable unqualified
                }
                Item { width: 10; height: 10 }
            }
        }
    }
}
