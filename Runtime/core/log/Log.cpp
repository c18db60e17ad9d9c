/*
 * Sends log entries to a script handler, the registered listeners and the console, in that order,
 * and prints plain console text through the same last step. LogMessage lets a hook supply the
 * stack texts and passes on to LogOutput, which derives a log type and a console level from the
 * mode bits. A per-thread guard drops entries logged while the same thread is still handling one,
 * and a recursive mutex keeps the output of different threads apart. Handlers, listeners and the
 * stream sit in atomics, so they can be swapped while other threads log.
 */
#include "Runtime/core/log/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

#include "Runtime/core/threads/Thread.h"

namespace
{
// Null means not installed. These are constant-initialised, so they are valid before any static
// constructor runs.
std::atomic<ConsolePrintCallback> s_ConsoleCallback(nullptr);
std::atomic<ManagedLogCallback> s_ManagedLogCallback(nullptr);
std::atomic<bool> s_ManagedLogThreaded(false);
std::atomic<LogPreHook> s_PreHook(nullptr);
// Null: standard output (not a constant, so it can not be the initial value).
std::atomic<FILE*> s_ConsoleStream(nullptr);

// Fixed slots so that logging threads read the list without a lock.
const int kMaxLogListeners = 16;
std::atomic<LogListener> s_Listeners[kMaxLogListeners];

// Per-thread re-entrancy guard. The key may be needed by another unit's static initialiser
// before ours has run, hence the once; it is dropped at exit, after which the guard is off.
pthread_once_t s_GuardOnce = PTHREAD_ONCE_INIT;
pthread_key_t s_GuardKey;
std::atomic<bool> s_GuardAlive(false);

// If no key can be had, s_GuardAlive stays false and logging goes on without the guard.
void CreateGuardKey()
{
    if (pthread_key_create(&s_GuardKey, nullptr) == 0)
        s_GuardAlive.store(true);
}

struct GuardKeyLifetime
{
    GuardKeyLifetime() { pthread_once(&s_GuardOnce, CreateGuardKey); }
    ~GuardKeyLifetime()
    {
        // The flag goes down before the key is deleted, so later calls skip the key. The once has
        // already run, so no new key is made.
        if (s_GuardAlive.exchange(false))
            pthread_key_delete(s_GuardKey);
    }
} s_GuardKeyLifetime;

// Returns false when the thread already holds the guard.
bool EnterGuard()
{
    pthread_once(&s_GuardOnce, CreateGuardKey);
    if (!s_GuardAlive.load())
        return true;
    if (pthread_getspecific(s_GuardKey) != nullptr)
        return false;
    // Any non-null value marks the guard as held; the pointer is never followed.
    pthread_setspecific(s_GuardKey, reinterpret_cast<void*>(1));
    return true;
}

void LeaveGuard()
{
    if (s_GuardAlive.load())
        pthread_setspecific(s_GuardKey, nullptr);
}

// Held while one entry or one console line is written, so that a line another thread prints never
// lands inside an entry (between its level's mark and its text). Recursive: an entry prints through
// the console. Statically initialised, so logging from another unit's static initialiser finds it.
pthread_mutex_t s_OutputMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

// Holds the output mutex for a scope. Copying is off because a second destructor would unlock the
// mutex once too often.
class OutputLock
{
public:
    OutputLock() { pthread_mutex_lock(&s_OutputMutex); }
    ~OutputLock() { pthread_mutex_unlock(&s_OutputMutex); }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;
};

FILE* ConsoleStream()
{
    FILE* stream = s_ConsoleStream.load();
    return stream != nullptr ? stream : stdout;
}

// The callback runs with the output lock held; the mutex is recursive, so it may itself print from
// the same thread.
void ConsoleVPrintf(int level, const char* format, va_list args)
{
    const OutputLock lock;
    ConsolePrintCallback callback = s_ConsoleCallback.load();
    if (callback != nullptr)
    {
        // The callback consumes its own copy: the list is still needed for standard output.
        va_list callbackArgs;
        va_copy(callbackArgs, args);
        int result = callback(level, format, callbackArgs);
        va_end(callbackArgs);
        if (result != 1)
            return;
    }
    FILE* stream = ConsoleStream();
    vfprintf(stream, format, args);
    // Flushed after each print, so that the text is not left in the stream's buffer if the process
    // dies soon after.
    fflush(stream);
}

// The attribute sits on a separate declaration because GCC does not accept it in this position on
// a definition.
void ConsolePrintfLevel(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ConsolePrintfLevel(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(level, format, args);
    va_end(args);
}

// Builds a fresh argument list for each call, since a listener that reads its list leaves it
// unusable for the next one.
void CallListener(LogListener listener, int logType, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    listener(logType, format, args);
    va_end(args);
}

// The first match wins, so the order ranks the bits: mode 0x3 has both an error and an assert bit
// and comes out as kLogTypeError. Mode 0 matches nothing and is a plain log.
int LogTypeFromMode(int mode)
{
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x2)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

// Tests in the opposite order to LogTypeFromMode and falls back to level 0, so mode 1 prints at
// level 0 without a test of its own.
int ConsoleLevelFromMode(int mode)
{
    if (mode & 0x404)
        return 3;
    if (mode & 0x280)
        return 2;
    if (mode & 0x2)
        return 1;
    return 0;
}

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}
} // namespace

