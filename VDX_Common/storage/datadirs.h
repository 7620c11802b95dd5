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

// "<data root>/report_temp" (see ownWorkFolder): the working folders of the
// reports being made. Empty when the data root has no such folder.
VDX_COMMON_EXPORT QString getReportWorkDirPath();

// The data root as the file system names it, every link on the way to it
// resolved (a home moved elsewhere and linked back); empty while it does not
// exist.
VDX_COMMON_EXPORT QString canonicalDataRoot();

// "<data root>/<name>", a working folder of the suite's own that the start
// clears of what earlier runs left ("pending", "report_temp"). It is used only
// when it is a folder itself: a link put in its place (or a file) is left as
// it is, logged once, and the first of "<name>.1" to "<name>.9" that is a
// folder, or is not there yet, serves instead, at this start and the next
// ones. Not made here (makeDirectory makes it owner-only); empty when none
// of the ten names is free.
VDX_COMMON_EXPORT QString ownWorkFolder(const QString &name);

// The study whose storage folder `folder` is: "<storage>/<id>" of the data
// root, neither the storage folder nor the study's a link or anything but a
// folder; -1 otherwise. For a folder that only takes such a place (a link
// there), `why` says so; it stays empty for a folder that is no study's.
VDX_COMMON_EXPORT int studyOfStorageFolder(const QString &folder, QString *why = nullptr);

// The first part of the absolute `path`, the last one included, that is a
// symbolic link; empty when it is reached through none.
VDX_COMMON_EXPORT QString firstLinkOn(const QString &path);

} // namespace storage
