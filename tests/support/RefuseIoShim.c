// Preloaded into a Player child: refuses the opens or the reads of one file with a chosen error, as
// a machine out of descriptors, a failing disk or a file of another owner does.
//   VELTO_REFUSE_PATH   the file, exactly as the program names it
//   VELTO_REFUSE_ERRNO  a number or a name: EACCES, EMFILE, ENFILE, EIO, EPERM (default EACCES)
//   VELTO_REFUSE_CALL   open (default): every open of the file fails; read: it opens, and every read
//                       of a descriptor so opened fails (read() and pread(); a stdio stream's reads
//                       stay inside the C library and are not seen)
// Other files pass untouched.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

static int RefusesReads(void)
{
    const char* call = getenv("VELTO_REFUSE_CALL");
    return call != NULL && strcmp(call, "read") == 0;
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
    } kNames[] = {{"EACCES", EACCES}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE}, {"EIO", EIO}, {"EPERM", EPERM}};
    for (size_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i)
        if (strcmp(name, kNames[i].name) == 0)
            return kNames[i].value;
    return EACCES;
}

static int Matches(const char* path)
{
    const char* refused = RefusedPath();
    return refused != NULL && path != NULL && strcmp(path, refused) == 0;
}

// True when the open is to fail; otherwise the descriptor it gives is marked for refused reads.
static int RefuseOpen(const char* path)
{
    if (!Matches(path) || RefusesReads())
        return 0;
    errno = RefusedErrno();
    return 1;
}

static int Opened(const char* path, int fd)
{
    if (fd >= 0 && fd < kMaxRefusedDescriptors)
        s_Refused[fd] = (char)(Matches(path) && RefusesReads());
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
    if (fd < 0 || fd >= kMaxRefusedDescriptors || !s_Refused[fd])
        return 0;
    errno = RefusedErrno();
    return 1;
}

ssize_t read(int fd, void* buffer, size_t count)
{
    static ssize_t (*real)(int, void*, size_t) = NULL;
    if (real == NULL)
        real = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    if (RefuseRead(fd))
        return -1;
    return real(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static ssize_t (*real)(int, void*, size_t, off_t) = NULL;
    if (real == NULL)
        real = (ssize_t(*)(int, void*, size_t, off_t))dlsym(RTLD_NEXT, "pread");
    if (RefuseRead(fd))
        return -1;
    return real(fd, buffer, count, offset);
}
