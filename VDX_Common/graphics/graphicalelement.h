/*
 * Holds what a canvas element is drawn with (name, colours, pen scale, state, hover and position
 * flags) and gives painting and input empty defaults for subclasses to replace. currentColor()
 * turns the flags into one colour when a subclass paints: an invalid position wins over the state,
 * and any state but NORMAL wins over hover. setState() and setScaleFactor() act only on a real
 * change, the first by emitting stateChanged(), the second by asking for a repaint.
 */
#pragma once

#include "vdxcommon_global.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// Base of everything the plaque canvas holds. The canvas routes the events and
// paints the elements through its own painter; an element is never shown as
// an item of its own. (A Qt Quick item already follows the QML parser's
// begin and complete calls.)
class VDX_COMMON_EXPORT GraphicalElement : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(
        QColor modificationColor READ modificationColor WRITE setModificationColor NOTIFY modificationColorChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor WRITE setScaleFactor)

public:
    enum ElementState { NORMAL = 0, SELECTED = 1, CREATION = 2, EDITING = 3 };
    // Makes the state names usable from QML and readable in debug output.
    Q_ENUM(ElementState)

    explicit GraphicalElement(QQuickItem *parent = nullptr);
    ~GraphicalElement() override;

    virtual int getType() const { return 0; }
    Q_INVOKABLE virtual void debugPrint() {}
    Q_INVOKABLE virtual QString getInfos() { return QString(); }
    Q_INVOKABLE virtual double computePerimeter() { return 0.0; }
    virtual bool containsPoint(QPoint p) { return false; }

    // QQuickPaintedItem leaves paint() pure virtual, so QML can create this class only because a
    // body exists here.
    void paint(QPainter *painter) override {}

    QString name() const { return m_name; }
    void setName(const QString &n) { m_name = n; }
    QColor color() const { return m_color; }
    void setColor(const QColor &c) { m_color = c; }
    QColor modificationColor() const { return m_modificationColor; }
    void setModificationColor(const QColor &c) { m_modificationColor = c; }
    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double f);

    ElementState state() const { return m_state; }
    void setState(ElementState s);
    QColor currentColor() const;
    bool isHovered() const { return m_hovered; }
    void setHovered(bool h) { m_hovered = h; }
    bool isValidPosition() const { return m_validPosition; }

    // Event entry points the canvas forwards to.
    void keyPressEvent(QKeyEvent *e) override {}
    // An empty body replaces the QQuickItem default, which ignores the event. A subclass that
    // wants the event to go on to others has to call ignore() itself.
    void mousePressEvent(QMouseEvent *e) override {}
    void mouseMoveEvent(QMouseEvent *e) override {}
    void mouseReleaseEvent(QMouseEvent *e) override {}
    void hoverMoveEvent(QHoverEvent *e) override {}

signals:
    void colorChanged();
    void modificationColorChanged();
    void creationCompleted();
    void stateChanged();

protected:
    bool m_hovered = false;
    ElementState m_state = NORMAL;
    QString m_name;
    QColor m_color{QStringLiteral("#00FFFF")};
    QColor m_hoverColor{QStringLiteral("#FFFFFF")};
    // Used for SELECTED and EDITING alike, so the two states look the same through currentColor().
    QColor m_selectionColor{QStringLiteral("#FFFF00")};
    QColor m_modificationColor{QStringLiteral("#FF9999")};
    double m_scaleFactor = 1.0;
    QPointF m_dragOrigin;
    // While false, currentColor() returns red whatever the state or hover flag says.
    bool m_validPosition = true;
};
