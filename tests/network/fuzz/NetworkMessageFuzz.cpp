// Bytes from a peer: the packet identifier, then the readers of the message it names, and a state
// read with and without a state copy. The first input byte picks the state copy's length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Host/peerkit/BitStream.h"
#include "Host/peerkit/StringCompressor.h"
#include "Runtime/network/NetworkMessages.h"
#include "Runtime/network/NetworkViewID.h"
#include "Runtime/network/StatePacker.h"

namespace
{
// Reads one value of each kind in a fixed order and drops the results; the reading itself is what
// gets exercised. The floating-point kinds also pass a maximum delta of 0.01.
void ReadState(BitStream& stream, StatePacker& packer)
{
    bool b = false;
    char c = 0;
    int16_t s = 0;
    int32_t i = 0;
    float f = 0;
    Vector3f v;
    Quaternionf q;
    NetworkViewID id;
    std::string text;
    packer.Serialize(b);
    packer.Serialize(c);
    packer.Serialize(s);
    packer.Serialize(i);
    packer.Serialize(f, 0.01f);
    packer.Serialize(v, 0.01f);
    packer.Serialize(q, 0.01f);
    packer.Serialize(id);
    packer.Serialize(text);
    (void)stream;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The copy is at most 63 bytes and never more than what follows the first byte. With data[0] =
    // 70 and 100 bytes it is 6 long and 93 remain for the message; with data[0] = 10 and 5 bytes
    // it is 4 long and the message is empty.
    const size_t oldSize = data[0] % 64 < size ? data[0] % 64 : size - 1;
    const uint8_t* old = data + 1;
    const uint8_t* message = data + 1 + oldSize;
    const size_t length = size - 1 - oldSize;

    const int identifier = PacketIdentifier(message, length);
    BitStream stream(message, length);
    // A message that starts with kNetIDTimestamp and has at least ten bytes skips 80 bits, which
    // is ten bytes. Other messages skip just the one identifier byte.
    stream.IgnoreBits(identifier >= 0 && length > 0 && message[0] == kNetIDTimestamp && length > 9 ? 80 : 8);
    if (identifier == kNetMsgClientInit)
    {
        ClientInitMessage init;
        ReadClientInit(stream, init);
    }
    else if (identifier == kNetMsgStateUpdate || identifier == kNetMsgStateInitial)
    {
        NetworkViewID id;
        ReadViewID(stream, id);
        std::vector<uint8_t> fresh;
        StatePacker delta(stream, &fresh, old, oldSize, true);
        ReadState(stream, delta);
    }
    else
    {
        std::string text;
        DecodeString(text, kStringCompressorMaxCharacters, stream);
        // Rewinds to the first bit, so ReadState gets the bytes the string decoder already went
        // through, the identifier included.
        stream.ResetReadPointer();
        StatePacker plain(stream, true);
        ReadState(stream, plain);
    }
    return 0;
}
