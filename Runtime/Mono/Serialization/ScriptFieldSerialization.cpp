#include "Runtime/Mono/Serialization/ScriptFieldSerialization.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Serialization/ScriptFieldCommands.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"

namespace
{
void TransferInstance(MonoBehaviour& behaviour, void* transfer, TransferPassKey key)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (instance == nullptr || behaviour.GetScriptCache() == nullptr)
        return;
    TransferScriptFields(transfer, instance, behaviour.GetClass(), behaviour.GetScriptCache(), key);
}
} // namespace

void TransferScriptInstanceFields(MonoBehaviour& behaviour, BinaryWriteTransfer& transfer)
{
    TransferInstance(behaviour, &transfer, kScriptFieldWriteKey);
}
void TransferScriptInstanceFields(MonoBehaviour& behaviour, BinaryReadTransfer& transfer)
{
    // Data that ends with the native part (stored before the script had fields, or only the
    // native part of a record) leaves the instance's own defaults instead of reading zeros.
    const BlockStreamReader& reader = transfer.GetCachedReader();
    if (reader.GetPosition() >= reader.GetMaximumPosition())
        return;
    TransferInstance(behaviour, &transfer, kScriptFieldReadKey);
}
void TransferScriptInstanceFields(MonoBehaviour& behaviour, ReferenceRemapTransfer& transfer)
{
    TransferInstance(behaviour, &transfer, kScriptFieldRemapKey);
}
void TransferScriptInstanceFields(MonoBehaviour& behaviour, TypeTreeTransfer& transfer)
{
    TransferInstance(behaviour, &transfer, kScriptFieldTypeTreeKey);
}
