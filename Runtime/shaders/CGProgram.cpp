/*
 * Forwards construction and transfer to the base class, so the serialized data has exactly the
 * base class's layout.
 */
#include "Runtime/shaders/CGProgram.h"

#include "Runtime/objects/SerializeMacros.h"

CGProgram::CGProgram(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

CGProgram::~CGProgram() {}

template <class TransferFunction> void CGProgram::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CGProgram)
