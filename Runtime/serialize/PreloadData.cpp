/*
 * Creates the asset list under the object's own memory label; the header's Transfer serializes it
 * after the base class's data.
 */
#include "Runtime/serialize/PreloadData.h"

#include "Runtime/objects/SerializeMacros.h"

PreloadData::PreloadData(int memLabel, int creationMode) : Super(memLabel, creationMode), m_Assets(memLabel)
{
}

PreloadData::~PreloadData() {}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
