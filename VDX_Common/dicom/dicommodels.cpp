/*
 * Holds the result of a search in memory and shows filtered views of it. Both models keep their
 * full records in one list and the visible rows as indexes into it, so a filter rebuilds the index
 * list and leaves the records alone. Instances arrive in a batch and are filtered at once;
 * patients are added one by one and appear after applyFilter. The patient key ties the two
 * together: keys selected in the picker can be handed to the instance filter.
 */
#include "dicom/dicommodels.h"

#include <algorithm>
#include <limits>

namespace {

// 20240105 becomes "05/01/2024". A number that has not eight digits, such as 0 for no date, stays
// as plain digits.
QString dateText(qint32 date)
{
    const QString d = QString::number(date);
    return d.size() == 8 ? d.mid(6, 2) + u'/' + d.mid(4, 2) + u'/' + d.left(4) : d;
}

// 93000 is padded to "093000" and becomes "09:30:00", restoring the leading zero lost when the
// time was read as a number.
QString timeText(qint32 time)
{
    const QString t = QString::number(time).rightJustified(6, u'0');
    return t.size() > 5 ? t.left(2) + u':' + t.mid(2, 2) + u':' + t.mid(4, 2) : t;
}

} // namespace

void DicomInstance::buildSearchableText()
{
    // Lower case here pairs with the lower-cased search text in setFilters, which makes the search
    // ignore case. A date is found in its day/month/year form.
    searchableText = QStringList{patientId,   studyInstanceUID,   sopInstanceUID,      studyDescription,   modality,
                                 patientName, referringPhysician, dateText(studyDate), timeText(studyTime)}
                         .join(u' ')
                         .toLower();
}

DicomInstanceModel::DicomInstanceModel(QObject *parent) : QAbstractListModel(parent) {}

int DicomInstanceModel::rowCount(const QModelIndex &) const
{
    return int(m_shown.size());
}

QVariant DicomInstanceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= m_shown.size())
        return {};
    // A view row is a position in m_shown, which in turn holds the position in m_records. Using
    // the row on m_records directly would give the wrong instance as soon as a filter or the
    // sorting applies.
    const DicomInstance &r = m_records.at(m_shown.at(index.row()));
    switch (role) {
    case InstanceIdRole: return r.instanceId;
    case PatientNameRole: return r.patientName;
    case PatientIdRole: return r.patientId;
    case PatientKeyRole: return r.patientKey;
    case StudyDateRole: return r.studyDate;
    case StudyTimeRole: return r.studyTime;
    case StudyDescriptionRole: return r.studyDescription;
    case StudyInstanceUIDRole: return r.studyInstanceUID;
    case ReferringPhysicianRole: return r.referringPhysician;
    case ModalityRole: return r.modality;
    case SopInstanceUIDRole: return r.sopInstanceUID;
    case FileUrlRole: return r.fileUrl;
    default: return {};
    }
}

int DicomInstanceModel::rowOf(const QString &sopInstanceUID) const
{
    // Records may lack a UID; without this test an empty argument would find the first of them.
    if (sopInstanceUID.isEmpty())
        return -1;
    for (int row = 0; row < m_shown.size(); ++row) {
        if (m_records.at(m_shown.at(row)).sopInstanceUID == sopInstanceUID)
            return row;
    }
    return -1;
}

QHash<int, QByteArray> DicomInstanceModel::roleNames() const
{
    // QML delegates reach the values by these names. A new role needs an entry here and a case in
    // data().
    return {{InstanceIdRole, "instanceId"},
            {PatientNameRole, "patientName"},
            {PatientIdRole, "patientId"},
            {PatientKeyRole, "patientKey"},
            {StudyDateRole, "studyDate"},
            {StudyTimeRole, "studyTime"},
            {StudyDescriptionRole, "studyDescription"},
            {StudyInstanceUIDRole, "studyInstanceUID"},
            {ReferringPhysicianRole, "referringPhysician"},
            {ModalityRole, "modality"},
            {SopInstanceUIDRole, "sopInstanceUID"},
            {FileUrlRole, "fileUrl"}};
}

// The filters and the sort direction survive, so the next batch is shown under the same
// conditions.
void DicomInstanceModel::clear()
{
    beginResetModel();
    m_records.clear();
    m_shown.clear();
    endResetModel();
}

void DicomInstanceModel::appendInstances(const QList<DicomInstance> &batch)
{
    // An empty batch would announce a range whose last row lies before its first, which
    // beginInsertRows does not allow.
    if (batch.isEmpty())
        return;
    const int first = int(m_shown.size());
    beginInsertRows({}, first, first + int(batch.size()) - 1);
    // Differs from `first` when a filter hides records: with 10 records of which 3 are shown, a
    // batch of two takes rows 3 and 4 but record indexes 10 and 11.
    const int base = int(m_records.size());
    m_records.append(batch);
    // The announced rows are shown until the filter below decides.
    for (int i = 0; i < batch.size(); ++i)
        m_shown.append(base + i);
    endInsertRows();
    applyFilters();
}

// An empty key set, a date of 0 and an empty text each mean no restriction. Both date bounds are
// inclusive and written as year, month, day digits, like 20240105.
void DicomInstanceModel::setFilters(const QSet<QString> &patientKeys, bool usOnly, int dateFrom, int dateTo,
                                    const QString &searchText)
{
    m_patientKeys = patientKeys;
    m_usOnly = usOnly;
    m_dateFrom = dateFrom;
    m_dateTo = dateTo;
    m_searchText = searchText.toLower();
    applyFilters();
}

