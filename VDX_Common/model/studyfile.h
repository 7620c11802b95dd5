#pragma once

#include "model/vdxmodel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class StudyEntity;

// One media file of a study with the calibration and Doppler set-up made on
// it. The record holds only the name; the file lies in the study's storage
// folder under computePath(). The screens get it from its study and from
// the plug-ins, never make one.
class VDX_COMMON_EXPORT StudyFile : public VDXModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("model/studyentity.h")
    Q_PROPERTY(QString namePrefix READ namePrefix WRITE setNamePrefix NOTIFY namePrefixChanged)
    Q_PROPERTY(QString ext READ ext WRITE setExt NOTIFY extChanged)
    Q_PROPERTY(
        QString calLineStartPoint READ calLineStartPoint WRITE setCalLineStartPoint NOTIFY calLineStartPointChanged)
    Q_PROPERTY(QString calLineEndPoint READ calLineEndPoint WRITE setCalLineEndPoint NOTIFY calLineEndPointChanged)
    Q_PROPERTY(int calLineLength READ calLineLength WRITE setCalLineLength NOTIFY calLineLengthChanged)
    Q_PROPERTY(double calLineValue READ calLineValue WRITE setCalLineValue NOTIFY calLineValueChanged)
    Q_PROPERTY(bool dopplerEnabled READ dopplerEnabled WRITE setDopplerEnabled NOTIFY dopplerEnabledChanged)
    Q_PROPERTY(
        QString dopplerXStartPoint READ dopplerXStartPoint WRITE setDopplerXStartPoint NOTIFY dopplerXStartPointChanged)
    Q_PROPERTY(QString dopplerXEndPoint READ dopplerXEndPoint WRITE setDopplerXEndPoint NOTIFY dopplerXEndPointChanged)
    Q_PROPERTY(int dopplerXLength READ dopplerXLength WRITE setDopplerXLength NOTIFY dopplerXLengthChanged)
    Q_PROPERTY(double dopplerXValue READ dopplerXValue WRITE setDopplerXValue NOTIFY dopplerXValueChanged)
    Q_PROPERTY(
        QString dopplerYStartPoint READ dopplerYStartPoint WRITE setDopplerYStartPoint NOTIFY dopplerYStartPointChanged)
    Q_PROPERTY(QString dopplerYEndPoint READ dopplerYEndPoint WRITE setDopplerYEndPoint NOTIFY dopplerYEndPointChanged)
    Q_PROPERTY(int dopplerYLength READ dopplerYLength WRITE setDopplerYLength NOTIFY dopplerYLengthChanged)
    Q_PROPERTY(double dopplerYValue READ dopplerYValue WRITE setDopplerYValue NOTIFY dopplerYValueChanged)
    Q_PROPERTY(QString dopplerRoiPos READ dopplerRoiPos WRITE setDopplerRoiPos NOTIFY dopplerRoiPosChanged)
    Q_PROPERTY(QString dopplerRoiSize READ dopplerRoiSize WRITE setDopplerRoiSize NOTIFY dopplerRoiSizeChanged)
    Q_PROPERTY(
        int dopplerSensitivity READ dopplerSensitivity WRITE setDopplerSensitivity NOTIFY dopplerSensitivityChanged)
    Q_PROPERTY(double dopplerZeroLine READ dopplerZeroLine WRITE setDopplerZeroLine NOTIFY dopplerZeroLineChanged)
    Q_PROPERTY(StudyEntity *study READ study CONSTANT STORED false FINAL)

