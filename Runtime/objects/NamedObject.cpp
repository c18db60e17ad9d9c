/*
 * Keeps an object's name in a ConstantString under the object's memory label.
 */
#include "Runtime/objects/NamedObject.h"

#include <cstring>

#include "Runtime/objects/SerializeMacros.h"

NamedObject::NamedObject(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
    m_Name.SetEmpty();
}

NamedObject::~NamedObject()
{
    m_Name.Clear();
}

void NamedObject::SetName(const char* name)
{
    // strcmp below cannot take null, so null becomes the empty name.
    if (name == nullptr)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Assign(name, GetAllocationLabel());
}

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)