void DicomInstanceModel::setAscending(bool ascending)
{
    m_ascending = ascending;
    applyFilters();
}

// Rebuilds the shown rows from all records inside a model reset. Views drop their current row at a
// reset, and rowOf finds it again.
void DicomInstanceModel::applyFilters()
{
    beginResetModel();
    m_shown.clear();
    QList<std::pair<qint64, int>> kept;
    kept.reserve(m_records.size());
    // Records with neither date nor time go to the end in both directions: the largest key when
    // ascending, -1 when descending, below the smallest real key of 1.
    const qint64 none = m_ascending ? std::numeric_limits<qint64>::max() : -1;
    for (int i = 0; i < m_records.size(); ++i) {
        const DicomInstance &r = m_records.at(i);
        if (!m_patientKeys.isEmpty() && !m_patientKeys.contains(r.patientKey))
            continue;
        if (m_dateFrom != 0 && r.studyDate < m_dateFrom)
            continue;
        if (m_dateTo != 0 && r.studyDate > m_dateTo)
            continue;
        if (m_usOnly && r.modality != QLatin1String("US"))
            continue;
        if (!m_searchText.isEmpty() && !r.searchableText.contains(m_searchText))
            continue;
        // Date 20240105 and time 93000 give 20240105093000, which needs 64 bits. A record with a
        // time but no date gets the bare time and so ranks below each dated one.
        const qint64 key = r.studyDate > 0    ? qint64(r.studyDate) * 1000000 + r.studyTime
                           : r.studyTime >= 1 ? qint64(r.studyTime)
                                              : none;
        kept.append({key, i});
    }
    if (m_ascending)
        std::sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    else
        std::sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    m_shown.reserve(kept.size());
    for (const auto &k : kept)
        m_shown.append(k.second);
    endResetModel();
}

DicomPatientModel::DicomPatientModel(QObject *parent) : QAbstractListModel(parent) {}

int DicomPatientModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant DicomPatientModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || index.row() >= m_shown.size())
        return {};
    const DicomPatient &p = m_patients.at(m_shown.at(index.row()));
    switch (role) {
    case FirstNameRole: return p.first_name;
    case LastNameRole: return p.last_name;
    case IdVdxRole: return p.id_vdx;
    case KeyRole: return p.key;
    default: return {};
    }
}

QHash<int, QByteArray> DicomPatientModel::roleNames() const
{
    return {{FirstNameRole, "first_name"}, {LastNameRole, "last_name"}, {IdVdxRole, "id_vdx"}, {KeyRole, "key"}};
}

// Row access for QML without a model index; a row out of range gives an empty map.
QVariantMap DicomPatientModel::get(int index) const
{
    if (index < 0 || index >= m_shown.size())
        return {};
    const DicomPatient &p = m_patients.at(m_shown.at(index));
    return {{QStringLiteral("first_name"), p.first_name},
            {QStringLiteral("last_name"), p.last_name},
            {QStringLiteral("id_vdx"), p.id_vdx},
            {QStringLiteral("key"), p.key}};
}

// Unlike the instance model, this also drops the selection and the filter text, so a new search
// starts with an unfiltered picker.
void DicomPatientModel::clear()
{
    beginResetModel();
    m_patients.clear();
    m_shown.clear();
    m_known.clear();
    m_selected.clear();
    m_filterText.clear();
    endResetModel();
}

void DicomPatientModel::addPatient(const QString &firstName, const QString &lastName, const QString &patientId,
                                   const QString &key)
{
    // The first patient with a key stays and repeats are dropped, as many instances share one
    // patient. A patient with no name and no identifier is not listed.
    if ((firstName.isEmpty() && lastName.isEmpty() && patientId.isEmpty()) || m_known.contains(key))
        return;
    m_known.insert(key);
    m_patients.append({firstName, lastName, patientId, key});
}

// A selected patient leaves the shown list at the next applyFilter and returns when deselected.
void DicomPatientModel::selectPatient(const QString &key)
{
    if (key.isEmpty())
        return;
    m_selected.insert(key);
    applyFilter();
}

void DicomPatientModel::deselectPatient(const QString &key)
{
    if (key.isEmpty())
        return;
    m_selected.remove(key);
    applyFilter();
}

void DicomPatientModel::clearSelection()
{
    m_selected.clear();
    applyFilter();
}

void DicomPatientModel::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    applyFilter();
}

void DicomPatientModel::applyFilter()
{
    beginResetModel();
    m_shown.clear();
    const QString t = m_filterText.trimmed().toLower();
    // Matches inside a word follow those at its start: for "an", "Anna" comes before "Joanna"
    // whatever their order of arrival. Within each group the order of arrival holds.
    QList<int> later;
    for (int i = 0; i < m_patients.size(); ++i) {
        const DicomPatient &p = m_patients.at(i);
        if (m_selected.contains(p.key))
            continue;
        if (t.isEmpty()) {
            m_shown.append(i);
            continue;
        }
        const QString f = p.first_name.toLower(), l = p.last_name.toLower(), d = p.id_vdx.toLower();
        if (f.startsWith(t) || l.startsWith(t) || d.startsWith(t))
            m_shown.append(i);
        else if (f.contains(t) || l.contains(t) || d.contains(t))
            later.append(i);
    }
    m_shown.append(later);
    endResetModel();
}
