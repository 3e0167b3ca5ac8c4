/* LD_PRELOAD shim for the fault tests: lets writes to regular files under FAULT_DIR through
 * up to FAULT_WRITE_BUDGET bytes in all, then fails them with ENOSPC, as a disk that fills up
 * during a save. The write that crosses the budget is cut short, as the kernel does. Writes to
 * anything else (stdout, stderr, pipes, other folders) pass untouched. On exit each process
 * adds a line with the bytes it let through and the writes it refused to FAULT_REPORT, when set,
 * so a test can show the shim was active.
 * With FAULT_NO_HARDLINK=1 it also plays a file system that cannot give a file a second name
 * nor clone it (vfat, a network share): link() and linkat() of a named file fail with EPERM,
 * and the FICLONE ioctl with EOPNOTSUPP, so every backup is a copy. Naming an unnamed
 * temporary file (linkat of /proc/self/fd/N or AT_EMPTY_PATH) still works.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static char fault_dir[PATH_MAX];
static size_t fault_dir_len;
static long long budget = -1; /* bytes left; -1 while no budget is set */
static long long refused;
static long long passed;

typedef ssize_t (*write_fn)(int, const void*, size_t);
typedef ssize_t (*pwrite_fn)(int, const void*, size_t, off_t);
typedef ssize_t (*writev_fn)(int, const struct iovec*, int);
typedef ssize_t (*pwritev_fn)(int, const struct iovec*, int, off_t);

static write_fn real_write;
static pwrite_fn real_pwrite;
static pwrite_fn real_pwrite64;
static writev_fn real_writev;
static pwritev_fn real_pwritev;
static pwritev_fn real_pwritev64;

typedef int (*link_fn)(const char*, const char*);
typedef int (*linkat_fn)(int, const char*, int, const char*, int);
typedef int (*ioctl_fn)(int, unsigned long, ...);
static link_fn real_link;
static linkat_fn real_linkat;
static ioctl_fn real_ioctl;
static int no_hardlink;

__attribute__((constructor)) static void init(void) {
    real_write = (write_fn)dlsym(RTLD_NEXT, "write");
    real_pwrite = (pwrite_fn)dlsym(RTLD_NEXT, "pwrite");
    real_pwrite64 = (pwrite_fn)dlsym(RTLD_NEXT, "pwrite64");
    real_writev = (writev_fn)dlsym(RTLD_NEXT, "writev");
    real_pwritev = (pwritev_fn)dlsym(RTLD_NEXT, "pwritev");
    real_pwritev64 = (pwritev_fn)dlsym(RTLD_NEXT, "pwritev64");
    real_link = (link_fn)dlsym(RTLD_NEXT, "link");
    real_linkat = (linkat_fn)dlsym(RTLD_NEXT, "linkat");
    real_ioctl = (ioctl_fn)dlsym(RTLD_NEXT, "ioctl");
    const char* links = getenv("FAULT_NO_HARDLINK");
    no_hardlink = links && strcmp(links, "1") == 0;
    const char* dir = getenv("FAULT_DIR");
    const char* amount = getenv("FAULT_WRITE_BUDGET");
    if (!dir || !amount || !realpath(dir, fault_dir)) return;
    fault_dir_len = strlen(fault_dir);
    budget = atoll(amount);
}

__attribute__((destructor)) static void report(void) {
    const char* path = getenv("FAULT_REPORT");
    if (!path) return;
    FILE* f = fopen(path, "a");
    if (!f) return;
    fprintf(f, "passed %lld refused %lld\n", passed, refused);
    fclose(f);
}

/* Only regular files inside the folder are budgeted; an unnamed temporary file made there
 * with O_TMPFILE reads back as "<folder>/#<inode> (deleted)", so it counts too. */
static int budgeted(int fd) {
    if (budget < 0) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = '\0';
    return strncmp(target, fault_dir, fault_dir_len) == 0 && target[fault_dir_len] == '/';
}

/* How many of `count` bytes may go through; 0 with errno ENOSPC when none may. */
static size_t allowance(size_t count) {
    if ((long long)count <= budget) return count;
    return (size_t)budget;
}

static void spend(ssize_t written) {
    if (written > 0) {
        budget -= written;
        passed += written;
    }
}

ssize_t write(int fd, const void* buf, size_t count) {
    if (count == 0 || !budgeted(fd)) return real_write(fd, buf, count);
    const size_t allowed = allowance(count);
    if (allowed == 0) {
        ++refused;
        errno = ENOSPC;
        return -1;
    }
    const ssize_t n = real_write(fd, buf, allowed);
    spend(n);
    return n;
}

static ssize_t budgeted_pwrite(pwrite_fn real, int fd, const void* buf, size_t count, off_t off) {
    if (count == 0 || !budgeted(fd)) return real(fd, buf, count, off);
    const size_t allowed = allowance(count);
    if (allowed == 0) {
        ++refused;
        errno = ENOSPC;
        return -1;
    }
    const ssize_t n = real(fd, buf, allowed, off);
    spend(n);
    return n;
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t off) {
    return budgeted_pwrite(real_pwrite, fd, buf, count, off);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t off) {
    return budgeted_pwrite(real_pwrite64, fd, buf, count, off);
}

/* Vector writes are rare in a save; the budget cuts them to their first buffer's worth so the
 * same short-write and ENOSPC behaviour applies. */
static ssize_t budgeted_vector(int fd, const struct iovec* iov, int iovcnt, off_t off,
                               int positioned, pwritev_fn realp) {
    size_t total = 0;
    for (int i = 0; i < iovcnt; ++i) total += iov[i].iov_len;
    if (total == 0 || !budgeted(fd)) {
        return positioned ? realp(fd, iov, iovcnt, off) : real_writev(fd, iov, iovcnt);
    }
    if (allowance(total) == total) {
        const ssize_t n = positioned ? realp(fd, iov, iovcnt, off) : real_writev(fd, iov, iovcnt);
        spend(n);
        return n;
    }
    for (int i = 0; i < iovcnt; ++i) {
        if (iov[i].iov_len == 0) continue;
        const size_t allowed = allowance(iov[i].iov_len);
        if (allowed == 0) {
            ++refused;
            errno = ENOSPC;
            return -1;
        }
        const ssize_t n = positioned ? real_pwrite(fd, iov[i].iov_base, allowed, off)
                                     : real_write(fd, iov[i].iov_base, allowed);
        spend(n);
        return n;
    }
    return 0;
}

ssize_t writev(int fd, const struct iovec* iov, int iovcnt) {
    return budgeted_vector(fd, iov, iovcnt, 0, 0, real_pwritev);
}

ssize_t pwritev(int fd, const struct iovec* iov, int iovcnt, off_t off) {
    return budgeted_vector(fd, iov, iovcnt, off, 1, real_pwritev);
}

ssize_t pwritev64(int fd, const struct iovec* iov, int iovcnt, off_t off) {
    return budgeted_vector(fd, iov, iovcnt, off, 1, real_pwritev64);
}

int link(const char* from, const char* to) {
    if (no_hardlink) {
        errno = EPERM;
        return -1;
    }
    return real_link(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    if (no_hardlink && !(flags & AT_EMPTY_PATH) && strncmp(from, "/proc/self/fd/", 14) != 0) {
        errno = EPERM;
        return -1;
    }
    return real_linkat(fromDir, from, toDir, to, flags);
}

int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    if (no_hardlink && request == FICLONE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real_ioctl(fd, request, arg);
}
