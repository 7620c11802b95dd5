// Preloaded into a child process by the tests that check what is on disk and
// when: every fsync, fdatasync and syncfs the process makes is passed on and
// written as one line "<call> <path of the descriptor>" to the file that
// VDX_SYNC_LOG names, in the order the calls return. Lines of other threads
// never interleave within a line (one append each). With VDX_SYNC_KILL set
// to a shell pattern, the process kills itself (SIGKILL) right after the
// first sync of a path that matches it: the moment a power loss would find
// exactly that on disk. With VDX_SYNC_FAIL set to a shell pattern, every sync
// of a path that matches it fails with EIO instead, as a disk's error would
// make it, and is not written to the log.

#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using SyncCall = int (*)(int);

SyncCall next(const char *name)
{
    return reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
}

struct Path
{
    char text[4096];
};

Path pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    Path path;
    const ssize_t n = readlink(link, path.text, sizeof path.text - 1);
    path.text[n > 0 ? n : 0] = '\0';
    return path;
}

void note(const char *call, int fd)
{
    const Path seen = pathOf(fd);
    const char *path = seen.text;
    const char *log = std::getenv("VDX_SYNC_LOG");
    const int out = log && *log ? open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    if (out >= 0) {
        char line[4200];
        const int length = std::snprintf(line, sizeof line, "%s %s\n", call, path);
        if (write(out, line, size_t(length)) < 0) {
            // Nothing to tell: the test finds the line missing.
        }
        close(out);
    }
    const char *kill = std::getenv("VDX_SYNC_KILL");
    if (kill && *kill && fnmatch(kill, path, 0) == 0)
        std::raise(SIGKILL);
}

bool failing(int fd)
{
    const char *pattern = std::getenv("VDX_SYNC_FAIL");
    if (!pattern || !*pattern)
        return false;
    return fnmatch(pattern, pathOf(fd).text, 0) == 0;
}

int passOn(const char *call, int fd)
{
    if (failing(fd)) {
        errno = EIO;
        return -1;
    }
    const SyncCall real = next(call);
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    const int result = real(fd);
    const int error = errno;
    note(call, fd);
    errno = error;
    return result;
}

} // namespace

extern "C" {

int fsync(int fd)
{
    return passOn("fsync", fd);
}

int fdatasync(int fd)
{
    return passOn("fdatasync", fd);
}

int syncfs(int fd)
{
    return passOn("syncfs", fd);
}
}
