/*
 * Routes each of a class's four TransferEntry overloads into its single Transfer template, so that
 * one field list serves writing, reading, reference remapping and type-tree building. The calls
 * inside these bodies are what instantiate the template for each transfer type, which lets its
 * definition stay in the .cpp.
 */
#pragma once
// Bodies of the four transfer entry points of a serializable class, for its .cpp after the
// template Transfer definition. The binary and remap entries run the routine directly; the
// type-tree entry wraps it in the root node "Base" typed with the class name.
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"

// Use it at namespace scope, where the Transfer template's definition is already visible:
// otherwise the four calls would instantiate a template without a body and fail at link time. The
// class must itself declare the four overloads and provide GetClassStringStatic. Only the
// type-tree body adds a level: what Transfer reports between BeginTransfer and EndTransfer falls
// under the root node, so the two calls must stay paired around it. The expansion ends with a
// function body, so a use needs no semicolon.
#define IMPLEMENT_OBJECT_SERIALIZE(Class)                                                                    \
    void Class::TransferEntry(BinaryWriteTransfer& transfer)                                                 \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::TransferEntry(BinaryReadTransfer& transfer)                                                  \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::TransferEntry(ReferenceRemapTransfer& transfer)                                              \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    void Class::TransferEntry(TypeTreeTransfer& transfer)                                                    \
    {                                                                                                        \
        transfer.BeginTransfer("Base", Class::GetClassStringStatic(), this, 0);                              \
        Transfer(transfer);                                                                                  \
        transfer.EndTransfer();                                                                              \
    }
