// The files of an export on their way to the disk: each is sent off as soon
// as it is written and all of them are waited for together before the
// export's folders are synced. Once the first wait has committed the file
// system's journal, which names them all, each further one only waits for
// the disk to empty its cache, which it does once for the waits that reach
// it together; one after the other, each file would pay for an emptying of
// its own.

#include "plugin/exchangefolder.h"

#include "storage/fileops.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vdx::exchange {

namespace {

// Waits side by side; more would only queue at the disk.
constexpr size_t kWaitsAtOnce = 8;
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
    std::vector<int> errors(m_files.size(), 0);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < m_files.size(); i = next++)
            if (!storage::syncFile(*m_files[i].file))
                errors[i] = errno != 0 ? errno : EIO;
    };
    std::vector<std::thread> helpers;
    try {
        for (size_t n = std::min(m_files.size(), kWaitsAtOnce); n > 1; --n)
            helpers.emplace_back(work);
    } catch (const std::system_error &) {
        // Fewer waits side by side; this thread does the rest.
    }
    work();
    for (std::thread &t : helpers)
        t.join();
    const auto bad = std::find_if(errors.cbegin(), errors.cend(), [](int e) { return e != 0; });
    bool ok = true;
    if (bad != errors.cend()) {
        const Entry &entry = m_files[size_t(bad - errors.cbegin())];
        *failed = entry.path;
        *why = entry.file->error() != QFileDevice::NoError ? entry.file->errorString()
                                                           : QString::fromLocal8Bit(std::strerror(*bad));
        ok = false;
    }
    m_files.clear();
    return ok;
}

} // namespace vdx::exchange
