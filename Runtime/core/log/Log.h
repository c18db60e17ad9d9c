#pragma once
// Central log: every engine error, warning and log line goes through LogMessage.
#include <cstdarg>
#include <cstdio>

enum LogType
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
};

// Replacement console sink: returns 1 to have the text printed on standard output as well.
// Levels: 0 error, 1 assert, 2 warning, 3 log, 5 plain console text.
typedef int (*ConsolePrintCallback)(int level, const char* format, va_list args);
// Script-side log handler: (message, stack text, log type).
typedef void (*ManagedLogCallback)(const char* message, const char* stackText, int logType);
// Receives every entry: (log type, format, argument list).
typedef void (*LogListener)(int logType, const char* format, va_list args);
// Called first by LogMessage to rewrite the message and supply the two stack texts.
typedef void (*LogPreHook)(const char*& message, const char*& scriptStack, const char*& consoleStack);

void LogMessage(const char* message, int errorNum, const char* file, int line, int mode,
                int contextInstanceID = 0, int identifier = 0);
void LogOutput(const char* message, const char* scriptStack, const char* consoleStack, int errorNum,
               const char* file, int line, int mode, int contextInstanceID, int identifier);

void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsolePrintfLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsolePrintfWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsolePrintfAssert(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsolePrintfError(const char* format, ...) __attribute__((format(printf, 1, 2)));

void SetConsolePrintCallback(ConsolePrintCallback callback);
// Where console text goes when no callback takes it all: standard output until set. A tool sets
// standard error, so that its standard output carries its data alone.
void SetConsoleStream(FILE* stream);
void SetManagedLogCallback(ManagedLogCallback callback, bool threaded);
// False when the list (16 entries) is full.
bool AddLogListener(LogListener listener);
void ClearLogListeners();
void SetLogPreHook(LogPreHook hook);

// Prints text line by line through ConsolePrintf, cutting lines longer than the limit;
// a limit of -1 (or any below 1) means 1023 characters.
void PrintLongText(const char* text, int lineLimit = -1);

// The engine reports errors with mode 1, error number 0 and the reporting line.
#define VELTO_LOG_ERROR(message) LogMessage((message), 0, "", __LINE__, 1)
