// Preloaded into the installation whose writes the power-cut test replays:
// every change of names the process makes under the folder VDX_POWERCUT_ROOT
// names, and every sync there, becomes one line of the file VDX_POWERCUT_LOG,
// in the order the calls return. A sync of a file stores the file's bytes as
// they are at that moment (in blocks of 4096 bytes in the folder
// VDX_POWERCUT_BLOCKS, each stored once, named by its hash); a sync of a
// folder stores its entries. The installation calls vdx_powercut_mark() when
// the suite reports something done: the mark and everything then under the
// root, with its current bytes, follow as lines of their own.
//
// Lines (paths relative to the root, "." for the root itself; names and
// texts with their spaces, control characters, "%", ":" and "," as %XX):
//   C <ino> <path>            a new regular file
//   T <ino>                   a new file without a name (O_TMPFILE)
//   D <ino> <path>            a new folder
//   S <ino> <path> <target>   a new symbolic link
//   L <ino> <path>            a further name of an existing file
//   R <ino> <type> <from> <to>  a rename; "-" for a side outside the root
//   X <ino> <ino> <a> <b>     two names exchanged
//   U <ino> <path>            a name unlinked
//   K <ino> <path>            a folder removed
//   F <ino> <size> <blocks>   a file synced: its blocks' names, "," between
//   G <ino> <entries>         a folder synced: name:ino:type ..., type f d l o
//   A <text>                  a mark
//   Y                         everything synced (syncfs, sync, and
//                             vdx_powercut_settled() once the run is set up)
//   N <type> <ino> <path> <size> <blocks|target>   after A and Y: one entry,
//                             the root itself first
//   E                         the end of those entries
//   Q <path>                  a file opened for synchronous writes, whose
//                             bytes no sync tells: the replay cannot tell
//                             what a power cut leaves of it
//
// The suite reaches all of these through libc, where the recorder stands in;
// the recorder's own work goes through raw system calls, so that nothing it
// does is recorded. Kept plain (no sanitizer) so that it loads into any build
// of the installation.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace {

// ---- raw system calls ---------------------------------------------------

int sysOpenAt(int dirFd, const char *path, int flags, mode_t mode = 0)
{
    return int(syscall(SYS_openat, dirFd, path, flags | O_CLOEXEC, mode));
}

void sysClose(int fd)
{
    syscall(SYS_close, fd);
}

bool sysStatAt(int dirFd, const char *path, struct stat *st, int flags)
{
    return syscall(SYS_newfstatat, dirFd, path, st, flags) == 0;
}

bool sysFstat(int fd, struct stat *st)
{
    return syscall(SYS_fstat, fd, st) == 0;
}

ssize_t sysPread(int fd, void *buffer, size_t size, off_t at)
{
    return syscall(SYS_pread64, fd, buffer, size, at);
}

