// Preloaded into a Player child: refuses the opens or the reads of one file with a chosen error, as
// a machine out of descriptors, a failing disk or a file of another owner does.
//   VELTO_REFUSE_PATH   the file, exactly as the program names it
//   VELTO_REFUSE_ERRNO  a number or a name: EACCES, EMFILE, ENFILE, EIO, EPERM, ENOSPC (default EACCES)
//   VELTO_REFUSE_CALL   open (default): every open of the file fails; read: it opens, and every read
//                       of a descriptor so opened fails (read() and pread(); a stdio stream's reads
//                       stay inside the C library and are not seen); short: the first read of such a
//                       descriptor gives one byte and the later ones fail; stat: stat() and lstat() of
//                       the file and fstat() of such a descriptor fail
//   VELTO_REFUSE_NTH    only the Nth open of the file, from 1, is refused or has its descriptor's
//                       calls refused (default 0: every one), as a retry after a first good read
//   VELTO_REFUSE_SAVE   mkstemp, write, fsync or rename: that step of every save of the file in one
//                       step (its temporary file "<file>.atomic-XXXXXX.tmp" made, written, flushed to
//                       the disk, renamed over the file) fails with VELTO_REFUSE_ERRNO; the file's
//                       opens and reads then pass
// Other files pass untouched.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

enum
{
    kMaxRefusedDescriptors = 1024
};

static char s_Refused[kMaxRefusedDescriptors];

static const char* RefusedPath(void)
{
    const char* path = getenv("VELTO_REFUSE_PATH");
    return path != NULL && path[0] != '\0' ? path : NULL;
}

static int CallIs(const char* name)
{
    const char* call = getenv("VELTO_REFUSE_CALL");
    return call != NULL && strcmp(call, name) == 0;
}

// Refusals that take an opened descriptor.
static int RefusesReads(void)
{
    return CallIs("read") || CallIs("short") || CallIs("stat");
}

static int s_Opens = 0;

// Counts an open of the refused file: whether it is the one to refuse.
static int IsRefusedOpen(void)
{
    const char* nth = getenv("VELTO_REFUSE_NTH");
    const int wanted = nth != NULL && nth[0] != '\0' ? atoi(nth) : 0;
    const int seen = __atomic_add_fetch(&s_Opens, 1, __ATOMIC_SEQ_CST);
    return wanted == 0 || seen == wanted;
}

static int RefusedErrno(void)
{
    const char* name = getenv("VELTO_REFUSE_ERRNO");
    if (name == NULL || name[0] == '\0')
        return EACCES;
    if (name[0] >= '0' && name[0] <= '9')
        return atoi(name);
    static const struct
    {
        const char* name;
        int value;
    } kNames[] = {{"EACCES", EACCES}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE},
                  {"EIO", EIO},       {"EPERM", EPERM},   {"ENOSPC", ENOSPC}};
    for (size_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i)
        if (strcmp(name, kNames[i].name) == 0)
            return kNames[i].value;
    return EACCES;
}

static int SaveStepIs(const char* name)
{
    const char* step = getenv("VELTO_REFUSE_SAVE");
    return step != NULL && strcmp(step, name) == 0;
}

static int Matches(const char* path)
{
    if (getenv("VELTO_REFUSE_SAVE") != NULL)
        return 0;
    const char* refused = RefusedPath();
    return refused != NULL && path != NULL && strcmp(path, refused) == 0;
}

// True when the open is to fail; otherwise the descriptor it gives is marked for refused reads.
// 0: pass; 1: the descriptor the open gives has its calls refused; -1: the open fails.
static __thread int s_OpenVerdict = 0;

static int RefuseOpen(const char* path)
{
    s_OpenVerdict = 0;
    if (!Matches(path) || !IsRefusedOpen())
        return 0;
    if (RefusesReads())
    {
        s_OpenVerdict = 1;
        return 0;
    }
    errno = RefusedErrno();
    return 1;
}

static int Opened(const char* path, int fd)
{
    (void)path;
    if (fd >= 0 && fd < kMaxRefusedDescriptors)
        s_Refused[fd] = (char)s_OpenVerdict;
    s_OpenVerdict = 0;
    return fd;
}

