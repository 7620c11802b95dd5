// The start's removal of what earlier runs left, in a process that may write
// and remove nothing outside the folder it is given: the notes of that
// folder's data root name whatever they name (a restored or synced data root,
// a damaged note), and whatever the removal does, it does only there.
//   vdx_leftovers_child <sandbox> [confined]
// The data root comes from XDG_DATA_HOME, as for the program. Prints
// "removed <n>". With "confined" it exits with 3 when the system cannot
// confine it (the caller then skips what it would need the confinement for).

#include "plugin/leftoverkinds.h"
#include "storage/pendingwrites.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Not in every kernel's headers: truncating a file by its name.
constexpr __u64 kAccessTruncate = 1ULL << 14;

bool allow(int ruleset, const char *path, __u64 access)
{
    landlock_path_beneath_attr beneath{};
    beneath.allowed_access = access;
    beneath.parent_fd = ::open(path, O_PATH | O_CLOEXEC);
    if (beneath.parent_fd < 0)
        return false;
    const bool added = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0;
    ::close(beneath.parent_fd);
    return added;
}

// Every way of changing the file system is denied but below `sandbox` (and
// writing to the devices of /dev, which nothing removes).
bool confine(const QByteArray &sandbox)
{
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1)
        return false;
    __u64 changes = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE
                    | LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG
                    | LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK
                    | LANDLOCK_ACCESS_FS_MAKE_SYM;
    __u64 writes = LANDLOCK_ACCESS_FS_WRITE_FILE;
    if (abi >= 2)
        changes |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3) {
        changes |= kAccessTruncate;
        writes |= kAccessTruncate;
    }
    landlock_ruleset_attr attr{};
    attr.handled_access_fs = changes;
    const int ruleset = int(::syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
    if (ruleset < 0)
        return false;
    const bool ok = allow(ruleset, sandbox.constData(), changes) && allow(ruleset, "/dev", writes)
                    && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
                    && ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    ::close(ruleset);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const bool confined = confine(QByteArray(argv[1]));
    if (!confined && argc > 2 && qstrcmp(argv[2], "confined") == 0)
        return 3;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vendrix"));
    vdx::registerLeftoverKinds();
    std::printf("removed %d\n", storage::removeInterruptedWrites());
    return 0;
}
