#pragma once
// Small additions the engine makes to the scripting runtime: the socket-security flag, the
// embedding host name, a plain writer to the log, and two class queries for field serialization.
// The core library here declares no internal calls for them, so none is registered; scripts write
// to the log through the engine module's VeltoLogWriter.
#include "Runtime/Mono/ScriptingTypes.h"

void SetSocketSecurityEnabled(bool enabled);

bool Environment_get_SocketSecurityEnabled();
ScriptingStringPtr Environment_get_EmbeddingHostName();
// Writes the text unchanged (not a format) to standard output and flushes it.
void WriteStringToVeltoLog(ScriptingStringPtr text);

// The class is an interface, or its type a generic type or method parameter.
bool ClassIsInterfaceOrGenericParameter(ScriptingClassPtr klass);
bool ClassIsAbstract(ScriptingClassPtr klass);
