#pragma once

#include "vdxcommon_global.h"

#include "rectext.h"

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QSet>
#include <QTimer>
#include <QTransform>
#include <QtQml/qqmlregistration.h>

#include <opencv2/core.hpp>

// A region of interest placed over an image: a rectangle of a centre, size and
// rotation (degrees, clockwise on screen, limited to -45 ... 45) that the
// operator creates by dragging and then moves, resizes and rotates. The kinds
// decide what is drawn inside it and how it is measured.
class VDX_COMMON_EXPORT AbstractROI : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor defaultColor READ defaultColor WRITE setDefaultColor NOTIFY defaultColorChanged)
    Q_PROPERTY(
        QColor modificationColor READ modificationColor WRITE setModificationColor NOTIFY modificationColorChanged)
    Q_PROPERTY(QColor inactiveColor READ inactiveColor WRITE setInactiveColor NOTIFY inactiveColorChanged)
    Q_PROPERTY(QPointF roiPosition READ roiPosition WRITE setRoiPosition NOTIFY roiChanged)
    Q_PROPERTY(double roiRotation READ roiRotation WRITE setRoiRotation NOTIFY roiChanged)
    Q_PROPERTY(double roiWidth READ roiWidth WRITE setRoiWidth NOTIFY roiChanged)
    Q_PROPERTY(double roiHeight READ roiHeight WRITE setRoiHeight NOTIFY roiChanged)
    Q_PROPERTY(QPointF topLeft READ topLeft WRITE setTopLeft NOTIFY roiChanged)
    Q_PROPERTY(QPointF roiSize READ roiSize WRITE setRoiSize NOTIFY roiChanged)
    Q_PROPERTY(ROI_State state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY validStateChanged)
    Q_PROPERTY(bool hovered READ isHovered WRITE setHovered NOTIFY hoverStateChanged)
    Q_PROPERTY(bool inEditing READ inEditing NOTIFY inEditingChanged)
    Q_PROPERTY(bool modified READ isModified WRITE setModified NOTIFY modifiedChanged)
    Q_PROPERTY(bool initialized MEMBER m_initialized)
    Q_PROPERTY(bool rotationEnabled READ rotationEnabled WRITE setRotationEnabled NOTIFY rotationEnabledChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor WRITE setScaleFactor)
    Q_PROPERTY(double minWidth MEMBER m_minWidth)
    Q_PROPERTY(double minHeight MEMBER m_minHeight)
    Q_PROPERTY(double maxWidth MEMBER m_maxWidth)
    Q_PROPERTY(double maxHeight MEMBER m_maxHeight)
    Q_PROPERTY(bool keyboardControlEnabled READ keyboardControlEnabled WRITE setKeyboardControlEnabled NOTIFY
                   keyboardControlEnabledChanged)
    Q_PROPERTY(bool keyboardActivated READ keyboardActivated WRITE setKeyboardActivated NOTIFY keyboardActivatedChanged)

