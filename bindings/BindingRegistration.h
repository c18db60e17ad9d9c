#pragma once
// One internal call: the script name ("VeltoEngine.Class::method") and its native body.
struct InternalCallEntry
{
    const char* scriptName;
    const void* body;
};

// A native body as a table entry's pointer.
template <class F> const void* Body(F* function)
{
    return reinterpret_cast<const void*>(function);
}

// Every entry that RegisterInternalCalls binds, in registration order: the tables below, joined.
const InternalCallEntry* GetInternalCallTable(int& count);

// One table per binding file.
const InternalCallEntry* GetCoreInternalCalls(int& count);
const InternalCallEntry* GetObjectQueryInternalCalls(int& count);
const InternalCallEntry* GetScriptMessageInternalCalls(int& count);
const InternalCallEntry* GetScriptValueInternalCalls(int& count);
const InternalCallEntry* GetAssetBundleInternalCalls(int& count);
const InternalCallEntry* GetResourceInternalCalls(int& count);
const InternalCallEntry* GetPrimitiveInternalCalls(int& count);
const InternalCallEntry* GetDiagnosticInternalCalls(int& count);
const InternalCallEntry* GetInputInternalCalls(int& count);
const InternalCallEntry* GetMathInternalCalls(int& count);
