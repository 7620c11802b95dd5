// Preloaded into a start by the tests that need its whole wait for another
// Vendrix's write to run out: usleep, by which SQLite's busy handler waits
// between its tries, returns at once. The handler counts the time it meant
// to sleep, not the time that passed, so the wait ends after its tries as if
// it had lasted its full length, and nothing else of the start changes.

#include <unistd.h>

extern "C" int usleep(useconds_t)
{
    return 0;
}
