#include "heapcensus.h"

#include "objectcensus.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <execinfo.h>
#include <malloc.h>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)

namespace heapcensus {
bool available()
{
    return false;
}
void mark(std::size_t) {}
QString survivors(int)
{
    return {};
}
} // namespace heapcensus

#else

// The C library's allocator under its own names, which this program's
// malloc and free hand every request to.
extern "C" {
void *__libc_malloc(std::size_t);
void __libc_free(void *);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void *__libc_memalign(std::size_t, std::size_t);
}

namespace {

constexpr int depth = 24;
struct Block
{
    std::size_t size = 0;
    int frames = 0;
    std::array<void *, depth> stack{};
};

std::atomic<bool> noting{false};
std::size_t smallestNoted = 0;
// Set while this file's own bookkeeping allocates, so that it is not noted.
thread_local bool busy = false;

std::mutex &lock()
{
    static std::mutex m;
    return m;
}

std::unordered_map<void *, Block> &blocks()
{
    static auto *map = new std::unordered_map<void *, Block>;
    return *map;
}

void note(void *p, std::size_t size)
{
    if (!p || size < smallestNoted || busy || !noting.load(std::memory_order_relaxed))
        return;
    busy = true;
    Block b;
    b.size = size;
    b.frames = backtrace(b.stack.data(), depth);
    {
        std::lock_guard guard(lock());
        blocks()[p] = b;
    }
    busy = false;
}

void forget(void *p)
{
    // A block smaller than the smallest noted was never noted: most frees
    // pass without the lock.
    if (!p || busy || !noting.load(std::memory_order_relaxed) || malloc_usable_size(p) < smallestNoted)
        return;
    busy = true;
    {
        std::lock_guard guard(lock());
        blocks().erase(p);
    }
    busy = false;
}

} // namespace

extern "C" {

void *malloc(std::size_t size)
{
    void *p = __libc_malloc(size);
    note(p, size);
    return p;
}

void free(void *p)
{
    forget(p);
    __libc_free(p);
}

void *calloc(std::size_t n, std::size_t size)
{
    void *p = __libc_calloc(n, size);
    note(p, n * size);
    return p;
}

void *realloc(void *old, std::size_t size)
{
    forget(old);
    void *p = __libc_realloc(old, size);
    if (p)
        note(p, size);
    else if (old && size != 0) // refused: the old block is still held
        note(old, malloc_usable_size(old));
    return p;
}

void *memalign(std::size_t alignment, std::size_t size)
{
    void *p = __libc_memalign(alignment, size);
    note(p, size);
    return p;
}

void *aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void **out, std::size_t alignment, std::size_t size)
{
    if (alignment % sizeof(void *) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void *p = memalign(alignment, size);
    if (!p && size != 0)
        return 12; // ENOMEM
    *out = p;
    return 0;
}

void *valloc(std::size_t size)
{
    return memalign(4096, size);
}

void *pvalloc(std::size_t size)
{
    return memalign(4096, (size + 4095) & ~std::size_t(4095));
}

} // extern "C"

namespace heapcensus {

bool available()
{
    return true;
}

void mark(std::size_t smallest)
{
    busy = true;
    {
        std::lock_guard guard(lock());
        blocks().clear();
        smallestNoted = smallest;
    }
    busy = false;
    noting = true;
}

QString survivors(int top)
{
    struct Group
    {
        std::size_t bytes = 0;
        int count = 0;
        const Block *sample = nullptr;
    };
    busy = true;
    std::vector<Block> held;
    {
        std::lock_guard guard(lock());
        held.reserve(blocks().size());
        for (const auto &entry : blocks())
            held.push_back(entry.second);
    }
    std::map<std::vector<void *>, Group> groups;
    for (const Block &b : held) {
        Group &g = groups[std::vector<void *>(b.stack.begin(), b.stack.begin() + b.frames)];
        g.bytes += b.size;
        ++g.count;
        g.sample = &b;
    }
    std::vector<Group> sorted;
    std::size_t total = 0;
    for (const auto &entry : groups) {
        sorted.push_back(entry.second);
        total += entry.second.bytes;
    }
    std::sort(sorted.begin(), sorted.end(), [](const Group &a, const Group &b) { return a.bytes > b.bytes; });
    QString text = QStringLiteral("  %1 bytes in %2 blocks\n").arg(total).arg(held.size());
    for (int i = 0; i < int(sorted.size()) && i < top; ++i) {
        text += QStringLiteral("  %1 bytes in %2 blocks\n").arg(sorted[i].bytes).arg(sorted[i].count);
        // The first two frames are note() and the allocator's entry.
        for (int f = 2; f < sorted[i].sample->frames; ++f)
            text += QStringLiteral("      ") + census::frameText(sorted[i].sample->stack[f]) + QLatin1Char('\n');
    }
    busy = false;
    return text;
}

} // namespace heapcensus

#endif
