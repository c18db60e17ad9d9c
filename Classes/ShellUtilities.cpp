/*
 * Gives scripts C-callable access to host objects through untyped handles, and wraps the host's
 * MD5 routine. The natives have default visibility so that a symbol lookup by name can find them,
 * and each accepts a null handle.
 */
#include "Classes/ShellUtilities.h"

#include "Host/app/HostObject.h"
#include "Host/crypto/Digest.h"

bool ComputeMD5(const void* data, size_t length, unsigned char output[16])
{
    // An array parameter is really a pointer, so the compiler does not enforce the size: the
    // caller must supply 16 writable bytes.
    ComputeMD5Hash(data, length, output);
    return true;
}

extern "C"
{
    __attribute__((visibility("default"))) void* VeltoNSObject_RetainObject(void* object)
    {
        return object != nullptr ? static_cast<HostObject*>(object)->Retain() : nullptr;
    }

    __attribute__((visibility("default"))) void VeltoNSObject_ReleaseObject(void* object)
    {
        if (object != nullptr)
            static_cast<HostObject*>(object)->Release();
    }

    __attribute__((visibility("default"))) int VeltoNSError_Code(void* error)
    {
        // A null handle gives 0, which a caller cannot tell from an error whose code is 0.
        return error != nullptr ? static_cast<HostError*>(error)->code : 0;
    }

    __attribute__((visibility("default"))) const char* VeltoNSError_Description(void* error)
    {
        return error != nullptr ? static_cast<HostError*>(error)->localizedDescription.c_str() : nullptr;
    }

    __attribute__((visibility("default"))) const char* VeltoNSError_Reason(void* error)
    {
        return error != nullptr ? static_cast<HostError*>(error)->localizedFailureReason.c_str() : nullptr;
    }

    __attribute__((visibility("default"))) const char* VeltoNSNotification_Name(void* notification)
    {
        return notification != nullptr ? static_cast<HostNotification*>(notification)->name.c_str() : nullptr;
    }
}
