import QtQuick

// Moves the keyboard focus between the ordered focus groups of the current
// screen or popup, and keeps a stack of group lists so a popup can take the
// keyboard and give it back. The main window holds one for its screens;
// they reach it as `KeyboardNavigation.focusManager`.
QtObject {
    id: manager

    property var groups: []
    property var groupStack: []
    property int currentIndex: 0

    property var timer: null
    property bool focusHandled: false

    function isValidSelectable(item) {
        if (!item)
            return false
        var kind = String(item)
        if (kind.indexOf("CanvasManager") === 0)
            return item.visible === true && item.enabled === true && item.numElements > 0
        if (kind.indexOf("ROI_Rectangle") === 0 && item.visible === true)
            item.enabled = true
        if (item.visible !== true || item.enabled !== true || item.disarmed === true)
            return false
        // A list view without rows has nothing to focus.
        if (typeof item.positionViewAtIndex === "function" && item.count === 0)
            return false
        return true
    }

    function canTakeFocus(item) {
        return item && typeof item.forceActiveFocus === "function"
            && item.visible === true && item.enabled !== false
    }

    function focusItemOf(group) {
        var inner = group.defaultFocusItem
        if (inner && canTakeFocus(inner))
            return inner
        if (canTakeFocus(group))
            return group
        return null
    }

    function focusGroup(index) {
        if (!groups || index < 0 || index >= groups.length) {
            console.log("FocusManager: invalid group index", index)
            return
        }
        currentIndex = index
        var target = focusItemOf(groups[index])
        if (target)
            target.forceActiveFocus()
        else
            console.log("FocusManager: Group at index", index, "has no focusable item")
    }

    function focusGroupItem(groupItem) {
        var index = groups ? groups.indexOf(groupItem) : -1
        if (index < 0) {
            console.log("FocusManager: Group not found in groups array")
            return
        }
        focusGroup(index)
    }

    function focusNextGroup() {
        var n = groups ? groups.length : 0
        for (var i = 1; i <= n; ++i) {
            var index = ((currentIndex + i) % n + n) % n
            if (isValidSelectable(groups[index])) {
                focusGroup(index)
                return
            }
        }
    }

    function focusPreviousGroup() {
        var n = groups ? groups.length : 0
        if (n === 0)
            return
        // With no current group the search starts at the last one.
        var start = currentIndex < 0 ? n : currentIndex
        for (var i = 1; i <= n; ++i) {
            var index = ((start - i) % n + n) % n
            if (isValidSelectable(groups[index])) {
                focusGroup(index)
                return
            }
        }
    }

    function findNextSelectable(startIndex) {
        var n = groups ? groups.length : 0
        for (var i = 1; i <= n; ++i) {
            var index = ((startIndex + i) % n + n) % n
            if (isValidSelectable(groups[index]))
                return index
        }
        return -1
    }

    function ensureValidFocus(source) {
        if (!groups || groups.length === 0)
            return
        var current = groups[currentIndex]
        if (isValidSelectable(current))
            return
        if (current === source)
            focusNextGroup()
    }

    function updateCurrentGroups(newGroups) {
        groups = newGroups
        currentIndex = currentIndex - 1
        focusNextGroup()
    }

    function startTimer() {
        if (!timer) {
            timer = Qt.createQmlObject("import QtQuick; Timer { interval: 10; repeat: false }",
                                       manager, "FocusManagerTimer")
            timer.triggered.connect(function() {
                if (manager.focusHandled)
                    manager.focusGroup(manager.currentIndex)
                else
                    manager.focusNextGroup()
            })
        }
        timer.restart()
    }

    function pushGroups(newGroups, source) {
        var saved = groupStack.slice()
        saved.push({ groups: groups, currentIndex: currentIndex })
        groupStack = saved
        groups = newGroups ? newGroups : []
        currentIndex = -1
        focusHandled = false
        startTimer()
        if (source && source.focusGroupsChanged)
            source.focusGroupsChanged.connect(function() { manager.handleFocusGroupsChanged(source) })
    }

    function popGroups() {
        if (groupStack.length === 0) {
            console.log("FocusManager: No group to pop")
            return
        }
        var saved = groupStack.slice()
        var state = saved.pop()
        groupStack = saved
        groups = state.groups
        currentIndex = state.currentIndex - 1
        focusNextGroup()
    }

    function handleFocusGroupsChanged(source) {
        var newGroups = source.focusGroups
        if (newGroups === undefined || newGroups === null || newGroups === groups)
            return
        var oldGroups = groups
        if (currentIndex >= 0 && currentIndex < oldGroups.length) {
            var current = oldGroups[currentIndex]
            if (isValidSelectable(current) && newGroups.indexOf(current) >= 0) {
                groups = newGroups
                focusHandled = true
                focusGroupItem(current)
                return
            }
            var next = findNextSelectable(currentIndex)
            if (next >= 0 && newGroups.indexOf(oldGroups[next]) >= 0) {
                var nextItem = oldGroups[next]
                groups = newGroups
                focusHandled = true
                focusGroupItem(nextItem)
                return
            }
        }
        groups = newGroups
        focusHandled = true
        if (currentIndex === -1 || currentIndex >= newGroups.length) {
            currentIndex = -1
            focusNextGroup()
        } else {
            focusGroup(currentIndex)
        }
    }
}
