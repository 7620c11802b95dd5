#pragma once

// Internal to the list filters: the texts of the study and document lists.

#include "model/vdxquerymodel.h"

namespace vdx::lists {

// The all_tags item of the document list, with only the system tags unless
// custom tags are on (read once, by the list's constructor).
QString allTagsItem();
// The base queries by the rules, without WHERE, GROUP BY or ORDER BY.
QString documentBase(const QString &allTags);
QString studyBase();
// The statements the lists run for the conditions as built, whose values
// `bound` holds.
VDXQueryModel::ListStatement documentStatement(const QString &base, const QString &allTags, const QString &sortColumn,
                                               const QList<VDXQueryModel::ConditionTerm> &terms, const QString &tail,
                                               const QHash<QString, QString> &bound);
VDXQueryModel::ListStatement studyStatement(const QString &base, const QString &sortColumn,
                                            const QList<VDXQueryModel::ConditionTerm> &terms, const QString &tail,
                                            const QHash<QString, QString> &bound);

} // namespace vdx::lists
