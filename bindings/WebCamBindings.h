#pragma once
// The record of one capture device as scripts see it in WebCamTexture.devices.
#include <cstdint>

typedef struct _MonoString MonoString;

struct ScriptingWebCamDevice
{
    MonoString* m_Name; // written through the runtime's write barrier
    int32_t m_Flags;    // bit 0: faces the user
};
