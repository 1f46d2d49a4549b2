/* A preloaded shim that makes one folder misbehave for the program under test, even when the
 * tests run as root (where permissions would not stop anything):
 *
 *   FAILFS_DIR=/abs/folder   the folder (and everything under it) that misbehaves
 *   FAILFS_MODE=readonly     creating, writing, renaming or removing there fails with EROFS
 *   FAILFS_MODE=full         files open there, but every write to them fails with ENOSPC
 *   FAILFS_MODE=kill         the process is killed (SIGKILL) at the FAILFS_KILL_AT-th write step
 *                            there (a write, fwrite, fsync or rename), counting from 1
 *   FAILFS_MODE=count        nothing fails; the write steps are only counted
 *   FAILFS_REPORT=/abs/file  (kill, count) lines appended: "step N FILE" for each step (count
 *                            mode), "steps N" at a normal exit, "killed N FILE" at the kill
 *
 * Reading is never affected. Only the C library calls the engine uses are wrapped.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum mode { OFF, READONLY, FULL, KILL, COUNT };

static enum mode g_mode = OFF;
static const char* g_dir = NULL;
static size_t g_dir_len = 0;
static long g_kill_at = 0, g_steps = 0;
static unsigned char g_tracked[4096]; /* fds opened for writing inside the folder */
static char g_names[4096][64];        /* and the file names they were opened with */

static void setup(void) {
    static int done = 0;
    if (done) return;
    done = 1;
    const char* dir = getenv("FAILFS_DIR");
    const char* mode = getenv("FAILFS_MODE");
    if (!dir || !*dir || !mode) return;
    g_dir = dir;
    g_dir_len = strlen(dir);
    if (strcmp(mode, "readonly") == 0)
        g_mode = READONLY;
    else if (strcmp(mode, "full") == 0)
        g_mode = FULL;
    else if (strcmp(mode, "kill") == 0)
        g_mode = KILL;
    else if (strcmp(mode, "count") == 0)
        g_mode = COUNT;
    const char* at = getenv("FAILFS_KILL_AT");
    g_kill_at = at ? atol(at) : 0;
}

static int inside(const char* path) {
    setup();
    if (g_mode == OFF || !path) return 0;
    return strncmp(path, g_dir, g_dir_len) == 0 && (path[g_dir_len] == '/' || path[g_dir_len] == '\0');
}

typedef ssize_t (*write_fn)(int, const void*, size_t);
typedef int (*open_fn)(const char*, int, ...);
typedef int (*fd_fn)(int);

/* Appends one line to FAILFS_REPORT (with the C library's own calls: the file is outside the folder). */
static void report(const char* what, const char* name) {
    const char* path = getenv("FAILFS_REPORT");
    if (!path || !*path) return;
    open_fn real_open = (open_fn)dlsym(RTLD_NEXT, "open");
    write_fn real_write = (write_fn)dlsym(RTLD_NEXT, "write");
    fd_fn real_close = (fd_fn)dlsym(RTLD_NEXT, "close");
    char line[160];
    const int n = snprintf(line, sizeof line, "%s %ld %s\n", what, g_steps, name ? name : "");
    const int fd = real_open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    if (n > 0) real_write(fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    real_close(fd);
}

__attribute__((destructor)) static void report_steps(void) {
    if (g_mode == KILL || g_mode == COUNT) report("steps", NULL);
}

/* One write step on the file `name`: counted, and the process is killed at the chosen one. */
static void step(const char* name) {
    if (g_mode != KILL && g_mode != COUNT) return;
    ++g_steps;
    if (g_mode == COUNT) report("step", name);
    if (g_mode == KILL && g_steps >= g_kill_at) {
        report("killed", name);
        kill(getpid(), SIGKILL);
    }
}

static int tracked(int fd) { return fd >= 0 && fd < (int)sizeof g_tracked && g_tracked[fd]; }
static void track(int fd, int on, const char* path) {
    if (fd < 0 || fd >= (int)sizeof g_tracked) return;
    g_tracked[fd] = (unsigned char)on;
    const char* slash = path ? strrchr(path, '/') : NULL;
    snprintf(g_names[fd], sizeof g_names[fd], "%s", on ? (slash ? slash + 1 : path) : "");
}

static int writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }
static int writes_mode(const char* m) { return m && (strchr(m, 'w') || strchr(m, 'a') || strchr(m, '+')); }

