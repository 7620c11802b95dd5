/*
 * Declares the document type that stores a plaque analysis and exposes it to QML. Each measurement
 * is a property backed by one member, with a plain getter and a setter implemented in the source
 * file; the overrides then read those members to produce exports, previews and reports. Nothing is
 * computed here: stenoses, diameters and plaque figures are stored as given, so whoever sets one
 * value must also keep the related ones consistent.
 */
#pragma once

#include "graphics/plaquedata.h"
#include "model/studydocument.h"

#include <QImage>
#include <QLineF>
#include <QPolygonF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One saved plaque and stenosis analysis of a B-mode image: the two vessel
// borders and the centre line, the lumen diameters, the linear and area
// stenosis, the grey-level normalisation and one record per plaque.
class VDXCarotidDocumentPlaque : public StudyDocument
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(StudyDocument)
    Q_PROPERTY(QLineF calibrationLine READ calibrationLine WRITE setCalibrationLine)
    Q_PROPERTY(double calibrationLogicalLength READ calibrationLogicalLength WRITE setCalibrationLogicalLength)
    Q_PROPERTY(double calibrationValue READ calibrationValue WRITE setCalibrationValue)
    Q_PROPERTY(double minDiam READ minDiam WRITE setMinDiam)
    Q_PROPERTY(double maxDiam READ maxDiam WRITE setMaxDiam)
    Q_PROPERTY(double stenosi READ stenosi WRITE setStenosi)
    Q_PROPERTY(double stenosiCirc READ stenosiCirc WRITE setStenosiCirc)
    Q_PROPERTY(QPolygonF border0 READ border0 WRITE setBorder0)
    Q_PROPERTY(QPolygonF border1 READ border1 WRITE setBorder1)
    Q_PROPERTY(QPolygonF centerLine READ centerLine WRITE setCenterLine)
    Q_PROPERTY(QVariantList plaques READ plaques WRITE setPlaques RESET resetPlaques)
    Q_PROPERTY(int blackValue READ blackValue WRITE setBlackValue)
    Q_PROPERTY(int whiteValue READ whiteValue WRITE setWhiteValue)

public:
    // Returned by getClassMagic as the identifier of this class, so it has to stay constant for
    // documents that are already stored.
    static constexpr quint32 kClassMagic = 0x1502BA40;
    // Version of the layout reported for this class. importVersion handles the earlier version 1;
    // a further change of layout needs a new number here and another branch there.
    static constexpr quint32 kClassVersion = 2;
    static const QString kDocumentType;

    explicit VDXCarotidDocumentPlaque(QObject *parent = nullptr);
    ~VDXCarotidDocumentPlaque() override;

    quint32 getClassMagic() const override { return kClassMagic; }
    quint32 getClassVersion() const override { return kClassVersion; }
    bool importVersion(QDataStream &in, int version) override;
    Q_INVOKABLE QString getDocumentType() const override;
    Q_INVOKABLE QString getDocumentFriendlyType() const override;
    Q_INVOKABLE bool exportToUI() override;
    Q_INVOKABLE QString getPreview() override;
    void getDocValues(QMap<QString, QVariant> &values) override;
    QString exportGetHeaderDocument(char sep) override;
    QString exportGetResultsDocument(char sep) override;
    QString getReportTemplateLocation() override;
    QString getReportStyleLocation() override;
    bool fillReport(QMap<QString, QVariant> &fields, const QDir &folder) override;

    static const QList<QString> &supportedImageFormats();

    // Convenience for QML, which can pass two points without building a line. It shares its name
    // with the property setter and forwards to it.
    Q_INVOKABLE void setCalibrationLine(QPointF p1, QPointF p2);
    // This getter and the next give QML the end points of the line one at a time. Before a line is
    // set both are (0, 0), the default of QLineF.
    Q_INVOKABLE QPointF getCalibrationLineP1() const { return m_calibrationLine.p1(); }
    Q_INVOKABLE QPointF getCalibrationLineP2() const { return m_calibrationLine.p2(); }
    // The size getters let scripts ask for a point count without converting the whole polygon. The
    // cast narrows Qt's size type to the int that QML handles.
    Q_INVOKABLE int getBorder0Size() const { return int(m_border0.size()); }
    Q_INVOKABLE int getBorder1Size() const { return int(m_border1.size()); }
    Q_INVOKABLE int getCenterLineSize() const { return int(m_centerLine.size()); }
    // Declaring this overload would hide the saveImage functions inherited from VDXModel; the
    // using declaration that follows keeps them callable on this class.
    Q_INVOKABLE bool saveImage(QImage img, QString path) const;
    using VDXModel::saveImage;

    QLineF calibrationLine() const { return m_calibrationLine; }
    double calibrationLogicalLength() const { return m_calibrationLogicalLength; }
    double calibrationValue() const { return m_calibrationValue; }
    double minDiam() const { return m_minDiam; }
    double maxDiam() const { return m_maxDiam; }
    double stenosi() const { return m_stenosi; }
    double stenosiCirc() const { return m_stenosiCirc; }
    QPolygonF border0() const { return m_border0; }
    QPolygonF border1() const { return m_border1; }
    QPolygonF centerLine() const { return m_centerLine; }
    QVariantList plaques() const { return m_plaques; }
    int blackValue() const { return m_blackValue; }
    int whiteValue() const { return m_whiteValue; }

    // None of the properties declared above has a NOTIFY signal, so a QML binding to one of them
    // is not re-evaluated when a setter runs; the reader has to fetch the value again.
    void setCalibrationLine(const QLineF &v);
    void setCalibrationLogicalLength(double v);
    void setCalibrationValue(double v);
    void setMinDiam(double v);
    void setMaxDiam(double v);
    void setStenosi(double v);
    void setStenosiCirc(double v);
    void setBorder0(const QPolygonF &v);
    void setBorder1(const QPolygonF &v);
    void setCenterLine(const QPolygonF &v);
    void setPlaques(const QVariantList &v);
    // RESET function of the plaques property: it empties the list, after which the exports report
    // zero plaques and write no plaque columns.
    void resetPlaques() { m_plaques.clear(); }
    void setBlackValue(int v);
    void setWhiteValue(int v);

private:
    // Typed copy of m_plaques, built anew on each call; changing the returned list does not alter
    // the document.
    QList<PlaqueData> plaqueList() const;

    QLineF m_calibrationLine;
    double m_calibrationLogicalLength = 0.0;
    // This and the next four members have no initialiser. The constructor sets them to the missing
    // marker, and any further constructor would have to do the same.
    double m_calibrationValue;
    double m_minDiam;
    double m_maxDiam;
    double m_stenosi;
    double m_stenosiCirc;
    QPolygonF m_border0;
    QPolygonF m_border1;
    QPolygonF m_centerLine;
    // Each element is expected to hold a PlaqueData; the generic list type is what lets the
    // property pass through QML.
    QVariantList m_plaques;
    // -1 means no level was chosen and is shown as dashes; the same holds for the white level.
    int m_blackValue = -1;
    int m_whiteValue = -1;
};