public:
    enum ROI_State { VISIBLE_ONLY = 0, NORMAL = 1, CREATION = 2, EDITING = 3 };
    Q_ENUM(ROI_State)
    enum ROI_Type { RectangleROI = 0, EllipseROI = 1, PolygonROI = 2 };
    Q_ENUM(ROI_Type)

    // Interaction in progress: edges, corners, moving, rotating, none.
    enum Action {
        TopEdge = 0,
        BottomEdge,
        LeftEdge,
        RightEdge,
        TopLeftCorner,
        TopRightCorner,
        BottomLeftCorner,
        BottomRightCorner,
        Moving,
        Rotating,
        NoAction
    };

    AbstractROI(const ROI_Type &type, QQuickItem *parent = nullptr);
    explicit AbstractROI(QQuickItem *parent = nullptr);
    ~AbstractROI() override;
    AbstractROI &operator=(const AbstractROI &other);

    void componentComplete() override;
    void paint(QPainter *painter) override;

    virtual QRectF getXformedBB(const QPointF &pos, double w, double h, double rot) const;
    QRectF getXformedBB() const { return getXformedBB(m_pos, m_width, m_height, m_rotation); }
    Q_INVOKABLE virtual RectExt getRectExt() const;
    Q_INVOKABLE virtual void setRectExt(QVariant rect);
    Q_INVOKABLE virtual double computeArea() { return 0.0; }
    Q_INVOKABLE virtual double computePerimeter() { return 0.0; }
    Q_INVOKABLE virtual double computeCircularity();
    Q_INVOKABLE virtual double computeAR(QImage qimage, QRect imageRect);
    Q_INVOKABLE virtual double computeDNLR() { return 0.0; }
    Q_INVOKABLE virtual double computeRoughness() { return 0.0; }
    Q_INVOKABLE virtual double computeOR() { return 0.0; }
    Q_INVOKABLE virtual double computeNRV() { return 0.0; }
    Q_INVOKABLE virtual double computeMeanValue(QImage qimage, QRect imageRect);
    Q_INVOKABLE virtual double computeMedianValue(QImage qimage, QRect imageRect);
    Q_INVOKABLE virtual double computeStdDeviation(QImage qimage, QRect imageRect);
    virtual bool operator!=(const AbstractROI &other) const;
    Q_INVOKABLE virtual void copyFrom(const AbstractROI *other);
    virtual bool isPointInside(const QPoint &p) const;
    virtual cv::Mat computeMask(const QSize &size, const QRect &rect);
    virtual void fillMask(cv::Mat &mask, int offsetX, int offsetY, float scaleX, float scaleY);
    void _computeNRLs(const QImage &image, const QRect &rect, std::vector<float> &out);

    Q_INVOKABLE void setData(QPointF newCenterPos, QPointF size, double roiRotation);
    Q_INVOKABLE void startCreation();
    Q_INVOKABLE void abortCreation();
    Q_INVOKABLE void startEditing();
    Q_INVOKABLE void exitEditing();
    Q_INVOKABLE void setInactive();
    Q_INVOKABLE void setActive();
    Q_INVOKABLE void reset();
    Q_INVOKABLE bool funcOnHover(QPoint pos);
    Q_INVOKABLE bool isValidPosition(QPointF posTL, double scalew, double scaleh, double theta) const;
    Q_INVOKABLE static int getVariantType(QVariant variant);
    Q_INVOKABLE bool testValidity();
    Q_INVOKABLE static QVariant nullValue() { return QVariant(); }
    Q_INVOKABLE int getRoiType() const { return m_type; }
    Q_INVOKABLE QPointF center() const { return m_pos; }
    Q_INVOKABLE bool containsPoint(QPoint pos) const { return isPointInside(pos); }

    QColor defaultColor() const { return m_defaultColor; }
    void setDefaultColor(const QColor &c);
    QColor modificationColor() const { return m_modificationColor; }
    void setModificationColor(const QColor &c);
    QColor inactiveColor() const { return m_inactiveColor; }
    void setInactiveColor(const QColor &c);
    QColor currentColor() const { return m_currentColor; }
    QPointF roiPosition() const { return m_pos; }
    void setRoiPosition(const QPointF &p);
    double roiRotation() const { return m_rotation; }
    void setRoiRotation(double r);
    double roiWidth() const { return m_width; }
    void setRoiWidth(double w);
    double roiHeight() const { return m_height; }
    void setRoiHeight(double h);
    QPointF topLeft() const { return m_pos - QPointF(m_width / 2, m_height / 2); }
    void setTopLeft(const QPointF &p);
    QPointF roiSize() const { return QPointF(m_width, m_height); }
    void setRoiSize(const QPointF &s);
    ROI_State state() const { return m_state; }
    void setState(ROI_State s);
    bool isValid() const { return m_valid; }
    bool isHovered() const { return m_hovered; }
    void setHovered(bool h);
    bool inEditing() const { return m_inEditing; }
    bool isModified() const { return m_modified; }
    void setModified(bool m);
    bool rotationEnabled() const { return m_rotationEnabled; }
    void setRotationEnabled(bool on);
    bool keyboardControlEnabled() const { return m_keyboardControlEnabled; }
    void setKeyboardControlEnabled(bool on);
    bool keyboardActivated() const { return m_keyboardActivated; }
    void setKeyboardActivated(bool on);
    int action() const { return m_action; }
    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double f);
    void setLimits(double minW, double minH, double maxW, double maxH);

    void handleEscapeKey();
    void handleSpaceKey();
    void handleTabKey(bool forward);
    QPointF keyboardCursor() const { return m_keyboardCursor; }

