/*
 * Declares the Qt Quick item through which QML and C++ code add, select and edit drawn elements.
 * Pointer handlers and keyboard handlers work on the same element list and selection, and the
 * current mode decides which of them is in charge. While arrow keys are held, a timer moves a
 * cursor kept by the canvas, and its position is sent to the selected element as mouse or hover
 * events. Changes are reported through signals.
 */
#pragma once

#include "vdxcommon_global.h"

#include "graphicalelement.h"
#include "plaquedata.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

class ElementSpline;

// The plaque canvas: owns the drawn walls, plaque outlines, centre line and
// results overlay in paint order, keeps the selection, routes pointer, hover
// and key events to them, and hands the plaques out as records for saving.
class VDX_COMMON_EXPORT CanvasManager : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        GraphicalElement *selectedElement READ selectedElement WRITE setSelectedElement NOTIFY selectedElementChanged)
    Q_PROPERTY(int numElements READ numElements NOTIFY numElementsChanged)
    Q_PROPERTY(bool editable MEMBER m_editable)
    Q_PROPERTY(bool modified READ isModified WRITE setModified NOTIFY modifiedChanged)
    Q_PROPERTY(bool inEditing READ inEditing NOTIFY inEditingChanged)
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor WRITE setScaleFactor)
    Q_PROPERTY(bool keyboardControlEnabled READ keyboardControlEnabled NOTIFY keyboardControlEnabledChanged)

public:
    // IDLE is plain pointer operation. In KEYBOARD_SELECTION, Tab walks the elements; Space goes
    // on to KEYBOARD_POINT, where Tab walks the points of the selected element, and Escape leads
    // back.
    enum Mode { IDLE = 0, KEYBOARD_CREATION = 1, KEYBOARD_DELETION = 2, KEYBOARD_SELECTION = 3, KEYBOARD_POINT = 4 };

    explicit CanvasManager(QQuickItem *parent = nullptr);
    ~CanvasManager() override;

    void paint(QPainter *painter) override;

    // Refers to the live list, so adding or removing elements while iterating over it invalidates
    // the iteration.
    const std::vector<GraphicalElement *> &elementList() const { return m_elements; }
    GraphicalElement *selectedElement() const { return m_selected; }
    void setSelectedElement(GraphicalElement *e);
    bool isModified() const { return m_modified; }
    void setModified(bool m);
    bool inEditing() const { return m_inEditing; }
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    bool keyboardControlEnabled() const { return m_keyboardControlEnabled; }
    Mode mode() const { return m_mode; }
    QPoint keyboardCursor() const { return m_keyboardCursor; }
    bool isEditable() const { return m_editable; }
    // Stores the flag and nothing more: a mode or creation in progress is not ended, and no signal
    // tells of the change.
    void setEditable(bool on) { m_editable = on; }
    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double f);

    Q_INVOKABLE void addElement(GraphicalElement *pElement);
    // Deletes the element, so the caller's pointer is dead afterwards; clear() by contrast only
    // takes elements off the list.
    Q_INVOKABLE void removeElement(GraphicalElement *pElement);
    Q_INVOKABLE void removeElementByName(QString name);
    Q_INVOKABLE bool renameElementByName(QString oldName, QString newName);
    Q_INVOKABLE void enablePlaqueKeyboardDeletion();
    Q_INVOKABLE void enableKeyboardCreation(bool enabled);
    Q_INVOKABLE void selectPlaqueByIndex(int idx);
    Q_INVOKABLE void onFocusReceived(bool focus);
    Q_INVOKABLE GraphicalElement *createSpline();
    Q_INVOKABLE GraphicalElement *addConstrainedSpline(GraphicalElement *pConstrain0, GraphicalElement *pConstrain1);
    Q_INVOKABLE GraphicalElement *loadConstrainedSpline(GraphicalElement *pConstrain0, GraphicalElement *pConstrain1,
                                                        PlaqueData data);
    Q_INVOKABLE QVariant elements() const;
    Q_INVOKABLE QVariant getGraphicalElement(int index) const;
    Q_INVOKABLE QVariantList plaquesData() const;
    Q_INVOKABLE void setPlaquesData(QVariantList data);
    Q_INVOKABLE int numElements() const { return int(m_elements.size()); }
    Q_INVOKABLE void clear();

public slots:
    void deselectAll();
    void _setModified();
    void stateChanged();

signals:
    void selectedElementChanged();
    void numElementsChanged();
    void modifiedChanged();
    void inEditingChanged();
    void imageChanged();
    // Sent on Escape during keyboard creation. The canvas leaves the mode but does not remove the
    // unfinished element itself.
    void abortCreation();
    // Sent on Space and on Escape alike. Escape clears the selection beforehand, so a receiver can
    // tell confirming from cancelling by selectedElement.
    void deletePlaque();
    // Sent when Tab runs off the list of elements: true past the last one, false before the first.
    void tabNavigation(bool forward);
    void keyboardControlEnabledChanged();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void hoverMoveEvent(QHoverEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;

private:
    QList<GraphicalElement *> plaques() const;
    GraphicalElement *prepareNew(GraphicalElement *e);
    void forget(GraphicalElement *e);
    void resetAll();
    // keyboard operation
    void timerStep();
    void leaveKeyboardMode();
    void selectByKeyboard(int step);
    void syncKeyboardPoint();
    void sendMouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons);
    void sendHover();
    bool anyInState(GraphicalElement::ElementState a, GraphicalElement::ElementState b) const;

    QImage m_image;
    double m_scaleFactor = 1.0;
    bool m_editable = true;
    bool m_modified = false;
    // Last reported value, kept so that stateChanged can tell a real change from a repeated state.
    bool m_inEditing = false;
    Mode m_mode = IDLE;
    QTimer m_keyTimer;
    // Keys currently down; holding two arrows moves the cursor diagonally.
    QSet<int> m_heldKeys;
    // Position in item coordinates; the arrow steps keep it within the canvas.
    QPoint m_keyboardCursor;
    bool m_keyboardControlEnabled = false;
    // Position in the list of plaques, not in m_elements; it returns to 0 when the deletion mode
    // ends by Space or Escape.
    int m_plaqueIndex = 0;
    // May run below zero or past the last point; it is wrapped to the number of points where it is
    // used.
    int m_pointIndex = 0;
    // The order serves both painting and hit testing, and it fixes the order in which Tab visits
    // the elements.
    std::vector<GraphicalElement *> m_elements;
    // Becomes null by itself when the element is destroyed, so it has to be tested before each
    // use.
    QPointer<GraphicalElement> m_selected;
};

// Makes the list type known to QVariant, which elements() uses to hand it out.
Q_DECLARE_METATYPE(std::vector<GraphicalElement *>)