public:
    StudyFile(StudyEntity *study, const QString &name);

    Q_INVOKABLE bool save(bool preserveDates = false) override;
    quint32 getClassMagic() const override { return 0xEFFBC851; }
    quint32 getClassVersion() const override { return 1; }

    int studyId() const { return m_studyId; }
    void setStudyId(int id);
    StudyEntity *study() const;
    void setStudy(StudyEntity *study);

    Q_INVOKABLE QString computePath();
    Q_INVOKABLE QUrl fileUrl();
    Q_INVOKABLE bool exportTo(QUrl srcUrl, QUrl dstUrl);
    Q_INVOKABLE int countDocuments() const;

    QString namePrefix() const { return m_namePrefix; }
    QString ext() const { return m_ext; }
    QString calLineStartPoint() const { return m_calLineStartPoint; }
    QString calLineEndPoint() const { return m_calLineEndPoint; }
    int calLineLength() const { return m_calLineLength; }
    double calLineValue() const { return m_calLineValue; }
    bool dopplerEnabled() const { return m_dopplerEnabled; }
    QString dopplerXStartPoint() const { return m_dopplerXStartPoint; }
    QString dopplerXEndPoint() const { return m_dopplerXEndPoint; }
    int dopplerXLength() const { return m_dopplerXLength; }
    double dopplerXValue() const { return m_dopplerXValue; }
    QString dopplerYStartPoint() const { return m_dopplerYStartPoint; }
    QString dopplerYEndPoint() const { return m_dopplerYEndPoint; }
    int dopplerYLength() const { return m_dopplerYLength; }
    double dopplerYValue() const { return m_dopplerYValue; }
    QString dopplerRoiPos() const { return m_dopplerRoiPos; }
    QString dopplerRoiSize() const { return m_dopplerRoiSize; }
    int dopplerSensitivity() const { return m_dopplerSensitivity; }
    double dopplerZeroLine() const { return m_dopplerZeroLine; }

    Q_INVOKABLE void setNamePrefix(QString prefix);
    void setExt(QString ext);
    void setCalLineStartPoint(const QString &v);
    void setCalLineEndPoint(const QString &v);
    void setCalLineLength(int v);
    void setCalLineValue(double v);
    void setDopplerEnabled(bool v);
    void setDopplerXStartPoint(const QString &v);
    void setDopplerXEndPoint(const QString &v);
    void setDopplerXLength(int v);
    void setDopplerXValue(double v);
    void setDopplerYStartPoint(const QString &v);
    void setDopplerYEndPoint(const QString &v);
    void setDopplerYLength(int v);
    void setDopplerYValue(double v);
    void setDopplerRoiPos(const QString &v);
    void setDopplerRoiSize(const QString &v);
    void setDopplerSensitivity(int v);
    void setDopplerZeroLine(double v);

    // Fills the record from a row of the study's file list (columns from
    // `first` on: name_prefix ... doppler_zero_line) without signals.
    void fillFromRow(const QSqlQuery &query, int first);
    // While off, the set-up setters keep their values in memory only: a
    // record read from outside (the study import) must not be written under
    // the row id it carries.
    void setAutoSave(bool on) { m_autoSave = on; }
    // While its medium is still being written the entry has no row: saves
    // write nothing (and succeed), so that no row ever names a file that is
    // not whole in its place.
    void setMediumPending(bool pending) { m_mediumPending = pending; }
    bool mediumPending() const { return m_mediumPending; }
    // The row of a medium that the start-up found whole after an interrupted
    // write, before any operator has logged in; never reached from a screen.
    bool saveFoundMedium();

    // The row's identity as read by the study, without signals.
    void setRowIdentity(int id, const QString &idVdx, const QDateTime &created, const QDateTime &modified);

    // How many rows of the study other than `exceptId` name the medium
    // `fileName` (as computePath() gives it); -1 when the archive cannot tell.
    static int rowsNamingMedium(int studyId, const QString &fileName, int exceptId);

signals:
    void studyIdChanged();
    void namePrefixChanged();
    void extChanged();
    void calLineStartPointChanged();
    void calLineEndPointChanged();
    void calLineLengthChanged();
    void calLineValueChanged();
    void dopplerEnabledChanged();
    void dopplerXStartPointChanged();
    void dopplerXEndPointChanged();
    void dopplerXLengthChanged();
    void dopplerXValueChanged();
    void dopplerYStartPointChanged();
    void dopplerYEndPointChanged();
    void dopplerYLengthChanged();
    void dopplerYValueChanged();
    void dopplerRoiPosChanged();
    void dopplerRoiSizeChanged();
    void dopplerSensitivityChanged();
    void dopplerZeroLineChanged();

protected:
    QString computeIdDate() const override;
    const QString getTable() const override { return QStringLiteral("files"); }
    const QString getInsertQuery() const override;
    const QString getUpdateQuery() const override;
    const QString getSelectQuery() const override;
    const QString getDeleteQuery() const override;
    void bindObjectValues(QSqlQuery &query) const override;
    void fillObjectValues(QSqlQuery &query) override;

private:
    template<typename T>
    void setAndSave(T &member, const T &value, void (StudyFile::*signal)());
    // A row names a medium only once: a new row is refused when another row
    // of the study names the same medium.
    bool insertOwnRow(bool preserveDates);

    int m_studyId = -1;
    bool m_autoSave = true;
    bool m_mediumPending = false;
    QPointer<StudyEntity> m_study;
    QString m_namePrefix;
    QString m_ext;
    QString m_calLineStartPoint;
    QString m_calLineEndPoint;
    int m_calLineLength = 1;
    double m_calLineValue = 0;
    bool m_dopplerEnabled = false;
    QString m_dopplerXStartPoint;
    QString m_dopplerXEndPoint;
    int m_dopplerXLength = 1;
    double m_dopplerXValue = 0;
    QString m_dopplerYStartPoint;
    QString m_dopplerYEndPoint;
    int m_dopplerYLength = 1;
    double m_dopplerYValue = 0;
    QString m_dopplerRoiPos;
    QString m_dopplerRoiSize;
    int m_dopplerSensitivity = 0;
    double m_dopplerZeroLine = 0;
};
