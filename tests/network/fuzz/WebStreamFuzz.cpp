// Web-stream bytes from outside: the header parser, then the matching in-memory reader over the
// data section, its directory and its CRC check. The data section arrives in pieces whose sizes
// follow from the input, as a download's chunks do.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Runtime/network/WebStreamFile.h"

namespace
{
void FeedInPieces(FileStream& reader, const uint8_t* bytes, size_t length, uint32_t seed)
{
    uint32_t state = seed | 1u;
    bool first = true;
    while (length > 0)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Mostly small pieces, now and then one across a whole block.
        const size_t limit = (state & 7u) == 0 ? kWebStreamBlockSize * 2 : 64;
        // The first piece holds the LZMA header, as the first download chunk does.
        const size_t least = first ? kLzmaHeaderSize : 1;
        const size_t piece = std::min(length, least + (state >> 8) % limit);
        first = false;
        reader.FeedDownloadData(bytes, piece);
        bytes += piece;
        length -= piece;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WebStreamHeader header;
    if (ParseWebStreamHeader(data, data + size, header) != kWebStreamHeaderComplete)
        return 0;
    const uint8_t* section = data + header.headerSize;
    const size_t length = size - header.headerSize;
    const uint32_t seed = CRC32Update(0xFFFFFFFFu, data, size);
    if (header.compressed)
    {
        CompressedFileStreamMemory reader;
        reader.SetExpectedCRC(0x12345678u);
        FeedInPieces(reader, section, length, seed);
        reader.Finish();
    }
    else if (header.completeSize >= header.headerSize)
    {
        UncompressedFileStream reader;
        reader.SetExpectedSize(header.completeSize - header.headerSize);
        reader.SetExpectedCRC(0x12345678u);
        FeedInPieces(reader, section, length, seed);
        reader.Finish();
    }
    return 0;
}
