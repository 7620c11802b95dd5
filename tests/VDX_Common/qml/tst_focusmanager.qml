import QtQuick
import QtTest
import VDXCommon

// The focus manager: next, previous, push, pop, adopting changed group lists
// and refusing invalid targets.
TestHost {
    id: host

    Rectangle { id: a; objectName: "a"; width: 10; height: 10; property bool disarmed: false }
    Rectangle { id: b; objectName: "b"; width: 10; height: 10; property bool disarmed: false }
    Rectangle { id: c; objectName: "c"; width: 10; height: 10; property bool disarmed: false }
    Item {
        id: withInner
        width: 10; height: 10
        property Item defaultFocusItem: inner
        Item { id: inner; width: 5; height: 5 }
    }
    ListView { id: emptyList; width: 10; height: 10; model: 0 }
    ListView { id: fullList; width: 10; height: 10; model: 2; delegate: Item { width: 5; height: 5 } }
    Item {
        id: screen
        property var focusGroups: [a, b]
    }

    TestCase {
        name: "FocusManager"
        when: windowShown

        function init() {
            host.resetHost()
            for (var item of [a, b, c]) {
                item.visible = true
                item.enabled = true
                item.disarmed = false
            }
            screen.focusGroups = [a, b]
        }

        function test_nextSkipsInvalidAndWraps() {
            focusManager.groups = [a, b, c]
            b.enabled = false
            focusManager.focusGroupItem(a)
            verify(a.activeFocus)
            focusManager.focusNextGroup()
            compare(focusManager.currentIndex, 2)
            verify(c.activeFocus)
            focusManager.focusNextGroup()
            compare(focusManager.currentIndex, 0)
            verify(a.activeFocus)
        }

        function test_invalidTargets_data() {
            return [
                { tag: "hidden", prop: "visible", value: false },
                { tag: "disabled", prop: "enabled", value: false },
                { tag: "disarmed", prop: "disarmed", value: true }
            ]
        }

        function test_invalidTargets(data) {
            focusManager.groups = [a, b]
            b[data.prop] = data.value
            verify(!focusManager.isValidSelectable(b))
            verify(focusManager.isValidSelectable(a))
            verify(!focusManager.isValidSelectable(null))
            verify(!focusManager.isValidSelectable(emptyList))
            verify(focusManager.isValidSelectable(fullList))
        }

        function test_allInvalidLeavesFocus() {
            focusManager.groups = [a, b]
            focusManager.focusGroupItem(a)
            a.enabled = false
            b.enabled = false
            focusManager.focusNextGroup()
            compare(focusManager.currentIndex, 0)
            focusManager.focusPreviousGroup()
            compare(focusManager.currentIndex, 0)
        }

        function test_previousFromNoneStartsAtLast() {
            focusManager.groups = [a, b, c]
            focusManager.currentIndex = -1
            focusManager.focusPreviousGroup()
            compare(focusManager.currentIndex, 2)
            focusManager.focusPreviousGroup()
            compare(focusManager.currentIndex, 1)
            verify(b.activeFocus)
        }

        function test_defaultFocusItemTakesFocus() {
            focusManager.groups = [a, withInner]
            focusManager.focusGroupItem(withInner)
            verify(inner.activeFocus)
            compare(focusManager.currentIndex, 1)
        }

        function test_unknownGroupLogsAndKeepsState() {
            focusManager.groups = [a, b]
            focusManager.focusGroupItem(a)
            focusManager.focusGroupItem(c)
            compare(focusManager.currentIndex, 0)
            focusManager.focusGroup(7)
            compare(focusManager.currentIndex, 0)
        }

        function test_ensureValidFocus() {
            focusManager.groups = [a, b, c]
            focusManager.focusGroupItem(a)
            focusManager.ensureValidFocus(a)
            compare(focusManager.currentIndex, 0)
            a.visible = false
            focusManager.ensureValidFocus(b)
            compare(focusManager.currentIndex, 0)
            focusManager.ensureValidFocus(a)
            compare(focusManager.currentIndex, 1)
        }

        function test_pushThenPopRestores() {
            focusManager.groups = [a, b]
            focusManager.focusGroupItem(b)
            focusManager.pushGroups([c])
            compare(focusManager.currentIndex, -1)
            compare(focusManager.groups.length, 1)
            tryVerify(function() { return c.activeFocus })
            compare(focusManager.currentIndex, 0)
            focusManager.popGroups()
            compare(focusManager.currentIndex, 1)
            verify(b.activeFocus)
            focusManager.popGroups()
            compare(focusManager.groups.length, 2)
        }

        function test_popMovesOnWhenSavedGroupGone() {
            focusManager.groups = [a, b, c]
            focusManager.focusGroupItem(b)
            focusManager.pushGroups([withInner])
            b.enabled = false
            focusManager.popGroups()
            compare(focusManager.currentIndex, 2)
        }

        function test_sourceChangesAreAdopted() {
            focusManager.groups = [c]
            focusManager.pushGroups(screen.focusGroups, screen)
            tryVerify(function() { return a.activeFocus })
            // The focused group stays focused while it remains in the list.
            screen.focusGroups = [c, a]
            compare(focusManager.groups.length, 2)
            compare(focusManager.currentIndex, 1)
            verify(a.activeFocus)
            // It is gone: the next valid group after it in the old list, when present.
            screen.focusGroups = [c]
            compare(focusManager.currentIndex, 0)
            verify(c.activeFocus)
            focusManager.popGroups()
        }
    }
}
