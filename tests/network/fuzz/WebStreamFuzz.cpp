// Web-stream bytes from outside: the header parser, then the matching in-memory reader over the
// data section, its directory and its CRC check.
#include <cstddef>
#include <cstdint>

#include "Runtime/network/WebStreamFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WebStreamHeader header;
    if (ParseWebStreamHeader(data, data + size, header) != kWebStreamHeaderComplete)
        return 0;
    const uint8_t* section = data + header.headerSize;
    const size_t length = size - header.headerSize;
    if (header.compressed)
    {
        CompressedFileStreamMemory reader;
        reader.SetExpectedCRC(0x12345678u);
        reader.FeedDownloadData(section, length);
        reader.Finish();
    }
    else if (header.completeSize >= header.headerSize)
    {
        UncompressedFileStream reader;
        reader.SetExpectedSize(header.completeSize - header.headerSize);
        reader.SetExpectedCRC(0x12345678u);
        reader.FeedDownloadData(section, length);
        reader.Finish();
    }
    return 0;
}
