#pragma once
// Small pieces of the shell that scripts, plug-ins and other parts call: the natives scripts reach
// by platform invoke and the MD5 digest. (Textures made from code: CreateTexture2DObject in
// Runtime/textures/BuiltinTextures.h.)
#include <cstddef>

class HostObject;

// The MD5 digest of the bytes into output; always true.
bool ComputeMD5(const void* data, size_t length, unsigned char output[16]);

// The natives of the script class family for host objects: object handles are HostObject
// pointers. Returned texts belong to their objects; the script side copies them at once.
extern "C"
{
    void* VeltoNSObject_RetainObject(void* object);
    void VeltoNSObject_ReleaseObject(void* object);
    int VeltoNSError_Code(void* error);
    const char* VeltoNSError_Description(void* error);
    const char* VeltoNSError_Reason(void* error);
    const char* VeltoNSNotification_Name(void* notification);
}
