// Preloaded into a Player child: refuses one thread start of a chosen library, or of a chosen stack
// size, with EAGAIN, as a machine at its thread limit does.
//   VELTO_REFUSE_THREAD_LIBRARY  a part of the path of the library whose thread function is started
//                                (the GL driver's: "dri")
//   VELTO_REFUSE_THREAD_STACK    or the stack size in bytes the start asks for (the engine's threads
//                                are all started from the Player, most with stacks of their own size)
//   VELTO_REFUSE_THREAD_NTH      which of that library's starts is refused, from 1 (default 1); 0
//                                refuses every one
// Each refusal is told on standard error, so that a test sees it happened.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int (*CreateFunction)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static pthread_mutex_t s_Lock = PTHREAD_MUTEX_INITIALIZER;
static int s_Seen = 0;

// Whether the start matches the chosen library or stack size; `what` names it for the message.
static int Matches(const pthread_attr_t* attributes, void* (*entry)(void*), const char** what)
{
    const char* stack = getenv("VELTO_REFUSE_THREAD_STACK");
    if (stack != NULL && stack[0] != '\0')
    {
        size_t size = 0;
        *what = "the chosen stack size";
        return attributes != NULL && pthread_attr_getstacksize(attributes, &size) == 0 &&
               size == (size_t)strtoull(stack, NULL, 10);
    }
    const char* library = getenv("VELTO_REFUSE_THREAD_LIBRARY");
    if (library == NULL || library[0] == '\0')
        return 0;
    Dl_info info;
    if (dladdr((void*)entry, &info) == 0 || info.dli_fname == NULL || strstr(info.dli_fname, library) == NULL)
        return 0;
    *what = info.dli_fname;
    return 1;
}

static int Refuses(const pthread_attr_t* attributes, void* (*entry)(void*))
{
    const char* what = "";
    if (!Matches(attributes, entry, &what))
        return 0;
    const char* nth = getenv("VELTO_REFUSE_THREAD_NTH");
    const int wanted = nth != NULL && nth[0] != '\0' ? atoi(nth) : 1;
    pthread_mutex_lock(&s_Lock);
    const int seen = ++s_Seen;
    pthread_mutex_unlock(&s_Lock);
    if (wanted != 0 && seen != wanted)
        return 0;
    fprintf(stderr, "refuse-thread-shim: refused start %d of %s\n", seen, what);
    return 1;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*entry)(void*), void* argument)
{
    static CreateFunction real = NULL;
    if (real == NULL)
        real = (CreateFunction)dlsym(RTLD_NEXT, "pthread_create");
    if (Refuses(attributes, entry))
        return EAGAIN;
    return real(thread, attributes, entry, argument);
}