typedef int (*OpenFunction)(const char*, int, ...);
typedef int (*OpenAtFunction)(int, const char*, int, ...);

#define DEFINE_OPEN(NAME)                                                                                    \
    int NAME(const char* path, int flags, ...)                                                               \
    {                                                                                                        \
        static OpenFunction real = NULL;                                                                     \
        if (real == NULL)                                                                                    \
            real = (OpenFunction)dlsym(RTLD_NEXT, #NAME);                                                    \
        mode_t mode = 0;                                                                                     \
        if (flags & (O_CREAT | O_TMPFILE))                                                                   \
        {                                                                                                    \
            va_list args;                                                                                    \
            va_start(args, flags);                                                                           \
            mode = va_arg(args, mode_t);                                                                     \
            va_end(args);                                                                                    \
        }                                                                                                    \
        if (RefuseOpen(path))                                                                                \
            return -1;                                                                                       \
        return Opened(path, real(path, flags, mode));                                                        \
    }

#define DEFINE_OPENAT(NAME)                                                                                  \
    int NAME(int folder, const char* path, int flags, ...)                                                   \
    {                                                                                                        \
        static OpenAtFunction real = NULL;                                                                   \
        if (real == NULL)                                                                                    \
            real = (OpenAtFunction)dlsym(RTLD_NEXT, #NAME);                                                  \
        mode_t mode = 0;                                                                                     \
        if (flags & (O_CREAT | O_TMPFILE))                                                                   \
        {                                                                                                    \
            va_list args;                                                                                    \
            va_start(args, flags);                                                                           \
            mode = va_arg(args, mode_t);                                                                     \
            va_end(args);                                                                                    \
        }                                                                                                    \
        if (RefuseOpen(path))                                                                                \
            return -1;                                                                                       \
        return Opened(path, real(folder, path, flags, mode));                                                \
    }

DEFINE_OPEN(open)
DEFINE_OPEN(open64)
DEFINE_OPENAT(openat)
DEFINE_OPENAT(openat64)

// The fortified forms that -D_FORTIFY_SOURCE builds call.
int __open_2(const char* path, int flags)
{
    return open(path, flags);
}

int __open64_2(const char* path, int flags)
{
    return open64(path, flags);
}

typedef FILE* (*FopenFunction)(const char*, const char*);

static FILE* OpenStream(const char* name, const char* path, const char* mode)
{
    FopenFunction real = (FopenFunction)dlsym(RTLD_NEXT, name);
    if (RefuseOpen(path))
        return NULL;
    FILE* file = real(path, mode);
    if (file != NULL)
        Opened(path, fileno(file));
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

int close(int fd)
{
    static int (*real)(int) = NULL;
    if (real == NULL)
        real = (int (*)(int))dlsym(RTLD_NEXT, "close");
    if (fd >= 0 && fd < kMaxRefusedDescriptors)
        s_Refused[fd] = 0;
    return real(fd);
}

static int RefuseRead(int fd)
{
    if (fd < 0 || fd >= kMaxRefusedDescriptors || !s_Refused[fd] || CallIs("stat"))
        return 0;
    errno = RefusedErrno();
    return 1;
}

// A short read gives its one byte once: marked 2 after it.
static int ShortRead(int fd, size_t* count)
{
    if (fd < 0 || fd >= kMaxRefusedDescriptors || s_Refused[fd] != 1 || !CallIs("short") || *count == 0)
        return 0;
    s_Refused[fd] = 2;
    *count = 1;
    return 1;
}

ssize_t read(int fd, void* buffer, size_t count)
{
    static ssize_t (*real)(int, void*, size_t) = NULL;
    if (real == NULL)
        real = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    if (ShortRead(fd, &count))
        return real(fd, buffer, count);
    if (RefuseRead(fd))
        return -1;
    return real(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static ssize_t (*real)(int, void*, size_t, off_t) = NULL;
    if (real == NULL)
        real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread");
    if (ShortRead(fd, &count))
        return real(fd, buffer, count, offset);
    if (RefuseRead(fd))
        return -1;
    return real(fd, buffer, count, offset);
}

static int RefuseStat(const char* path)
{
    if (!CallIs("stat") || !Matches(path))
        return 0;
    errno = RefusedErrno();
    return 1;
}

static int RefuseFstat(int fd)
{
    if (!CallIs("stat") || fd < 0 || fd >= kMaxRefusedDescriptors || !s_Refused[fd])
        return 0;
    errno = RefusedErrno();
    return 1;
}

#define DEFINE_STAT(NAME, TYPE)                                                                              \
    int NAME(const char* path, struct TYPE* info)                                                            \
    {                                                                                                        \
        static int (*real)(const char*, struct TYPE*) = NULL;                                                \
        if (real == NULL)                                                                                    \
            real = (int (*)(const char*, struct TYPE*))dlsym(RTLD_NEXT, #NAME);                              \
        if (RefuseStat(path))                                                                                \
            return -1;                                                                                       \
        return real(path, info);                                                                             \
    }

#define DEFINE_FSTAT(NAME, TYPE)                                                                             \
    int NAME(int fd, struct TYPE* info)                                                                      \
    {                                                                                                        \
        static int (*real)(int, struct TYPE*) = NULL;                                                        \
        if (real == NULL)                                                                                    \
            real = (int (*)(int, struct TYPE*))dlsym(RTLD_NEXT, #NAME);                                      \
        if (RefuseFstat(fd))                                                                                 \
            return -1;                                                                                       \
        return real(fd, info);                                                                               \
    }

DEFINE_STAT(stat, stat)
DEFINE_STAT(stat64, stat64)
DEFINE_STAT(lstat, stat)
DEFINE_STAT(lstat64, stat64)
DEFINE_FSTAT(fstat, stat)
DEFINE_FSTAT(fstat64, stat64)

// Whether name is one of the refused file's save temporaries.
static int IsSaveTemporary(const char* name)
{
    const char* refused = RefusedPath();
    if (refused == NULL || name == NULL)
        return 0;
    const size_t length = strlen(refused);
    return strncmp(name, refused, length) == 0 && strncmp(name + length, ".atomic-", 8) == 0;
}

static int IsSaveDescriptor(int fd)
{
    char link[64];
    char target[4096];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    const ssize_t got = readlink(link, target, sizeof(target) - 1);
    if (got <= 0)
        return 0;
    target[got] = '\0';
    return IsSaveTemporary(target);
}

static int RefuseSaveStep(const char* step, int fd)
{
    if (!SaveStepIs(step) || !IsSaveDescriptor(fd))
        return 0;
    errno = RefusedErrno();
    return 1;
}

int mkostemps(char* name, int suffixLength, int flags)
{
    static int (*real)(char*, int, int) = NULL;
    if (real == NULL)
        real = (int (*)(char*, int, int))dlsym(RTLD_NEXT, "mkostemps");
    if (SaveStepIs("mkstemp") && IsSaveTemporary(name))
    {
        errno = RefusedErrno();
        return -1;
    }
    return real(name, suffixLength, flags);
}

ssize_t write(int fd, const void* buffer, size_t count)
{
    static ssize_t (*real)(int, const void*, size_t) = NULL;
    if (real == NULL)
        real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (RefuseSaveStep("write", fd))
        return -1;
    return real(fd, buffer, count);
}

size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream)
{
    static size_t (*real)(const void*, size_t, size_t, FILE*) = NULL;
    if (real == NULL)
        real = (size_t(*)(const void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fwrite");
    if (RefuseSaveStep("write", fileno(stream)))
        return 0;
    return real(buffer, size, count, stream);
}

int fsync(int fd)
{
    static int (*real)(int) = NULL;
    if (real == NULL)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if (RefuseSaveStep("fsync", fd))
        return -1;
    return real(fd);
}

int rename(const char* from, const char* to)
{
    static int (*real)(const char*, const char*) = NULL;
    if (real == NULL)
        real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    if (SaveStepIs("rename") && IsSaveTemporary(from))
    {
        errno = RefusedErrno();
        return -1;
    }
    return real(from, to);
}
