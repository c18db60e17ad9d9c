// A preloaded library (LD_PRELOAD) that makes the C library refuse the opens or the reads of chosen
// files with a chosen error, as a full descriptor table, a file of another owner or a failing disk
// would, so that a test can see what a Player does when a file it needs cannot be read.
//
//   VELTO_REFUSE_IO_PATHS  paths separated by ':'; a file is refused when its path as opened ends
//                          with one of them ("/Documents/x.dat", ".synced")
//   VELTO_REFUSE_IO_CALL   "open" (the default): the open itself fails; "read": the open succeeds and
//                          every read of the descriptor fails; "write": an open for writing succeeds
//                          and every write and sync of the descriptor fails
//   VELTO_REFUSE_IO_ERRNO  EACCES (the default), EMFILE, ENFILE, EIO or a number
//
// Opens through fopen are refused too. Each refusal is told on standard error ("RefuseIoShim: refused open of PATH: ERROR"), so a test
// can tell a refusal that happened from one that was never asked for. Unless writes are refused, opens
// for writing are let through: the shim then stands for a file that cannot be read, not for a folder
// that cannot be written.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum
{
    kMaxTracked = 1024
};

static pthread_mutex_t s_Lock = PTHREAD_MUTEX_INITIALIZER;
// Descriptors opened on a refused path while reads are refused; -1 marks a free slot.
static int s_Tracked[kMaxTracked];
static char* s_TrackedPaths[kMaxTracked];
static int s_TrackedInitialised;

static int RefusedErrno(void)
{
    const char* name = getenv("VELTO_REFUSE_IO_ERRNO");
    if (name == NULL || *name == '\0' || strcmp(name, "EACCES") == 0)
        return EACCES;
    if (strcmp(name, "EMFILE") == 0)
        return EMFILE;
    if (strcmp(name, "ENFILE") == 0)
        return ENFILE;
    if (strcmp(name, "EIO") == 0)
        return EIO;
    const int number = atoi(name);
    return number > 0 ? number : EACCES;
}

static int RefusesCall(const char* name)
{
    const char* call = getenv("VELTO_REFUSE_IO_CALL");
    return call != NULL && strcmp(call, name) == 0;
}

static int RefusesReads(void)
{
    return RefusesCall("read");
}

static int RefusesWrites(void)
{
    return RefusesCall("write");
}

static int IsRefusedPath(const char* path)
{
    const char* list = getenv("VELTO_REFUSE_IO_PATHS");
    if (path == NULL || list == NULL || *list == '\0')
        return 0;
    const size_t length = strlen(path);
    const char* start = list;
    for (;;)
    {
        const char* end = strchr(start, ':');
        const size_t part = end != NULL ? (size_t)(end - start) : strlen(start);
        if (part > 0 && part <= length && strncmp(path + length - part, start, part) == 0)
            return 1;
        if (end == NULL)
            return 0;
        start = end + 1;
    }
}

static void Tell(const char* call, const char* path, int error)
{
    char line[4096];
    const int length =
        snprintf(line, sizeof(line), "RefuseIoShim: refused %s of %s: %s\n", call, path, strerror(error));
    if (length > 0)
    {
        const ssize_t ignored =
            write(2, line, (size_t)length < sizeof(line) ? (size_t)length : sizeof(line) - 1);
        (void)ignored;
    }
}

static void Track(int fd, const char* path)
{
    const int tracked = path != NULL;
    pthread_mutex_lock(&s_Lock);
    if (!s_TrackedInitialised)
    {
        for (int i = 0; i < kMaxTracked; ++i)
            s_Tracked[i] = -1;
        s_TrackedInitialised = 1;
    }
    for (int i = 0; i < kMaxTracked; ++i)
    {
        if (tracked && s_Tracked[i] == -1)
        {
            s_Tracked[i] = fd;
            s_TrackedPaths[i] = strdup(path);
            break;
        }
        if (!tracked && s_Tracked[i] == fd)
        {
            s_Tracked[i] = -1;
            free(s_TrackedPaths[i]);
            s_TrackedPaths[i] = NULL;
        }
    }
    pthread_mutex_unlock(&s_Lock);
}

// Whether reads of the descriptor are refused; the path it was opened on goes into `path`.
static int IsTracked(int fd, char* path, size_t size)
{
    int found = 0;
    pthread_mutex_lock(&s_Lock);
    for (int i = 0; s_TrackedInitialised && i < kMaxTracked && !found; ++i)
    {
        found = s_Tracked[i] == fd;
        if (found && path != NULL)
            snprintf(path, size, "%s", s_TrackedPaths[i] != NULL ? s_TrackedPaths[i] : "?");
    }
    pthread_mutex_unlock(&s_Lock);
    return found;
}

// Whether the open fails here; a descriptor opened on a refused path for reads is tracked.
static int RefuseOpen(const char* path, int flags)
{
    if ((flags & O_ACCMODE) != O_RDONLY || !IsRefusedPath(path))
        return 0;
    if (RefusesReads() || RefusesWrites())
        return 0;
    const int error = RefusedErrno();
    Tell("open", path, error);
    errno = error;
    return 1;
}

