import QtQuick

// The icons of the filter attributes, and the look-ups a screen with a row of
// filter chips needs: its chips by attribute, the rows of a list model, and
// the choices of a filter combo box not yet applied as chips.
QtObject {
    id: filterObjects
    // The screen's chip holder, with the chips in `guiElements`; each screen
    // has its own kind.
    required property var filterObject

    readonly property var attributes: ({
        "protocol": ["qrc:/VDX_Common/images/protocol.png", "black"],
        "operator": ["qrc:/VDX_Common/images/operator.png", "cyan"],
        "patient": ["qrc:/VDX_Common/images/patient.png", "green"],
        "institute": ["qrc:/VDX_Common/images/institute.png", "red"],
        "tag": ["qrc:/VDX_Common/images/tag.png", "yellow"],
        "type": ["qrc:/VDX_Common/images/vdx-icon.png", "blue"],
        "sex": ["qrc:/VDX_Common/images/sex.png", "orange"],
        "age": ["qrc:/VDX_Common/images/info.png", "white"],
        "date": ["qrc:/VDX_Common/images/clock.png", "black"],
        "lastimport": ["qrc:/VDX_Common/images/import-single.png", "black"],
        "modality": ["qrc:/VDX_Common/images/ultrasound.png", "black"]
    })

    function retrieveFilterElement(attribute) {
        var chips = filterObjects.filterObject.guiElements
        for (var i = 0; i < chips.length; ++i)
            if (chips[i].attribute === attribute)
                return chips[i]
        return null
    }
    function retrieveFilterElements(attribute) {
        return filterObjects.filterObject.guiElements.filter(function(chip) { return chip.attribute === attribute })
    }
    function getModelArray(model) {
        var rows = []
        if (!model)
            return rows
        for (var i = 0; i < model.rowCount(); ++i)
            rows.push(model.get(i))
        return rows
    }
    function refreshModel(model, filter) {
        var taken = retrieveFilterElements(filter.attribute).map(function(chip) { return chip.text })
        return model.filter(function(element) { return taken.indexOf(filter.getText(element)) < 0 })
    }
}
