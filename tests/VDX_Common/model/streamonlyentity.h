#pragma once

#include "model/vdxmodel.h"

// Base of the test entities that only travel through streams: no table, so
// the archive operations answer nothing.
class StreamOnlyEntity : public VDXModel
{
public:
    using VDXModel::VDXModel;

protected:
    const QString getInsertQuery() const override { return QString(); }
    const QString getUpdateQuery() const override { return QString(); }
    const QString getSelectQuery() const override { return QString(); }
    const QString getDeleteQuery() const override { return QString(); }
    void bindObjectValues(QSqlQuery &) const override {}
    void fillObjectValues(QSqlQuery &) override {}
};