void LogMessage(const char* message, int errorNum, const char* file, int line, int mode,
                int contextInstanceID, int identifier)
{
    const char* scriptStack = "";
    const char* consoleStack = "";
    LogPreHook hook = s_PreHook.load();
    // The hook gets references and may replace all three pointers. Only the pointers are passed
    // on, so the texts it supplies must stay valid until LogOutput returns.
    if (hook != nullptr)
        hook(message, scriptStack, consoleStack);
    LogOutput(message, scriptStack, consoleStack, errorNum, file, line, mode, contextInstanceID, identifier);
}

void LogOutput(const char* message, const char* scriptStack, const char* consoleStack, int errorNum,
               const char* file, int line, int mode, int /*contextInstanceID*/, int /*identifier*/)
{
    int logType = LogTypeFromMode(mode);
    // An entry logged by a handler or listener on this thread ends here instead of recursing
    // without end. A return added below this point must call LeaveGuard first, or the thread's
    // later entries would be dropped.
    if (!EnterGuard())
        return;

    message = OrEmpty(message);
    consoleStack = OrEmpty(consoleStack);
    file = OrEmpty(file);

    ManagedLogCallback managed = s_ManagedLogCallback.load();
    // Called before the output lock is taken, so a slow handler does not hold up other threads'
    // printing. Unless it was registered as threaded, it runs on the main thread only.
    if (managed != nullptr && (s_ManagedLogThreaded.load() || CurrentThreadIsMainThread()))
        managed(message, OrEmpty(scriptStack), logType);

    // Message, line break, console stack. Kept off the engine allocators: the out-of-memory
    // report comes through here.
    size_t messageLength = strlen(message);
    size_t stackLength = strlen(consoleStack);
    // One byte for the line break and one for the terminator: message "abc" with stack "xy" needs
    // 3 + 1 + 2 + 1 = 7.
    size_t textSize = messageLength + 1 + stackLength + 1;
    char localText[1024];
    char* text = textSize <= sizeof(localText) ? localText : static_cast<char*>(malloc(textSize));
    if (text != nullptr)
    {
        memcpy(text, message, messageLength);
        text[messageLength] = '\n';
        memcpy(text + messageLength + 1, consoleStack, stackLength);
        text[textSize - 1] = '\0';
    }
    // When the allocation fails, the message is still printed, just without its stack.
    const char* consoleText = text != nullptr ? text : message;

    const OutputLock lock;
    for (int i = 0; i < kMaxLogListeners; ++i)
    {
        // Loaded once, so the null test and the call see the same pointer even if the list is
        // cleared in between.
        LogListener listener = s_Listeners[i].load();
        if (listener == nullptr)
            continue;
        if (errorNum != 0)
            CallListener(listener, logType, "%s (Error: %d)\n\n", message, errorNum);
        else
            CallListener(listener, logType, "%s\n\n", message);
    }

    int level = ConsoleLevelFromMode(mode);
    long error = errorNum;
    long lineNumber = line;
    // The joined text contains the line break added above, so the one-line forms serve only when
    // the allocation failed and the message has no break of its own.
    if (strchr(consoleText, '\n') != nullptr)
    {
        if (errorNum != 0)
            ConsolePrintfLevel(level, "%s \n(Error: %li Filename: %s Line: %li)\n\n", consoleText, error,
                               file, lineNumber);
        else
            ConsolePrintfLevel(level, "%s \n(Filename: %s Line: %li)\n\n", consoleText, file, lineNumber);
    }
    else
    {
        if (errorNum != 0)
            ConsolePrintfLevel(level, "%s (Error: %li Filename: %s Line: %li)\n", consoleText, error, file,
                               lineNumber);
        else
            ConsolePrintfLevel(level, "%s (Filename: %s Line: %li)\n", consoleText, file, lineNumber);
    }

    // Also reached with null after a failed allocation, which free accepts.
    if (text != localText)
        free(text);
    LeaveGuard();
}

void ConsolePrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(5, format, args);
    va_end(args);
}

void ConsolePrintfLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(3, format, args);
    va_end(args);
}

void ConsolePrintfWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(2, format, args);
    va_end(args);
}

void ConsolePrintfAssert(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(1, format, args);
    va_end(args);
}

void ConsolePrintfError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConsoleVPrintf(0, format, args);
    va_end(args);
}

void SetConsolePrintCallback(ConsolePrintCallback callback)
{
    s_ConsoleCallback.store(callback);
}

void SetConsoleStream(FILE* stream)
{
    s_ConsoleStream.store(stream);
}

void SetManagedLogCallback(ManagedLogCallback callback, bool threaded)
{
    // The flag is stored first, so a thread that sees the new callback also sees its flag.
    s_ManagedLogThreaded.store(threaded);
    s_ManagedLogCallback.store(callback);
}

bool AddLogListener(LogListener listener)
{
    for (int i = 0; i < kMaxLogListeners; ++i)
    {
        // A failed exchange overwrites this with the slot's content, so it is reset for each slot.
        // Adding a listener twice takes two slots and gets it called twice per entry.
        LogListener expected = nullptr;
        if (s_Listeners[i].compare_exchange_strong(expected, listener))
            return true;
    }
    return false;
}

// An entry in progress may already have loaded a listener, so a listener must stay callable for a
// while after this returns.
void ClearLogListeners()
{
    for (int i = 0; i < kMaxLogListeners; ++i)
        s_Listeners[i].store(nullptr);
}

void SetLogPreHook(LogPreHook hook)
{
    s_PreHook.store(hook);
}

void PrintLongText(const char* text, int lineLimit)
{
    if (text == nullptr)
        return;
    // A limit below 1 could never make progress.
    size_t limit = lineLimit < 1 ? 1023 : static_cast<size_t>(lineLimit);
    char localPiece[1024];
    // One byte more than the limit for the terminator: 1023 still fits the local buffer, 1024
    // allocates 1025.
    char* piece = limit < sizeof(localPiece) ? localPiece : static_cast<char*>(malloc(limit + 1));
    if (piece == nullptr)
        return;

    const char* cursor = text;
    for (;;)
    {
        // Skips a whole run of breaks, so "\r\n" counts as one and empty lines are not printed.
        while (*cursor == '\n' || *cursor == '\r')
            ++cursor;
        if (*cursor == '\0')
            break;
        size_t length = strcspn(cursor, "\n\r");
        // The rest of a cut line is picked up by the next round: 2500 characters at a limit of
        // 1023 print as 1023, 1023 and 454.
        if (length > limit)
            length = limit;
        memcpy(piece, cursor, length);
        piece[length] = '\0';
        // Passed as an argument, so percent signs in the text are not read as format directives.
        ConsolePrintf("%s\n", piece);
        cursor += length;
    }

    if (piece != localPiece)
        free(piece);
}
