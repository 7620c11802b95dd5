#include "video/framememory.h"

#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vdx {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

void *allocateFrameMemory(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    if (bytes < kHugePage)
        return std::malloc(bytes);
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void *data = std::aligned_alloc(kHugePage, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only advice: where huge pages are off, the block is an ordinary one.
    if (data)
        madvise(data, rounded, MADV_HUGEPAGE);
#endif
    return data;
}

void freeFrameMemory(void *data)
{
    std::free(data);
}

void prefaultFrameMemory(void *data, std::size_t bytes)
{
    if (!data)
        return;
#ifdef __linux__
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#else
    const std::size_t page = 4096;
#endif
    auto *p = static_cast<volatile unsigned char *>(data);
    for (std::size_t i = 0; i < bytes; i += page)
        p[i] = 0;
    if (bytes > 0)
        p[bytes - 1] = 0;
}

} // namespace vdx
