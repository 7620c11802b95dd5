#pragma once

// The heap blocks made after a mark and still held later, grouped by the
// call stack that asked for them: where the memory a round keeps comes
// from. Every allocation passes through this program's own malloc, which
// hands it to the C library's; only between mark() and the report are
// blocks of at least `smallest` bytes noted, with their stacks. Left out
// under AddressSanitizer, which has an allocator of its own.

#include <QString>

#include <cstddef>

namespace heapcensus {

// False where the program was built without it (AddressSanitizer).
bool available();
// Notes the blocks of at least `smallest` bytes allocated from now on.
void mark(std::size_t smallest);
// The noted blocks still held, by stack, most bytes first: at most `top`
// groups, each as bytes, blocks and the stack's frames in lines.
QString survivors(int top);

} // namespace heapcensus