typedef int (*openat_fn)(int, const char*, int, ...);
typedef FILE* (*fopen_fn)(const char*, const char*);
typedef size_t (*fwrite_fn)(const void*, size_t, size_t, FILE*);
typedef int (*file_fn)(FILE*);
typedef int (*rename_fn)(const char*, const char*);
typedef int (*path_fn)(const char*);
typedef int (*mkdir_fn)(const char*, mode_t);

/* The C library's own function of that name, looked up once. */
#define REAL(name, type)     \
    static type real_##name; \
    if (!real_##name) real_##name = (type)dlsym(RTLD_NEXT, #name)

static int open_common(const char* name, int dirfd, const char* path, int flags, mode_t m) {
    if (inside(path) && writes(flags) && g_mode == READONLY) {
        errno = EROFS;
        return -1;
    }
    int fd;
    if (dirfd == -100000) {
        if (strcmp(name, "open64") == 0) {
            REAL(open64, open_fn);
            fd = real_open64(path, flags, m);
        } else {
            REAL(open, open_fn);
            fd = real_open(path, flags, m);
        }
    } else {
        REAL(openat, openat_fn);
        fd = real_openat(dirfd, path, flags, m);
    }
    track(fd, inside(path) && writes(flags), path);
    return fd;
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t m = (flags & O_CREAT) ? (mode_t)va_arg(ap, int) : 0;
    va_end(ap);
    return open_common("open", -100000, path, flags, m);
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t m = (flags & O_CREAT) ? (mode_t)va_arg(ap, int) : 0;
    va_end(ap);
    return open_common("open64", -100000, path, flags, m);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t m = (flags & O_CREAT) ? (mode_t)va_arg(ap, int) : 0;
    va_end(ap);
    return open_common("openat", dirfd, path, flags, m);
}

static FILE* fopen_common(const char* path, const char* m, int big) {
    if (inside(path) && writes_mode(m) && g_mode == READONLY) {
        errno = EROFS;
        return NULL;
    }
    FILE* f;
    if (big) {
        REAL(fopen64, fopen_fn);
        f = real_fopen64(path, m);
    } else {
        REAL(fopen, fopen_fn);
        f = real_fopen(path, m);
    }
    if (f) track(fileno(f), inside(path) && writes_mode(m), path);
    return f;
}

FILE* fopen(const char* path, const char* m) { return fopen_common(path, m, 0); }
FILE* fopen64(const char* path, const char* m) { return fopen_common(path, m, 1); }

ssize_t write(int fd, const void* buf, size_t n) {
    REAL(write, write_fn);
    if (tracked(fd)) {
        step(g_names[fd]);
        if (g_mode == FULL) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real_write(fd, buf, n);
}

size_t fwrite(const void* buf, size_t size, size_t count, FILE* f) {
    REAL(fwrite, fwrite_fn);
    if (tracked(fileno(f))) {
        step(g_names[fileno(f)]);
        if (g_mode == FULL) {
            errno = ENOSPC;
            return 0;
        }
    }
    return real_fwrite(buf, size, count, f);
}

int fsync(int fd) {
    REAL(fsync, fd_fn);
    if (tracked(fd)) step(g_names[fd]);
    return real_fsync(fd);
}

int close(int fd) {
    REAL(close, fd_fn);
    track(fd, 0, NULL);
    return real_close(fd);
}

int fclose(FILE* f) {
    REAL(fclose, file_fn);
    track(fileno(f), 0, NULL);
    return real_fclose(f);
}

int rename(const char* from, const char* to) {
    REAL(rename, rename_fn);
    if (inside(from) || inside(to)) {
        if (g_mode == READONLY) {
            errno = EROFS;
            return -1;
        }
        const char* slash = strrchr(to, '/');
        step(slash ? slash + 1 : to);
    }
    return real_rename(from, to);
}

int unlink(const char* path) {
    REAL(unlink, path_fn);
    if (inside(path) && g_mode == READONLY) {
        errno = EROFS;
        return -1;
    }
    return real_unlink(path);
}

int mkdir(const char* path, mode_t m) {
    REAL(mkdir, mkdir_fn);
    if (inside(path) && g_mode == READONLY) {
        errno = EROFS;
        return -1;
    }
    return real_mkdir(path, m);
}
