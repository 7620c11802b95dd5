// The archive side of the entity base, which the stream readers never reach:
// the fuzz target builds the readers without the database layer beneath it.
#include "model/vdxmodel.h"

VDXModel::VDXModel(QObject *parent, int id) : QObject(parent), m_id(id) {}
VDXModel::~VDXModel() = default;
void VDXModel::setId(int id)
{
    m_id = id;
}
void VDXModel::setIdVdx(const QString &idVdx)
{
    m_idVdx = idVdx;
}
void VDXModel::set_creation_date(QDateTime value)
{
    m_creationDate = value;
}
void VDXModel::set_modification_date(QDateTime value)
{
    m_modificationDate = value;
}
QString VDXModel::computeIdDate() const
{
    return QString();
}
const QString VDXModel::getTable() const
{
    return QString();
}
QString VDXModel::getIdDate()
{
    return m_idVdx;
}
bool VDXModel::load(int)
{
    return false;
}
bool VDXModel::loadInternal(int)
{
    return false;
}
void VDXModel::unload() {}
bool VDXModel::save(bool)
{
    return false;
}
bool VDXModel::saveImage(QUrl)
{
    return false;
}
bool VDXModel::remove()
{
    return false;
}
