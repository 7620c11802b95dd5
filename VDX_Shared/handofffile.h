#pragma once

#include <QString>
#include <QStringList>

class StudyDocument;

namespace vdx {

// The hand-off file "output_value.txt" in the folder "UI_SHARE" of the data
// root, which other programs on this computer read: a header line and a
// value line, fields separated by ", ", nothing quoted. The fourteen
// document, patient and study columns come first, then the document's own
// `names` and `values` (the same count). `caller` names the document class
// and operation in the log. False, and nothing written, when the folder or
// the file cannot be used, or when the document has no study or patient.
bool writeHandOffFile(StudyDocument *doc, const char *caller, const QStringList &names,
                      const QStringList &values);

// A number as the hand-off file writes it: the "en_US" locale without
// group separators, `decimals` digits; a missing number gives "".
QString handOffNumber(double value, int decimals);

} // namespace vdx
