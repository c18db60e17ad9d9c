#pragma once
// Callback of the reference remap transfer: receives every object reference an object's transfer
// routine declares, with the meta flags in effect, and returns the id to keep.
#include <cstdint>

class GenerateIDFunctor
{
public:
    virtual int32_t GenerateInstanceID(int32_t instanceID, int metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};
