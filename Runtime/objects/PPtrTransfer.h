#pragma once
// The transfer routine of object references: each kind carries the instance id in its own form
// (file reference, instance id, type-tree nodes, remap functor call).
#include "Runtime/objects/PPtr.h"

template <class T> template <class TransferFunction> void PPtr<T>::Transfer(TransferFunction& transfer)
{
    int32_t instanceID = GetInstanceID();
    transfer.TransferObjectReference(instanceID);
    if (transfer.IsReadingPPtr())
        SetInstanceID(instanceID);
}
