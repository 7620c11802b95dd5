/* Preloaded into a program the start-up benchmark starts: notes on the
 * monotonic clock when `main` is entered (every library loaded, relocated and
 * started) and when the first OpenGL frame has been swapped to the screen, as
 * lines "main <ns>" and "swap <ns>" in the file named by VDX_STARTUP_PROBE.
 * The program itself is not changed, so the same marks are taken on `vendrix`
 * and on the bare window it is compared with. Only the started program marks:
 * the variable is taken out of the environment its own children inherit. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef int (*main_fn)(int, char **, char **);
typedef int (*start_fn)(main_fn, int, char **, void (*)(void), void (*)(void), void (*)(void), void *);
typedef void (*swap_fn)(void *, unsigned long);

static main_fn real_main;
static int swapped;
static char path[4096];

static void mark(const char *what)
{
    if (!path[0])
        return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    const int n = snprintf(line, sizeof line, "%s %lld\n", what, (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (n > 0)
        (void)!write(fd, line, (size_t)n);
    close(fd);
}

static int probed_main(int argc, char **argv, char **envp)
{
    const char *wanted = getenv("VDX_STARTUP_PROBE");
    if (wanted && strlen(wanted) < sizeof path)
        strcpy(path, wanted);
    unsetenv("VDX_STARTUP_PROBE");
    mark("main");
    return real_main(argc, argv, envp);
}

int __libc_start_main(main_fn main, int argc, char **argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void *stack_end)
{
    real_main = main;
    const start_fn next = (start_fn)dlsym(RTLD_NEXT, "__libc_start_main");
    return next(probed_main, argc, argv, init, fini, rtld_fini, stack_end);
}

/* Qt's GLX integration swaps through this call on the render thread. */
void glXSwapBuffers(void *display, unsigned long drawable)
{
    static swap_fn next;
    if (!next)
        next = (swap_fn)dlsym(RTLD_NEXT, "glXSwapBuffers");
    next(display, drawable);
    if (!__atomic_exchange_n(&swapped, 1, __ATOMIC_SEQ_CST))
        mark("swap");
}
