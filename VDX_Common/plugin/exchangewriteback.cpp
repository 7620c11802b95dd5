// The files of an export on their way to the disk: each is sent off as soon
// as it is written and all of them are waited for together, side by side,
// before the export's folders are synced.

#include "plugin/exchangefolder.h"

#include "storage/fileops.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vdx::exchange {

namespace {

// Files held open before they are waited for: a study with very many
// documents is waited for in groups, far below any limit of open files.
constexpr size_t kMostOnTheirWay = 64;

QString writebackError(const QFile &file)
{
    return file.error() != QFileDevice::NoError ? file.errorString() : QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

FilesOnTheirWay::~FilesOnTheirWay() = default;

bool FilesOnTheirWay::add(std::unique_ptr<QFile> file, const QString &path, QString *failed, QString *why)
{
    if (!file->flush()) {
        *failed = path;
        *why = writebackError(*file);
        return false;
    }
#ifdef Q_OS_LINUX
    ::sync_file_range(file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    m_files.push_back({std::move(file), path});
    return m_files.size() < kMostOnTheirWay || wait(failed, why);
}

bool FilesOnTheirWay::wait(QString *failed, QString *why)
{
    int error = 0;
    const qsizetype bad = storage::syncSideBySide(
        qsizetype(m_files.size()), [this](qsizetype i) { return storage::syncFile(*m_files[size_t(i)].file); }, &error);
    bool ok = true;
    if (bad >= 0) {
        const Entry &entry = m_files[size_t(bad)];
        *failed = entry.path;
        *why = entry.file->error() != QFileDevice::NoError ? entry.file->errorString()
                                                           : QString::fromLocal8Bit(std::strerror(error));
        ok = false;
    }
    m_files.clear();
    return ok;
}

} // namespace vdx::exchange
