import QtQuick
import QtTest
import VDXCommon
import "../qmlsupport/settle.js" as Settle

// The export popup: the content and format flags with their rules, the PDF
// row, the count text, the resize on a hidden row, confirmation and closing,
// and the keyboard order.
TestHost {
    id: host

    Component { id: popupComponent; ExportDocumentsPopup {} }

    TestCase {
        name: "ExportDocumentsPopup"
        when: windowShown

        function init() { host.resetHost(); KeyboardNavigation.enableKeyboardNavigation = false }
        function c(p, name) { return findChild(p.contentItem, name) }
        function flags(p) {
            return [p._results, p._data, p._aggregated, p._csv, p._tsv, p._pdf]
        }
        function openPopup(props) {
            var p = createTemporaryObject(popupComponent, host, props || {})
            p.open()
            tryCompare(p, "opened", true)
            tryCompare(p.contentItem, "opacity", 1)
            return p
        }

        function test_rules() {
            var p = openPopup({ showAggregatedOption: true })
            compare(flags(p), [true, false, false, true, false, false])
            mouseClick(c(p, "radioPdfButton"))
            compare(flags(p), [true, false, false, false, false, true])
            mouseClick(c(p, "exportData"))           // PDF falls back to CSV, row hidden
            compare(flags(p), [false, true, false, true, false, false])
            verify(!c(p, "radioPDF").visible)
            mouseClick(c(p, "exportResults"))        // row back, CSV stays
            compare(flags(p), [true, false, false, true, false, false])
            verify(c(p, "radioPDF").visible)
            mouseClick(c(p, "radioTsvButton"))
            mouseClick(c(p, "exportData"))           // TSV stays
            compare(flags(p), [false, true, false, false, true, false])
            mouseClick(c(p, "exportAggregated"))
            compare(flags(p), [false, false, true, false, true, false])
            p.setOption(1)
            compare(flags(p).slice(3), [false, true, false])
            p.setOption(3)
            compare(flags(p).slice(3), [false, false, false])
            p.close()
        }

        function test_aggregatedFallsBack() {
            var p = openPopup({ showAggregatedOption: true })
            mouseClick(c(p, "exportAggregated"))
            p.showAggregatedOption = false
            compare(flags(p).slice(0, 3), [true, false, false])
            verify(c(p, "radioPDF").visible)
            p.close()
        }

        function test_countText_data() {
            return [
                { tag: "none", s: 0, d: 0, text: "" },
                { tag: "studies", s: 3, d: 0, text: "SELECTED STUDIES: 3    " },
                { tag: "both", s: 2, d: 5, text: "SELECTED STUDIES: 2    SELECTED DOCUMENTS: 5" },
                { tag: "documents", s: 0, d: 5, text: "SELECTED DOCUMENTS: 5" }
            ]
        }

        function test_countText(data) {
            var p = createTemporaryObject(popupComponent, host, { nStudies: data.s, nDocuments: data.d })
            compare(p.countText, data.text)
        }

        function test_resizeOnHiddenRow() {
            var p = openPopup()
            var h = p.height
            compare(h, p.targetHeight)
            var lowest = 1
            var watch = function() { lowest = Math.min(lowest, p.contentItem.opacity) }
            p.contentItem.opacityChanged.connect(watch)
            mouseClick(c(p, "exportData"))
            tryCompare(p, "height", h - 70, 1000)      // two rows per column
            tryCompare(p.contentItem, "opacity", 1, 1000)
            compare(lowest, 0)                         // faded out, then in again
            p.contentItem.opacityChanged.disconnect(watch)
            mouseClick(c(p, "exportResults"))
            tryCompare(p, "height", h, 1000)
            p.close()
            // With the aggregated tile the left column is the taller: no change.
            var q = openPopup({ showAggregatedOption: true })
            var hq = q.height
            mouseClick(c(q, "exportData"))
            Settle.picture(this, host) // nothing more comes of it
            compare(q.height, hq)
            q.close()
        }

        function test_confirm() {
            var p = openPopup()
            var exports = 0
            p.makeExport.connect(() => exports++)
            var before = flags(p)
            mouseClick(c(p, "exportButton"))
            compare(exports, 1)
            mouseClick(c(p, "exportRect"), 3, 3)
            compare(exports, 2)
            compare(p.visible, true)
            compare(flags(p), before)
            keyClick(Qt.Key_Escape)
            tryCompare(p, "visible", false)
            compare(exports, 2)
        }

        function test_pressOutsideCloses() {
            var p = openPopup()
            mouseClick(host, 2, 2)
            tryCompare(p, "visible", false)
        }

        function test_keyboardOrder() {
            KeyboardNavigation.enableKeyboardNavigation = true
            KeyboardNavigation.keyboardActive = true
            var p = openPopup()
            Settle.picture(this, host)
            var order = ["cancelButtonS", "exportResults", "exportData", "radioCsvButton",
                         "radioTsvButton", "radioPdfButton", "exportRect", "cancelButtonS"]
            verify(c(p, order[0]).activeFocus)
            for (var i = 1; i < order.length; ++i) {
                keyClick(Qt.Key_Tab)
                verify(c(p, order[i]).activeFocus, order[i])
            }
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Space)                     // on "Results and Data"
            compare(p._data, true)
            mouseClick(c(p, "exportResults"))
            c(p, "exportData").forceActiveFocus()
            KeyboardNavigation.enableKeyboardNavigation = false
            keyClick(Qt.Key_Space)                     // keys do nothing without navigation
            compare(p._data, false)
            KeyboardNavigation.enableKeyboardNavigation = true
            p.close()
            tryCompare(p, "visible", false)
            compare(focusManager.groupStack.length, 0)
        }
    }
}
