// A preloaded library (LD_PRELOAD) that makes the C library refuse the opens, reads, look-ups or
// writes of chosen files with a chosen error, as a full descriptor table, a file of another owner
// or a failing disk would, so that a test can see what a Player does when a file it keeps cannot be
// read or saved.
//
//   VELTO_REFUSE_IO_PATHS  paths separated by ':'; a file is refused when its path as opened ends
//                          with one of them ("/Documents/x.dat", ".synced")
//   VELTO_REFUSE_IO_CALL   "open" (the default): the open itself fails (open, openat, fopen);
//                          "read": the open succeeds and every read of the descriptor fails;
//                          "short": the first read of such a descriptor gives one byte and the later
//                          ones fail; "stat": stat() and lstat() of the file and fstat() of such a
//                          descriptor fail; "write": an open for writing succeeds and every write
//                          and sync of the descriptor fails; "sync": only its syncs fail
//   VELTO_REFUSE_IO_NTH    only the Nth open of a refused file, from 1, is refused or has its
//                          descriptor's calls refused (default 0: every one), as a retry after a
//                          first good read; "N-M" the Nth to the Mth, as a disk that fills and is
//                          freed again
//   VELTO_REFUSE_IO_SAVE   "mkstemp", "write", "fsync" or "rename": that step of every save of the
//                          file in one step fails (its temporary "<file>.atomic-XXXXXX.tmp" made,
//                          written, flushed to the disk, renamed over the file); the file's own
//                          opens and reads then pass. "foldersync": the sync of a folder named in
//                          VELTO_REFUSE_IO_PATHS fails (the step after a save's rename)
//   VELTO_REFUSE_IO_ERRNO  EACCES (the default), EMFILE, ENFILE, EIO, EPERM, ENOSPC or a number
//
// Each refusal is told on standard error ("RefuseIoShim: refused open of PATH: ERROR"), so a test
// can tell a refusal that happened from one that was never asked for. Unless writes are refused,
// opens for writing are let through: the shim then stands for a file that cannot be read, not for a
// folder that cannot be written.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

enum
{
    kMaxTracked = 1024
};

static pthread_mutex_t s_Lock = PTHREAD_MUTEX_INITIALIZER;
// Descriptors opened on a refused path whose calls are refused; -1 marks a free slot. A short read
// marks its descriptor once it has given its byte.
static int s_Tracked[kMaxTracked];
static char* s_TrackedPaths[kMaxTracked];
static char s_TrackedShortened[kMaxTracked];
static int s_TrackedInitialised;
static int s_Opens;

static int RefusedErrno(void)
{
    const char* name = getenv("VELTO_REFUSE_IO_ERRNO");
    if (name == NULL || *name == '\0')
        return EACCES;
    static const struct
    {
        const char* name;
        int value;
    } kNames[] = {{"EACCES", EACCES}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE},
                  {"EIO", EIO},       {"EPERM", EPERM},   {"ENOSPC", ENOSPC}};
    for (size_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i)
        if (strcmp(name, kNames[i].name) == 0)
            return kNames[i].value;
    const int number = atoi(name);
    return number > 0 ? number : EACCES;
}

static int SettingIs(const char* variable, const char* value)
{
    const char* setting = getenv(variable);
    return setting != NULL && strcmp(setting, value) == 0;
}

static int RefusesCall(const char* name)
{
    return SettingIs("VELTO_REFUSE_IO_CALL", name);
}

static int RefusesOpens(void)
{
    const char* call = getenv("VELTO_REFUSE_IO_CALL");
    return call == NULL || *call == '\0' || strcmp(call, "open") == 0;
}

// Refusals that take a descriptor opened for reading.
static int RefusesReads(void)
{
    return RefusesCall("read") || RefusesCall("short") || RefusesCall("stat");
}

static int RefusesWrites(void)
{
    return RefusesCall("write") || RefusesCall("sync");
}

