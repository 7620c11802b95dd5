#pragma once

#include <cstddef>

namespace vdx {

// Memory for whole video frames that the live path copies into. Blocks of a
// few megabytes are laid on huge pages where the system offers them: a
// fresh block otherwise costs one page fault per 4 KiB at its first touch,
// tens of milliseconds for a 1080p frame on a virtual machine.
void *allocateFrameMemory(std::size_t bytes);
void freeFrameMemory(void *data);
// Touches every page, so that the thread that writes the first frame into
// the block does not pay its faults.
void prefaultFrameMemory(void *data, std::size_t bytes);

} // namespace vdx
