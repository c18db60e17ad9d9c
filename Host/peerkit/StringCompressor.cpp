/*
 * Packs byte strings into a bit stream with a Huffman code and unpacks them again. The table is
 * built on first use from fixed weights and then shared: encoding looks up a code and length per
 * byte, decoding walks the child arrays bit by bit. Both ends must derive the same codes, so
 * changing the weights or the tie-breaking changes the wire format.
 */
#include "Host/peerkit/StringCompressor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Host/peerkit/BitStream.h"

namespace
{
struct CodeTable
{
    uint32_t code[256];
    uint8_t length[256];
    // Decoding tree: node n has children child[n][0..1]; a leaf is stored as -(symbol + 1).
    std::vector<int> child[2];
};

// Weights fall by 7 per place in kCommon: space 200, 'e' 193, down to 'z' at 18, still above
// digits and capitals. None is zero, and bytes outside the printable range get 1.
unsigned Weight(int c)
{
    static const char kCommon[] = " etaoinshrdlucmwfgypbvkjxqz";
    // For 0, strchr would match the terminator and give that byte the weight of a common
    // character.
    const char* found = c != 0 ? std::strchr(kCommon, c) : nullptr;
    if (found)
        return 200 - static_cast<unsigned>(found - kCommon) * 7;
    if (c >= 'A' && c <= 'Z')
        return 12;
    if (c >= '0' && c <= '9')
        return 14;
    if (c == '.' || c == ',' || c == '_' || c == ':' || c == '/' || c == '-')
        return 10;
    if (c >= 32 && c < 127)
        return 4;
    return 1;
}

CodeTable BuildTable()
{
    // Huffman over fixed weights; ties broken by node number so the table never changes.
    struct Node
    {
        unsigned weight;
        int left, right, symbol;
    };
    std::vector<Node> nodes;
    std::vector<int> live;
    for (int c = 0; c < 256; ++c)
    {
        nodes.push_back({Weight(c), -1, -1, c});
        live.push_back(c);
    }
    while (live.size() > 1)
    {
        // The two lightest nodes come first. Comparing indices on equal weights makes the order
        // total, so the result does not depend on the sort implementation.
        std::sort(live.begin(), live.end(),
                  [&](int a, int b)
                  { return nodes[a].weight != nodes[b].weight ? nodes[a].weight < nodes[b].weight : a < b; });
        const int a = live[0], b = live[1];
        nodes.push_back({nodes[a].weight + nodes[b].weight, a, b, -1});
        live.erase(live.begin(), live.begin() + 2);
        live.push_back(static_cast<int>(nodes.size()) - 1);
    }
    CodeTable table{};
    // Walk from the root assigning codes; rebuild the tree as decoding arrays.
    struct Item
    {
        int node;
        uint32_t code;
        uint8_t length;
        int slot;
    };
    table.child[0].push_back(0);
    table.child[1].push_back(0);
    std::vector<Item> stack{{live[0], 0, 0, 0}};
    while (!stack.empty())
    {
        const Item item = stack.back();
        stack.pop_back();
        const Node& node = nodes[item.node];
        for (int side = 0; side < 2; ++side)
        {
            const int next = side == 0 ? node.left : node.right;
            // The branch taken nearest the root ends up as the highest of the code's length bits.
            const uint32_t code = (item.code << 1) | static_cast<uint32_t>(side);
            const uint8_t length = static_cast<uint8_t>(item.length + 1);
            if (nodes[next].symbol >= 0)
            {
                // The offset of 1 keeps symbol 0 apart from slot numbers: it is stored as -1, and
                // 'e' (101) as -102.
                table.child[side][item.slot] = -(nodes[next].symbol + 1);
                table.code[nodes[next].symbol] = code;
                table.length[nodes[next].symbol] = length;
            }
            else
            {
                const int slot = static_cast<int>(table.child[0].size());
                table.child[0].push_back(0);
                table.child[1].push_back(0);
                table.child[side][item.slot] = slot;
                stack.push_back({next, code, length, slot});
            }
        }
    }
    return table;
}

const CodeTable& Table()
{
    static const CodeTable table = BuildTable();
    return table;
}
} // namespace

void EncodeString(const std::string& text, size_t maxCharacters, BitStream& stream)
{
    const CodeTable& table = Table();
    // The last bound keeps the count within its 16-bit field.
    const size_t count = std::min({text.size(), maxCharacters, static_cast<size_t>(UINT16_MAX)});
    uint32_t bits = 0;
    for (size_t i = 0; i < count; ++i)
        bits += table.length[static_cast<uint8_t>(text[i])];
    stream.WriteU16(static_cast<uint16_t>(count));
    stream.WriteU32(bits);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        stream.WriteBits(table.code[c], table.length[c]);
    }
}

bool DecodeString(std::string& text, size_t maxCharacters, BitStream& stream)
{
    text.clear();
    uint16_t count = 0;
    uint32_t bits = 0;
    if (!stream.ReadU16(count))
        return false;
    if (!stream.ReadU32(bits))
        return false;
    // Checked before decoding, so the bit reads below cannot run out and the reserve stays within
    // maxCharacters.
    if (count > maxCharacters || bits > stream.GetNumberOfUnreadBits())
    {
        stream.IgnoreBits(std::min<size_t>(bits, stream.GetNumberOfUnreadBits()));
        return false;
    }
    const CodeTable& table = Table();
    std::string result;
    result.reserve(count);
    uint32_t used = 0;
    int slot = 0;
    while (used < bits && result.size() < count)
    {
        bool bit = false;
        stream.ReadBit(bit);
        ++used;
        const int next = table.child[bit ? 1 : 0][slot];
        if (next < 0)
        {
            result.push_back(static_cast<char>(-next - 1));
            slot = 0;
        }
        else
        {
            slot = next;
        }
    }
    // Reaching count early leaves bits unread; skipping them puts the stream past the whole string
    // even when decoding fails.
    stream.IgnoreBits(bits - used);
    // A slot other than 0 means the bits ended inside a code. An empty text passes, with count and
    // bits both 0.
    if (result.size() != count || used != bits || slot != 0)
        return false;
    text.swap(result);
    return true;
}
