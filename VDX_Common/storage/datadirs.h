#pragma once

#include "vdxcommon_global.h"

#include <QDir>
#include <QString>

// The data root and its fixed folders. Every path is computed anew on each
// use, so a changed environment (tests, a new user) is always honoured.
namespace storage {

// First per-user application-local data location followed by the major digit.
VDX_COMMON_EXPORT QString getDataDirPath();
// "customizations", relative to the working folder; never created by the suite.
VDX_COMMON_EXPORT const QString getCustomizationsDirPath();

// Makes the data root (owner-only) when it is missing and checks that it can
// be written; false with `error` for the operator otherwise.
VDX_COMMON_EXPORT bool createDataRoot(QString *error = nullptr);

// Sets `dir` to `pattern` ("%1/storage", ...) with the data root filled in and
// creates the folder (with missing parents, owner-only from the data root on)
// when it does not exist.
VDX_COMMON_EXPORT bool initDataDir(QDir &dir, const QString &pattern);
// storage, backup, faulty, dicom, in this order; false at the first failure.
VDX_COMMON_EXPORT bool createDataDirs();

VDX_COMMON_EXPORT QDir getStorageDir();
VDX_COMMON_EXPORT QDir getBackupDir();
VDX_COMMON_EXPORT QDir getFaultyDir();
VDX_COMMON_EXPORT QDir getDicomDir();
VDX_COMMON_EXPORT QDir getLogDir();

// <storage>/<studyId>, created (one level, owner-only) when missing.
VDX_COMMON_EXPORT QDir getStudyStorageDir(int studyId);
// Moves an existing <storage>/<studyId> aside as <studyId>_<yyyyMMddhhmmss>.
VDX_COMMON_EXPORT bool renameExistingStudyStorageDir(int studyId);
// Start-up: removes the folders moved aside by earlier runs, unless a damaged
// archive is kept in "faulty", whose studies may name their files. Answers
// how many went.
VDX_COMMON_EXPORT int removeMovedAsideStudyStorageDirs();

// "<data root>/report_temp", created owner-only when missing: the working
// folders of the reports being made.
VDX_COMMON_EXPORT QDir getReportWorkDir();

} // namespace storage