public slots:
    void _setModified();
    void handleArrowKey();

signals:
    void defaultColorChanged();
    void modificationColorChanged();
    void inactiveColorChanged();
    void roiChanged();
    void roiCreated(bool nullRoi);
    void leftClicked();
    void doubleClicked();
    void startDrag();
    void endDrag();
    void startResize();
    void startRotate();
    void stateChanged();
    void validStateChanged();
    void rotationEnabledChanged();
    void hoverStateChanged();
    void inEditingChanged();
    void modifiedChanged();
    void keyboardControlEnabledChanged();
    void keyboardActivatedChanged();
    void tabNavigation(bool forward);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void sendSynthetic(QEvent::Type type);
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void hoverMoveEvent(QHoverEvent *e) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

    virtual void _clear();
    virtual void _startCreation();
    virtual void _duringCreation(const QPoint &p);
    virtual void _exitCreation();
    virtual void _startEditing() {}
    virtual void _exitEditing() {}
    virtual QPolygonF getCenteredPolygonRepresentation() const;

    QTransform getCurrentTransform() const;
    QRectF getRoiRect() const;
    QPolygonF getXformedPolygonRepresentation() const;
    bool _isValidPosition(const QPointF &p, double a, double b, double t) const;
    bool _acceptsGeometry(const QPointF &p, double a, double b, double t) const;
    // Applies a state change with the colour rule, repaint and signals.
    void changeState(ROI_State s);
    void updateInEditing(bool on);
    void applyGeometry(const QPointF &c, double w, double h, double r);

    QPolygonF rotatedRect(const QRectF &r) const;
    QPolygonF topArea() const;
    QPolygonF bottomArea() const;
    QPolygonF leftArea() const;
    QPolygonF rightArea() const;
    QPolygonF topLeftArea() const;
    QPolygonF topRightArea() const;
    QPolygonF bottomLeftArea() const;
    QPolygonF bottomRightArea() const;
    QPolygonF rotationArea() const;
    void _resizeH(float sign, const QPoint &delta);
    void _resizeW(float sign, const QPoint &delta);
    void _resizeWH(float signX, float signY, const QPoint &delta);
    void drag(const QPoint &pos);
    void rotationStep(const QPoint &p);

    QColor m_currentColor;
    QColor m_defaultColor{QStringLiteral("#00AAFF")};
    QColor m_modificationColor{QStringLiteral("#00FFFF")};
    QColor m_inactiveColor{QStringLiteral("#000080")};
    int m_action = NoAction;
    QPoint m_lastPos;
    QPoint m_pressPos;
    QPointF m_grabOffset;
    QPointF m_startPos;
    QPointF m_creationPoint;
    double m_startWidth = 0, m_startHeight = 0;
    double m_refAngle = 0;
    ROI_State m_state = VISIBLE_ONLY;
    bool m_hovered = false;
    bool m_overRotation = false;
    bool m_inEditing = false;
    bool m_modified = false;
    bool m_initialized = false;
    double m_scaleFactor = 1.0;
    double m_minWidth = 40, m_minHeight = 40, m_maxWidth = 300, m_maxHeight = 200;
    QPointF m_pos;
    double m_width = 0, m_height = 0, m_rotation = 0;
    QSet<int> m_pressedKeys;
    QTimer m_keyTimer;
    QPointF m_keyboardCursor;
    bool m_keyboardCreationDrag = false;
    bool m_keyboardControlEnabled = false;
    bool m_keyboardActivated = false;
    bool m_valid = false;
    bool m_rotationEnabled = true;
    ROI_Type m_type = RectangleROI;
};