static int RefusesSaves(void)
{
    const char* step = getenv("VELTO_REFUSE_IO_SAVE");
    return step != NULL && *step != '\0';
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

// Counts an open of a refused file: whether it is the one VELTO_REFUSE_IO_NTH names.
static int IsRefusedOpen(void)
{
    const char* nth = getenv("VELTO_REFUSE_IO_NTH");
    const int wanted = nth != NULL && *nth != '\0' ? atoi(nth) : 0;
    const char* range = nth != NULL ? strchr(nth, '-') : NULL;
    const int last = range != NULL ? atoi(range + 1) : wanted;
    const int seen = __atomic_add_fetch(&s_Opens, 1, __ATOMIC_SEQ_CST);
    return wanted <= 0 || (seen >= wanted && seen <= last);
}

static void Tell(const char* call, const char* path, int error)
{
    char line[4096];
    const int length =
        snprintf(line, sizeof(line), "RefuseIoShim: refused %s of %s: %s\n", call, path, strerror(error));
    if (length > 0)
    {
        const ssize_t ignored =
            syscall(SYS_write, 2, line, (size_t)length < sizeof(line) ? (size_t)length : sizeof(line) - 1);
        (void)ignored;
    }
}

static int Fail(const char* call, const char* path)
{
    const int error = RefusedErrno();
    Tell(call, path, error);
    errno = error;
    return 1;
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
            s_TrackedShortened[i] = 0;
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

// Whether the descriptor's calls are refused: 0 not, 1 refused, 2 this read is the one short byte
// (with `shorten`, the first time). The path it was opened on goes into `path`.
static int TrackedState(int fd, char* path, size_t size, int shorten)
{
    int state = 0;
    pthread_mutex_lock(&s_Lock);
    for (int i = 0; s_TrackedInitialised && i < kMaxTracked && state == 0; ++i)
    {
        if (s_Tracked[i] != fd)
            continue;
        state = 1;
        if (path != NULL)
            snprintf(path, size, "%s", s_TrackedPaths[i] != NULL ? s_TrackedPaths[i] : "?");
        if (shorten && !s_TrackedShortened[i])
        {
            s_TrackedShortened[i] = 1;
            state = 2;
        }
    }
    pthread_mutex_unlock(&s_Lock);
    return state;
}

static int IsTracked(int fd, char* path, size_t size)
{
    return TrackedState(fd, path, size, 0) != 0;
}

// The open's verdict for the descriptor it gives: tracked when its calls are refused.
static __thread int s_TrackNext;

// Whether the open fails here.
static int RefuseOpen(const char* path, int flags)
{
    s_TrackNext = 0;
    const int reading = (flags & O_ACCMODE) == O_RDONLY;
    if (RefusesSaves() || !IsRefusedPath(path))
        return 0;
    if (reading ? !(RefusesOpens() || RefusesReads()) : !RefusesWrites())
        return 0;
    if (!IsRefusedOpen())
        return 0;
    if (reading && RefusesOpens())
        return Fail("open", path);
    s_TrackNext = 1;
    return 0;
}

static int Opened(const char* path, int fd)
{
    if (fd >= 0 && s_TrackNext)
        Track(fd, path);
    s_TrackNext = 0;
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
        return Opened(path, VELTO_NEXT(#name, OpenFunction)(path, flags, mode));                             \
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
        return Opened(path, VELTO_NEXT(#name, OpenAtFunction)(folder, path, flags, mode));                   \
    }

VELTO_OPEN(open)
VELTO_OPEN(open64)
VELTO_OPENAT(openat)
VELTO_OPENAT(openat64)

// The fortified forms that -D_FORTIFY_SOURCE builds call.
int __open_2(const char* path, int flags)
{
    return open(path, flags);
}

int __open64_2(const char* path, int flags)
{
    return open64(path, flags);
}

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
    if (RefuseOpen(path, StreamFlags(mode)))
        return NULL;
    FILE* file = VELTO_NEXT(name, FopenFunction)(path, mode);
    Opened(path, file != NULL ? fileno(file) : -1);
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

// A read of a tracked descriptor: refused, or for a short read first given as one byte.
static int RefuseRead(int fd, size_t* count)
{
    char path[4096];
    if (!RefusesReads() || RefusesCall("stat"))
        return 0;
    const int state = TrackedState(fd, path, sizeof(path), RefusesCall("short") && *count > 0);
    if (state == 2)
        *count = 1;
    if (state != 1)
        return 0;
    return Fail("read", path);
}

// The refused files' save temporaries: "<file>.atomic-XXXXXX.tmp".
static int IsSaveTemporary(const char* name)
{
    if (name == NULL)
        return 0;
    const char* mark = strstr(name, ".atomic-");
    if (mark == NULL)
        return 0;
    char file[4096];
    const size_t length = (size_t)(mark - name) < sizeof(file) - 1 ? (size_t)(mark - name) : sizeof(file) - 1;
    memcpy(file, name, length);
    file[length] = '\0';
    return IsRefusedPath(file);
}

static int IsSaveDescriptor(int fd, char* target, size_t size)
{
    char link[64];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    const ssize_t got = readlink(link, target, size - 1);
    if (got <= 0)
        return 0;
    target[got] = '\0';
    return IsSaveTemporary(target);
}

static int RefuseSaveStep(const char* step, int fd)
{
    char target[4096];
    if (!SettingIs("VELTO_REFUSE_IO_SAVE", step) || !IsSaveDescriptor(fd, target, sizeof(target)))
        return 0;
    return Fail(step, target);
}

// A write or sync of a tracked descriptor (writes refused) or of a save's temporary (that step refused).
static int RefuseWrite(int fd, const char* call)
{
    char path[4096];
    if (RefuseSaveStep(strcmp(call, "sync") == 0 ? "fsync" : "write", fd))
        return 1;
    if (!RefusesWrites() || (RefusesCall("sync") && strcmp(call, "sync") != 0) ||
        !IsTracked(fd, path, sizeof(path)))
        return 0;
    return Fail(call, path);
}

typedef ssize_t (*WriteFunction)(int, const void*, size_t);
typedef ssize_t (*PwriteFunction)(int, const void*, size_t, off_t);
typedef int (*SyncFunction)(int);
typedef size_t (*FwriteFunction)(const void*, size_t, size_t, FILE*);

ssize_t write(int fd, const void* buffer, size_t count)
{
    if (RefuseWrite(fd, "write"))
        return -1;
    return VELTO_NEXT("write", WriteFunction)(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    if (RefuseWrite(fd, "write"))
        return -1;
    return VELTO_NEXT("pwrite", PwriteFunction)(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset)
{
    if (RefuseWrite(fd, "write"))
        return -1;
    return VELTO_NEXT("pwrite64", PwriteFunction)(fd, buffer, count, offset);
}

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream)
{
    if (RefuseSaveStep("write", fileno(stream)))
        return 0;
    return VELTO_NEXT("fwrite", FwriteFunction)(buffer, size, count, stream);
}

// The sync of a refused folder, with "foldersync" set.
static int RefuseFolderSync(int fd)
{
    if (!SettingIs("VELTO_REFUSE_IO_SAVE", "foldersync"))
        return 0;
    char link[64];
    char target[4096];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    const ssize_t got = readlink(link, target, sizeof(target) - 1);
    if (got <= 0)
        return 0;
    target[got] = '\0';
    struct stat info;
    if (!IsRefusedPath(target) || fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode))
        return 0;
    return Fail("foldersync", target);
}

int fsync(int fd)
{
    if (RefuseWrite(fd, "sync") || RefuseFolderSync(fd))
        return -1;
    return VELTO_NEXT("fsync", SyncFunction)(fd);
}

int fdatasync(int fd)
{
    if (RefuseWrite(fd, "sync"))
        return -1;
    return VELTO_NEXT("fdatasync", SyncFunction)(fd);
}

typedef int (*MkostempsFunction)(char*, int, int);
typedef int (*RenameFunction)(const char*, const char*);

int mkostemps(char* name, int suffixLength, int flags)
{
    if (SettingIs("VELTO_REFUSE_IO_SAVE", "mkstemp") && IsSaveTemporary(name))
    {
        Fail("mkstemp", name);
        return -1;
    }
    return VELTO_NEXT("mkostemps", MkostempsFunction)(name, suffixLength, flags);
}

int rename(const char* from, const char* to)
{
    if (SettingIs("VELTO_REFUSE_IO_SAVE", "rename") && IsSaveTemporary(from))
    {
        Fail("rename", from);
        return -1;
    }
    return VELTO_NEXT("rename", RenameFunction)(from, to);
}

ssize_t read(int fd, void* buffer, size_t count)
{
    if (RefuseRead(fd, &count))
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
    if (RefuseRead(fd, &count))
        return -1;
    return VELTO_NEXT("pread", PreadFunction)(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset)
{
    if (RefuseRead(fd, &count))
        return -1;
    return VELTO_NEXT("pread64", PreadFunction)(fd, buffer, count, offset);
}

// Look-ups: a refused file's stat and lstat, a tracked descriptor's fstat.
typedef int (*StatFunction)(const char*, struct stat*);
typedef int (*Stat64Function)(const char*, struct stat64*);
typedef int (*FstatFunction)(int, struct stat*);
typedef int (*Fstat64Function)(int, struct stat64*);

#define VELTO_STAT(name, type, function)                                                                     \
    int name(const char* path, struct type* info)                                                            \
    {                                                                                                        \
        if (RefusesCall("stat") && !RefusesSaves() && IsRefusedPath(path))                                   \
        {                                                                                                    \
            Fail("stat", path);                                                                              \
            return -1;                                                                                       \
        }                                                                                                    \
        return VELTO_NEXT(#name, function)(path, info);                                                      \
    }

#define VELTO_FSTAT(name, type, function)                                                                    \
    int name(int fd, struct type* info)                                                                      \
    {                                                                                                        \
        char path[4096];                                                                                     \
        if (RefusesCall("stat") && IsTracked(fd, path, sizeof(path)))                                        \
        {                                                                                                    \
            Fail("stat", path);                                                                              \
            return -1;                                                                                       \
        }                                                                                                    \
        return VELTO_NEXT(#name, function)(fd, info);                                                        \
    }

VELTO_STAT(stat, stat, StatFunction)
VELTO_STAT(stat64, stat64, Stat64Function)
VELTO_STAT(lstat, stat, StatFunction)
VELTO_STAT(lstat64, stat64, Stat64Function)
VELTO_FSTAT(fstat, stat, FstatFunction)
VELTO_FSTAT(fstat64, stat64, Fstat64Function)

int close(int fd)
{
    if (fd >= 0 && IsTracked(fd, NULL, 0))
        Track(fd, NULL);
    return VELTO_NEXT("close", CloseFunction)(fd);
}
