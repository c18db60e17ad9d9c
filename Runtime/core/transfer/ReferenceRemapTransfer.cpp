/*
 * Tracks the meta flags in effect while transfer routines nest, and hands each declared reference
 * with them to the functor.
 */
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"

ReferenceRemapTransfer::ReferenceRemapTransfer(uint32_t options, bool writeBack)
    : m_Functor(nullptr), m_MetaFlagStack(kMemSerialization), m_CurrentMetaFlags(0), m_WriteBack(writeBack)
{
    m_Flags = options;
    m_MetaFlagStack.Reserve(4);
    // This 0 entry gives Back() a value before the first push.
    m_MetaFlagStack.PushBack(0);
}

void ReferenceRemapTransfer::PushMetaFlag(int flags)
{
    // Flags accumulate: 0x40 outside and 0x1 inside give 0x41 until the pop.
    m_CurrentMetaFlags = flags | m_MetaFlagStack.Back();
    m_MetaFlagStack.PushBack(m_CurrentMetaFlags);
}

void ReferenceRemapTransfer::PopMetaFlag()
{
    // The bottom entry stays.
    if (m_MetaFlagStack.Size() > 1)
        m_MetaFlagStack.PopBack();
    m_CurrentMetaFlags = m_MetaFlagStack.Back();
}

void ReferenceRemapTransfer::TransferObjectReference(int32_t& instanceID)
{
    if (m_Functor == nullptr)
        return;
    const int32_t result = m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags);
    if (m_WriteBack)
        instanceID = result;
}
