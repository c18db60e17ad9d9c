#pragma once
// References to meshes from the object model's components. The mesh class lives with the meshes,
// above this layer; a reference's type name is all that its transfer needs here. Every file that
// names PPtr<Mesh> sees this header first (the mesh header includes it), so all agree on it.
#include "Runtime/objects/PPtr.h"

class Mesh;

template <> inline const char* PPtr<Mesh>::GetTypeString()
{
    static const char* const s_TypeString = MakePPtrTypeString("Mesh");
    return s_TypeString;
}
