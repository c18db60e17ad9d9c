// Any bytes as the cloud key-value store's JSON text (the store file, the account file, another
// device's copy). A value that reads is written again and must read back as the same value; a
// writer that refuses it, or text that reads as something else, aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Host/services/iCloudEmulation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CloudValue value;
    std::string error;
    if (!ParseCloudJson(text, &value, &error))
    {
        if (error.empty())
        {
            std::fprintf(stderr, "the cloud JSON reader refused a %zu-byte input without a reason\n", size);
            std::abort();
        }
        return 0;
    }
    std::string written;
    if (!WriteCloudJson(value, &written))
    {
        std::fprintf(stderr, "a cloud JSON value read from a %zu-byte input cannot be written\n", size);
        std::abort();
    }
    CloudValue reread;
    if (!ParseCloudJson(written, &reread, &error) || reread != value)
    {
        std::fprintf(stderr, "written cloud JSON does not read back (%s): %s\n", error.c_str(),
                     written.c_str());
        std::abort();
    }
    return 0;
}