static int Opened(const char* path, int flags, int fd)
{
    const int reading = (flags & O_ACCMODE) == O_RDONLY;
    if (fd >= 0 && (reading ? RefusesReads() : RefusesWrites()) && IsRefusedPath(path))
        Track(fd, path);
    return fd;
}

#define VELTO_NEXT(name, type) ((type)dlsym(RTLD_NEXT, name))

typedef int (*OpenFunction)(const char*, int, ...);
typedef int (*OpenAtFunction)(int, const char*, int, ...);
typedef ssize_t (*ReadFunction)(int, void*, size_t);
typedef ssize_t (*PreadFunction)(int, void*, size_t, off_t);
typedef int (*CloseFunction)(int);

static mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int) : 0;
}

#define VELTO_OPEN(name)                                                                                     \
    int name(const char* path, int flags, ...)                                                               \
    {                                                                                                        \
        va_list arguments;                                                                                   \
        va_start(arguments, flags);                                                                          \
        const mode_t mode = ModeOf(flags, arguments);                                                        \
        va_end(arguments);                                                                                   \
        if (RefuseOpen(path, flags))                                                                         \
            return -1;                                                                                       \
        return Opened(path, flags, VELTO_NEXT(#name, OpenFunction)(path, flags, mode));                      \
    }

#define VELTO_OPENAT(name)                                                                                   \
    int name(int folder, const char* path, int flags, ...)                                                   \
    {                                                                                                        \
        va_list arguments;                                                                                   \
        va_start(arguments, flags);                                                                          \
        const mode_t mode = ModeOf(flags, arguments);                                                        \
        va_end(arguments);                                                                                   \
        if (RefuseOpen(path, flags))                                                                         \
            return -1;                                                                                       \
        return Opened(path, flags, VELTO_NEXT(#name, OpenAtFunction)(folder, path, flags, mode));            \
    }

VELTO_OPEN(open)
VELTO_OPEN(open64)
VELTO_OPENAT(openat)
VELTO_OPENAT(openat64)

// A stream's open stays inside the C library: it is refused here (its reads are seen only where the
// library calls read() through the descriptor, which it does not).
typedef FILE* (*FopenFunction)(const char*, const char*);

static int StreamFlags(const char* mode)
{
    if (mode == NULL || mode[0] == 'r')
        return strchr(mode != NULL ? mode : "r", '+') != NULL ? O_RDWR : O_RDONLY;
    return O_WRONLY;
}

static FILE* OpenStream(const char* name, const char* path, const char* mode)
{
    const int flags = StreamFlags(mode);
    if (RefuseOpen(path, flags))
        return NULL;
    FILE* file = VELTO_NEXT(name, FopenFunction)(path, mode);
    if (file != NULL)
        Opened(path, flags, fileno(file));
    return file;
}

FILE* fopen(const char* path, const char* mode)
{
    return OpenStream("fopen", path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    return OpenStream("fopen64", path, mode);
}

int __open_2(const char* path, int flags)
{
    return open(path, flags);
}

int __open64_2(const char* path, int flags)
{
    return open64(path, flags);
}

// Descriptors are tracked only for the refused call, so a tracked one refuses it.
static int Refuse(int fd, const char* call)
{
    char path[4096];
    if (!IsTracked(fd, path, sizeof(path)))
        return 0;
    const int error = RefusedErrno();
    Tell(call, path, error);
    errno = error;
    return 1;
}

static int RefuseRead(int fd)
{
    return Refuse(fd, "read");
}

typedef ssize_t (*WriteFunction)(int, const void*, size_t);
typedef ssize_t (*PwriteFunction)(int, const void*, size_t, off_t);
typedef int (*SyncFunction)(int);

ssize_t write(int fd, const void* buffer, size_t count)
{
    if (Refuse(fd, "write"))
        return -1;
    return VELTO_NEXT("write", WriteFunction)(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    if (Refuse(fd, "write"))
        return -1;
    return VELTO_NEXT("pwrite", PwriteFunction)(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset)
{
    if (Refuse(fd, "write"))
        return -1;
    return VELTO_NEXT("pwrite64", PwriteFunction)(fd, buffer, count, offset);
}

int fsync(int fd)
{
    if (Refuse(fd, "sync"))
        return -1;
    return VELTO_NEXT("fsync", SyncFunction)(fd);
}

int fdatasync(int fd)
{
    if (Refuse(fd, "sync"))
        return -1;
    return VELTO_NEXT("fdatasync", SyncFunction)(fd);
}

ssize_t read(int fd, void* buffer, size_t count)
{
    if (RefuseRead(fd))
        return -1;
    return VELTO_NEXT("read", ReadFunction)(fd, buffer, count);
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t size)
{
    (void)size;
    return read(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    if (RefuseRead(fd))
        return -1;
    return VELTO_NEXT("pread", PreadFunction)(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset)
{
    if (RefuseRead(fd))
        return -1;
    return VELTO_NEXT("pread64", PreadFunction)(fd, buffer, count, offset);
}

int close(int fd)
{
    if (fd >= 0 && IsTracked(fd, NULL, 0))
        Track(fd, NULL);
    return VELTO_NEXT("close", CloseFunction)(fd);
}
