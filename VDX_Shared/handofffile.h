#pragma once

#include <QString>

class StudyDocument;

// The hand-off file "output_value.txt" in the data root's "UI_SHARE" folder:
// two lines (column names, values) describing the document written last, for
// another program on this computer. Every analysis document writes the same
// fourteen document, patient and study columns and then its own.
namespace vdx {

// A text value as a hand-off field: line breaks and other control characters
// become spaces (no value can add a line), and a text holding ", " or a
// double quote is put in double quotes with each quote doubled (no value can
// add a column). Every other text is returned as it is.
QString handOffText(const QString &text);

// Where the file goes: "<data root>/UI_SHARE/output_value.txt", the folder
// made when the data root exists and lacks it; "<data root>/output_value.txt"
// when the data root itself does not exist; empty when the folder can be
// neither entered nor made.
QString handOffFilePath();

// Writes the file for `document`: the fourteen common names, then
// `ownHeader` (the document's names, its line end included), the fourteen
// common values, then `ownValues` (likewise). The file is replaced as a
// whole (nothing of a failed write reaches it) and readable by its owner
// only, since it holds patient data in clear. False, nothing written, when
// the document has no study or the file cannot be written. A study without
// patient gives empty patient fields.
bool writeHandOffFile(StudyDocument *document, const QString &ownHeader, const QString &ownValues);

} // namespace vdx
