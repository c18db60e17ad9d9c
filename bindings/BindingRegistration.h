#pragma once
// One internal call: the script name ("VeltoEngine.Class::method") and its native body.
struct InternalCallEntry
{
    const char* scriptName;
    const void* body;
};

// Every entry that RegisterInternalCalls binds, in registration order.
const InternalCallEntry* GetInternalCallTable(int& count);