bool sysWriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = syscall(SYS_write, fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::string readLinkAt(int dirFd, const char *path)
{
    char buffer[PATH_MAX];
    const ssize_t n = syscall(SYS_readlinkat, dirFd, path, buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// ---- configuration --------------------------------------------------------

struct Config
{
    bool active = false;
    std::string root;
    std::string blocks;
    int log = -1;
};

Config *g_config = nullptr;
pthread_once_t g_once = PTHREAD_ONCE_INIT;

void configure()
{
    auto *c = new Config;
    const char *root = getenv("VDX_POWERCUT_ROOT");
    const char *log = getenv("VDX_POWERCUT_LOG");
    const char *blocks = getenv("VDX_POWERCUT_BLOCKS");
    if (root && *root == '/' && log && *log && blocks && *blocks) {
        c->root = root;
        while (c->root.size() > 1 && c->root.back() == '/')
            c->root.pop_back();
        c->blocks = blocks;
        c->log = sysOpenAt(AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT, 0600);
        c->active = c->log >= 0;
    }
    g_config = c;
}

const Config &config()
{
    pthread_once(&g_once, configure);
    return *g_config;
}

// The recording's own calls (and calls made inside another recorded one)
// are not recorded.
__attribute__((tls_model("initial-exec"))) thread_local int t_depth = 0;

struct Scope
{
    bool outer;
    Scope() : outer(t_depth++ == 0 && config().active) {}
    ~Scope() { --t_depth; }
};

template<typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// ---- paths ------------------------------------------------------------------

std::string escaped(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c <= 0x20 || c == '%' || c == ':' || c == ',' || c >= 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string folderOf(int dirFd)
{
    if (dirFd == AT_FDCWD) {
        char buffer[PATH_MAX];
        return syscall(SYS_getcwd, buffer, sizeof buffer) > 0 ? std::string(buffer) : std::string();
    }
    return readLinkAt(AT_FDCWD, ("/proc/self/fd/" + std::to_string(dirFd)).c_str());
}

// `path` (relative to `dirFd`) as a path relative to the root: its folder with
// every link resolved, then its own name; empty when it lies outside.
std::string underRoot(int dirFd, const char *path)
{
    if (!path || !*path)
        return std::string();
    std::string full = *path == '/' ? std::string(path) : folderOf(dirFd) + "/" + path;
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    const size_t slash = full.rfind('/');
    std::string folder = slash == 0 ? std::string("/") : full.substr(0, slash);
    std::string name = full.substr(slash + 1);
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved))
        return std::string();
    std::string clean = resolved;
    if (name == "." || name.empty()) {
        // The folder itself.
    } else if (name == "..") {
        const size_t up = clean.rfind('/');
        clean = up == 0 ? std::string("/") : clean.substr(0, up);
    } else {
        clean += clean == "/" ? name : "/" + name;
    }
    const std::string &root = config().root;
    if (clean == root)
        return ".";
    if (clean.size() > root.size() && clean.compare(0, root.size(), root) == 0 && clean[root.size()] == '/')
        return clean.substr(root.size() + 1);
    return std::string();
}

struct Seen
{
    bool exists = false;
    ino_t ino = 0;
    mode_t mode = 0;
};

Seen lookAt(int dirFd, const char *path)
{
    Seen s;
    struct stat st
    {};
    if (path && sysStatAt(dirFd, path, &st, AT_SYMLINK_NOFOLLOW)) {
        s.exists = true;
        s.ino = st.st_ino;
        s.mode = st.st_mode;
    }
    return s;
}

char typeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return 'f';
    if (S_ISDIR(mode))
        return 'd';
    if (S_ISLNK(mode))
        return 'l';
    return 'o';
}

void emit(const std::string &line)
{
    sysWriteAll(config().log, line.data(), line.size());
}

// ---- stored bytes -----------------------------------------------------------

constexpr size_t kBlock = 4096;

std::string blockName(const unsigned char *data, size_t size)
{
    std::uint64_t a = 0xcbf29ce484222325ull;
    std::uint64_t b = 0x9e3779b97f4a7c15ull ^ size;
    for (size_t i = 0; i < size; ++i) {
        a = (a ^ data[i]) * 0x100000001b3ull;
        b = (b + data[i] + 1) * 0xff51afd7ed558ccdull;
        b ^= b >> 31;
    }
    char name[40];
    snprintf(name, sizeof name, "%016llx%016llx", static_cast<unsigned long long>(a),
             static_cast<unsigned long long>(b));
    return name;
}

// Stores a block once; a name taken by other bytes gets a suffix.
std::string storeBlock(const unsigned char *data, size_t size)
{
    const std::string base = blockName(data, size);
    for (int n = 0;; ++n) {
        const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
        const std::string path = config().blocks + "/" + name;
        const int fd = sysOpenAt(AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            sysWriteAll(fd, reinterpret_cast<const char *>(data), size);
            sysClose(fd);
            return name;
        }
        if (errno != EEXIST)
            return "?";
        const int existing = sysOpenAt(AT_FDCWD, path.c_str(), O_RDONLY);
        unsigned char stored[kBlock + 1];
        const ssize_t got = existing >= 0 ? sysPread(existing, stored, sizeof stored, 0) : -1;
        if (existing >= 0)
            sysClose(existing);
        if (got == ssize_t(size) && memcmp(stored, data, size) == 0)
            return name;
    }
}

// "<size> <blocks>" of the file open as `fd` (any mode: it is read through a
// descriptor of its own).
std::string contentOf(int fd)
{
    const int reader = sysOpenAt(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY);
    if (reader < 0)
        return "0 ?";
    std::string blocks;
    unsigned char buffer[kBlock];
    off_t at = 0;
    for (;;) {
        size_t filled = 0;
        while (filled < kBlock) {
            const ssize_t n = sysPread(reader, buffer + filled, kBlock - filled, at + off_t(filled));
            if (n <= 0)
                break;
            filled += size_t(n);
        }
        if (filled == 0)
            break;
        if (!blocks.empty())
            blocks += ',';
        blocks += storeBlock(buffer, filled);
        at += off_t(filled);
        if (filled < kBlock)
            break;
    }
    sysClose(reader);
    return std::to_string(at) + " " + (blocks.empty() ? std::string("-") : blocks);
}

// Calls `visit(folderFd, entry)` for each entry of the folder open as `dirFd`
// but "." and "..".
template<typename Visit>
void forEachEntry(int dirFd, Visit visit)
{
    const int reader = sysOpenAt(dirFd, ".", O_RDONLY | O_DIRECTORY);
    if (reader < 0)
        return;
    char buffer[16384];
    for (;;) {
        const long n = syscall(SYS_getdents64, reader, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (long at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + at);
            at += entry->d_reclen;
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                visit(reader, *entry);
        }
    }
    sysClose(reader);
}

// "name:ino:type ..." of the folder open as `fd`.
std::string entriesOf(int fd)
{
    std::string out;
    forEachEntry(fd, [&out](int folder, const struct dirent64 &entry) {
        struct stat st
        {};
        const char type = entry.d_type == DT_REG   ? 'f'
                          : entry.d_type == DT_DIR ? 'd'
                          : entry.d_type == DT_LNK ? 'l'
                          : entry.d_type != DT_UNKNOWN
                              ? 'o'
                              : (sysStatAt(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) ? typeOf(st.st_mode) : 'o');
        out += " " + escaped(entry.d_name) + ":" + std::to_string(entry.d_ino) + ":" + type;
    });
    return out;
}

// Everything under the root as it is now: the lines N, then E.
void walk(int dirFd, const std::string &relative, std::string &out)
{
    forEachEntry(dirFd, [&](int folder, const struct dirent64 &entry) {
        const std::string name = entry.d_name;
        const std::string path = relative == "." ? name : relative + "/" + name;
        struct stat st
        {};
        if (!sysStatAt(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW))
            return;
        const char type = typeOf(st.st_mode);
        std::string line = std::string("N ") + type + " " + std::to_string(st.st_ino) + " " + escaped(path) + " ";
        if (type == 'f') {
            const int fd = sysOpenAt(folder, entry.d_name, O_RDONLY | O_NOFOLLOW);
            line += fd >= 0 ? contentOf(fd) : std::string("0 ?");
            if (fd >= 0)
                sysClose(fd);
        } else if (type == 'l') {
            line += "0 " + escaped(readLinkAt(folder, entry.d_name));
        } else {
            line += "0 -";
        }
        out += line + "\n";
        if (type == 'd') {
            const int inner = sysOpenAt(folder, entry.d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (inner >= 0) {
                walk(inner, path, out);
                sysClose(inner);
            }
        }
    });
}

// `head` and then the whole tree, in one write.
void emitTree(const std::string &head)
{
    std::string out = head;
    const int root = sysOpenAt(AT_FDCWD, config().root.c_str(), O_RDONLY | O_DIRECTORY);
    struct stat st
    {};
    if (root >= 0 && sysFstat(root, &st)) {
        out += "N d " + std::to_string(st.st_ino) + " . 0 -\n";
        walk(root, ".", out);
    }
    if (root >= 0)
        sysClose(root);
    out += "E\n";
    emit(out);
}

// ---- what is recorded -------------------------------------------------------

void noteCreated(int dirFd, const char *path, const Seen &before, int fd)
{
    if (before.exists || fd < 0)
        return;
    const std::string where = underRoot(dirFd, path);
    struct stat st
    {};
    if (where.empty() || !sysFstat(fd, &st) || !S_ISREG(st.st_mode))
        return;
    emit("C " + std::to_string(st.st_ino) + " " + escaped(where) + "\n");
}

bool makesFile(int flags)
{
    return (flags & O_CREAT) != 0 && (flags & __O_TMPFILE) != __O_TMPFILE;
}

bool makesUnnamed(int flags)
{
    return (flags & __O_TMPFILE) == __O_TMPFILE;
}

template<typename Call>
int recordOpen(int dirFd, const char *path, int flags, Call call)
{
    Scope scope;
    const bool synchronous = (flags & O_DSYNC) != 0;
    if (!scope.outer || !(makesFile(flags) || makesUnnamed(flags) || synchronous))
        return call();
    const Seen before = makesFile(flags) ? lookAt(dirFd, path) : Seen{};
    const int fd = call();
    const int error = errno;
    // Its writes are on disk as they return, which no sync here tells.
    if (fd >= 0 && synchronous) {
        const std::string where = underRoot(dirFd, path);
        if (!where.empty())
            emit("Q " + escaped(where) + "\n");
    }
    if (fd >= 0 && makesFile(flags)) {
        noteCreated(dirFd, path, before, fd);
    } else if (fd >= 0 && !underRoot(dirFd, (std::string(path) + "/.").c_str()).empty()) {
        struct stat st
        {};
        if (sysFstat(fd, &st))
            emit("T " + std::to_string(st.st_ino) + "\n");
    }
    errno = error;
    return fd;
}

void noteSync(int fd)
{
    const std::string where =
        underRoot(AT_FDCWD, readLinkAt(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str()).c_str());
    struct stat st
    {};
    if (where.empty() || !sysFstat(fd, &st))
        return;
    if (S_ISDIR(st.st_mode))
        emit("G " + std::to_string(st.st_ino) + entriesOf(fd) + "\n");
    else if (S_ISREG(st.st_mode))
        emit("F " + std::to_string(st.st_ino) + " " + contentOf(fd) + "\n");
}

// A name that appeared: the entry it is now.
void noteNamed(const char *kind, int dirFd, const char *path, const std::string &extra = std::string())
{
    const std::string where = underRoot(dirFd, path);
    const Seen now = lookAt(dirFd, path);
    if (where.empty() || !now.exists)
        return;
    emit(std::string(kind) + " " + std::to_string(now.ino) + " " + escaped(where) + extra + "\n");
}

template<typename Call>
int recordRemoval(int dirFd, const char *path, bool folder, Call call)
{
    Scope scope;
    if (!scope.outer)
        return call();
    const Seen before = lookAt(dirFd, path);
    const std::string where = underRoot(dirFd, path);
    const int result = call();
    const int error = errno;
    if (result == 0 && before.exists && !where.empty())
        emit(std::string(folder || S_ISDIR(before.mode) ? "K " : "U ") + std::to_string(before.ino) + " "
             + escaped(where) + "\n");
    errno = error;
    return result;
}

template<typename Call>
int recordRename(int fromFd, const char *from, int toFd, const char *to, unsigned flags, Call call)
{
    Scope scope;
    if (!scope.outer)
        return call();
    const Seen moving = lookAt(fromFd, from);
    const Seen replaced = lookAt(toFd, to);
    const std::string a = underRoot(fromFd, from);
    const std::string b = underRoot(toFd, to);
    const int result = call();
    const int error = errno;
    if (result == 0 && moving.exists && (!a.empty() || !b.empty())) {
        if (flags & RENAME_EXCHANGE)
            emit("X " + std::to_string(moving.ino) + " " + std::to_string(replaced.ino) + " "
                 + (a.empty() ? "-" : escaped(a)) + " " + (b.empty() ? "-" : escaped(b)) + "\n");
        else if (moving.ino != replaced.ino || !replaced.exists)
            emit("R " + std::to_string(moving.ino) + " " + typeOf(moving.mode) + " " + (a.empty() ? "-" : escaped(a))
                 + " " + (b.empty() ? "-" : escaped(b)) + "\n");
    }
    errno = error;
    return result;
}

// Runs `call`; when it is the outermost recorded call and succeeded (0),
// records with `then`. errno as the call left it.
template<typename Call, typename Then>
int afterSuccess(Call call, Then then)
{
    Scope scope;
    const int result = call();
    const int error = errno;
    if (scope.outer && result == 0)
        then();
    errno = error;
    return result;
}

mode_t modeArgument(int flags, va_list args)
{
    return (flags & O_CREAT) || makesUnnamed(flags) ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

// Each call is recorded once, in its most general form: the other forms
// (open, mkdir, rename, ...) come here with AT_FDCWD. On x86-64 the 64-bit
// forms are the same functions.
extern "C" {

__attribute__((visibility("default"))) void vdx_powercut_mark(const char *text)
{
    if (!config().active)
        return;
    Scope scope;
    emitTree("A " + escaped(text ? text : "") + "\n");
}

// What is under the root now stands for what was there long before the run:
// all of it on disk.
__attribute__((visibility("default"))) void vdx_powercut_settled()
{
    if (!config().active)
        return;
    Scope scope;
    emitTree("Y\n");
}

int openat(int dirFd, const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    static const auto real = next<int (*)(int, const char *, int, ...)>("openat");
    return recordOpen(dirFd, path, flags, [&] { return real(dirFd, path, flags, mode); });
}

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeArgument(flags, args);
    va_end(args);
    return openat(AT_FDCWD, path, flags, mode);
}

int open64(const char *path, int flags, ...) __attribute__((alias("open")));
int openat64(int dirFd, const char *path, int flags, ...) __attribute__((alias("openat")));

int creat(const char *path, mode_t mode)
{
    return openat(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int creat64(const char *path, mode_t mode) __attribute__((alias("creat")));

FILE *fopen(const char *path, const char *mode)
{
    static const auto real = next<FILE *(*)(const char *, const char *)>("fopen");
    Scope scope;
    const bool writes = mode && (strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+'));
    if (!scope.outer || !writes)
        return real(path, mode);
    const Seen before = lookAt(AT_FDCWD, path);
    FILE *file = real(path, mode);
    const int error = errno;
    if (file)
        noteCreated(AT_FDCWD, path, before, fileno(file));
    errno = error;
    return file;
}

FILE *fopen64(const char *path, const char *mode) __attribute__((alias("fopen")));

int mkostemp(char *name, int flags)
{
    static const auto real = next<int (*)(char *, int)>("mkostemp");
    Scope scope;
    const int fd = real(name, flags);
    if (scope.outer && fd >= 0)
        noteCreated(AT_FDCWD, name, Seen{}, fd);
    return fd;
}

int mkstemp(char *name)
{
    return mkostemp(name, 0);
}

int mkstemp64(char *name) __attribute__((alias("mkstemp")));
int mkostemp64(char *name, int flags) __attribute__((alias("mkostemp")));

char *mkdtemp(char *name)
{
    static const auto real = next<char *(*)(char *)>("mkdtemp");
    Scope scope;
    char *made = real(name);
    if (scope.outer && made)
        noteNamed("D", AT_FDCWD, made);
    return made;
}

int mkdirat(int dirFd, const char *path, mode_t mode)
{
    static const auto real = next<int (*)(int, const char *, mode_t)>("mkdirat");
    return afterSuccess([&] { return real(dirFd, path, mode); }, [&] { noteNamed("D", dirFd, path); });
}

int mkdir(const char *path, mode_t mode)
{
    return mkdirat(AT_FDCWD, path, mode);
}

int symlinkat(const char *target, int dirFd, const char *path)
{
    static const auto real = next<int (*)(const char *, int, const char *)>("symlinkat");
    return afterSuccess([&] { return real(target, dirFd, path); },
                        [&] { noteNamed("S", dirFd, path, " " + escaped(target)); });
}

int symlink(const char *target, const char *path)
{
    return symlinkat(target, AT_FDCWD, path);
}

int linkat(int fromFd, const char *from, int toFd, const char *to, int flags)
{
    static const auto real = next<int (*)(int, const char *, int, const char *, int)>("linkat");
    return afterSuccess([&] { return real(fromFd, from, toFd, to, flags); }, [&] { noteNamed("L", toFd, to); });
}

int link(const char *from, const char *to)
{
    return linkat(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int renameat2(int fromFd, const char *from, int toFd, const char *to, unsigned int flags)
{
    static const auto real = next<int (*)(int, const char *, int, const char *, unsigned int)>("renameat2");
    return recordRename(fromFd, from, toFd, to, flags, [&] { return real(fromFd, from, toFd, to, flags); });
}

int renameat(int fromFd, const char *from, int toFd, const char *to)
{
    return renameat2(fromFd, from, toFd, to, 0);
}

int rename(const char *from, const char *to)
{
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0);
}

int unlinkat(int dirFd, const char *path, int flags)
{
    static const auto real = next<int (*)(int, const char *, int)>("unlinkat");
    return recordRemoval(dirFd, path, (flags & AT_REMOVEDIR) != 0, [&] { return real(dirFd, path, flags); });
}

int unlink(const char *path)
{
    return unlinkat(AT_FDCWD, path, 0);
}

int rmdir(const char *path)
{
    return unlinkat(AT_FDCWD, path, AT_REMOVEDIR);
}

int remove(const char *path)
{
    static const auto real = next<int (*)(const char *)>("remove");
    return recordRemoval(AT_FDCWD, path, false, [&] { return real(path); });
}

int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    return afterSuccess([&] { return real(fd); }, [&] { noteSync(fd); });
}

int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    return afterSuccess([&] { return real(fd); }, [&] { noteSync(fd); });
}

int syncfs(int fd)
{
    static const auto real = next<int (*)(int)>("syncfs");
    return afterSuccess([&] { return real(fd); }, [] { emitTree("Y\n"); });
}

void sync(void)
{
    static const auto real = next<void (*)(void)>("sync");
    Scope scope;
    real();
    if (scope.outer)
        emitTree("Y\n");
}
}
