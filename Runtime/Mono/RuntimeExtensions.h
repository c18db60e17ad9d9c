#pragma once
// Small additions the engine makes to the scripting runtime: the core library's internal calls
// for socket security, the embedding host name and writes to the log, and two class queries for
// field serialization.
#include "Runtime/Mono/ScriptingTypes.h"

// Registers the core-library internal calls below; InitializeScriptingRuntime runs it.
void RegisterRuntimeExtensionCalls();

void SetSocketSecurityEnabled(bool enabled);
bool GetSocketSecurityEnabled();

// Core-library internal calls.
bool Environment_get_SocketSecurityEnabled();
ScriptingStringPtr Environment_get_EmbeddingHostName();
// Writes the text unchanged (not a format) to standard output and flushes it.
void WriteStringToVeltoLog(ScriptingStringPtr text);

// The class is an interface, or its type a generic type or method parameter.
bool ClassIsInterfaceOrGenericParameter(ScriptingClassPtr klass);
bool ClassIsAbstract(ScriptingClassPtr klass);
