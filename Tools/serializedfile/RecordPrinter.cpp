/*
 * Turns the raw bytes of one serialized object into readable text by walking its type tree.
 * PrintObjectRecord puts one ByteCursor over the data and calls AppendValue for each top-level
 * field; AppendValue chooses a form from the node's shape and recurses into arrays and structs.
 * The cursor is the shared state: reads move it forward, so nodes must be visited in the order
 * their bytes were laid out. Its failure flag is never cleared, so one read past the end makes the
 * whole record incomplete.
 */
#include "Tools/serializedfile/RecordPrinter.h"

#include <cstdio>
#include <cstring>

#include "Runtime/core/transfer/TransferBase.h"

namespace
{
// Reads from a buffer it does not own, which must outlive it. The position never passes the size,
// so the subtraction in Remaining cannot wrap.
class ByteCursor
{
public:
    ByteCursor(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    bool Take(void* out, size_t count)
    {
        // Comparing with what is left avoids the overflow that adding count to the position could
        // cause. With size 10 and position 8, a read of 4 fails and the position stays at 8.
        if (m_Failed || count > m_Size - m_Position)
        {
            m_Failed = true;
            // Callers such as AppendBasic ignore the result and print their local variable, so a
            // failed read must still fill it.
            std::memset(out, 0, count);
            return false;
        }
        std::memcpy(out, m_Data + m_Position, count);
        m_Position += count;
        return true;
    }
    int32_t Int32()
    {
        int32_t value = 0;
        Take(&value, 4);
        return value;
    }
    void Align()
    {
        // Rounds up to a multiple of 4, counted from the start of the data: 5 becomes 8, and 8
        // stays 8. Padding that would run past the end counts as a failure.
        const size_t aligned = (m_Position + 3) & ~size_t(3);
        if (aligned > m_Size)
            m_Failed = true;
        else
            m_Position = aligned;
    }
    size_t Remaining() const { return m_Size - m_Position; }
    size_t Position() const { return m_Position; }
    bool Failed() const { return m_Failed; }
    void Fail() { m_Failed = true; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    bool m_Failed = false;
};

// Both the type prefix and the two child names must match; anything else with that prefix is
// handled by its shape.
bool IsReference(const TypeTreeNode& node)
{
    return node.m_Type.size() > 6 && node.m_Type.compare(0, 5, "PPtr<") == 0 && node.m_Children.size() == 2 &&
           node.m_Children.front().m_Name == "m_FileID" && node.m_Children.back().m_Name == "m_PathID";
}

bool IsString(const TypeTreeNode& node)
{
    return node.m_Type == "string" && node.m_Children.size() == 1 && node.m_Children.front().m_IsArray != 0;
}

bool IsArray(const TypeTreeNode& node)
{
    // The first child stands for the count, which AppendItems reads itself; the last child
    // describes one element.
    return node.m_IsArray != 0 && node.m_Children.size() == 2;
}

bool IsArrayWrapper(const TypeTreeNode& node)
{
    return node.m_IsArray == 0 && node.m_Children.size() == 1 && IsArray(node.m_Children.front());
}

// Plain words print bare; other names in quotes, as the records take them.
std::string FieldName(const core::string& name)
{
    // "m_Name" prints bare, while "2d", "data[0]" and an empty name are quoted.
    bool plain = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
    for (char c : name)
        plain =
            plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    if (plain)
        return std::string(name.c_str());
    std::string quoted = "\"";
    quoted += name.c_str();
    return quoted + "\"";
}

void AppendQuoted(std::string& out, const std::string& bytes)
{
    out += '"';
    // Unsigned matters here: a signed char above 0x7F would be negative and fall into the
    // control-character case. As it is, UTF-8 bytes pass through unchanged.
    for (unsigned char c : bytes)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += char(c);
        }
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7F)
        {
            // Room for the backslash, the x, two hex digits and the terminator: byte 1 becomes
            // \x01.
            char escaped[5];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
            out += escaped;
        }
        else
            out += char(c);
    }
    out += '"';
}

void AppendBasic(std::string& out, const TypeTreeNode& node, ByteCursor& in)
{
    const core::string& type = node.m_Type;
    char text[64];
    if (type == "float")
    {
        float value;
        in.Take(&value, 4);
        // Nine significant digits are enough to read the same float back, as 17 are for a double.
        // A float 0.1 prints as 0.100000001.
        std::snprintf(text, sizeof(text), "%.9g", double(value));
    }
    else if (type == "double")
    {
        double value;
        in.Take(&value, 8);
        std::snprintf(text, sizeof(text), "%.17g", value);
    }
    else if (type == "bool")
    {
        uint8_t value;
        in.Take(&value, 1);
        std::snprintf(text, sizeof(text), "%s", value != 0 ? "true" : "false");
    }
    else if (type == "SInt8" || type == "SInt16" || type == "int" || type == "SInt64")
    {
        int64_t value = 0;
        // The width comes from the node's size, not from its type name. Reading into a signed type
        // of that width extends the sign, so the byte 0xFF prints as -1.
        if (node.m_ByteSize == 1)
        {
            int8_t narrow;
            in.Take(&narrow, 1);
            value = narrow;
        }
        else if (node.m_ByteSize == 2)
        {
            int16_t narrow;
            in.Take(&narrow, 2);
            value = narrow;
        }
        else if (node.m_ByteSize == 4)
        {
            int32_t narrow;
            in.Take(&narrow, 4);
            value = narrow;
        }
        else
            in.Take(&value, 8);
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    }
    else
    {
        // Takes the unsigned types and char, which prints as a number. IsBasic has limited the
        // size to 8, so the read fits; a narrower one fills the first bytes of the zeroed value,
        // which are the low ones on a little-endian host.
        uint64_t value = 0;
        in.Take(&value, size_t(node.m_ByteSize));
        std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
    }
    out += text;
}

bool IsBasic(const TypeTreeNode& node)
{
    static const char* const kTypes[] = {"bool", "char",         "SInt8",  "UInt8",  "SInt16", "UInt16",
                                         "int",  "unsigned int", "SInt64", "UInt64", "float",  "double"};
    const int32_t size = node.m_ByteSize;
    // AppendBasic relies on this size check for its reads into fixed-size locals.
    if (!node.m_Children.empty() || (size != 1 && size != 2 && size != 4 && size != 8))
        return false;
    for (const char* type : kTypes)
    {
        if (node.m_Type == type)
            return true;
    }
    return false;
}

// Declared early because AppendItems and AppendValue call each other.
void AppendValue(std::string& out, const TypeTreeNode& node, ByteCursor& in);

void AppendItems(std::string& out, const TypeTreeNode& arrayNode, ByteCursor& in)
{
    const int32_t count = in.Int32();
    // Every item takes at least one byte, or the count is no count.
    if (count < 0 || size_t(count) > in.Remaining())
        in.Fail();
    out += '[';
    const TypeTreeNode& element = arrayNode.m_Children.back();
    for (int32_t i = 0; i < count && !in.Failed(); ++i)
    {
        if (i != 0)
            out += ", ";
        AppendValue(out, element, in);
    }
    out += ']';
}

// The order of the tests matters: a string whose array has two children would also pass
// IsArrayWrapper, and a reference would otherwise print as a plain struct.
void AppendValue(std::string& out, const TypeTreeNode& node, ByteCursor& in)
{
    if (in.Failed())
        return;
    if (IsReference(node))
    {
        const int32_t fileID = in.Int32();
        const int32_t pathID = in.Int32();
        // File 0 is left out of the text: (0, 0) gives null, (0, 12) gives @12 and (2, 12) gives
        // @2:12.
        if (fileID == 0 && pathID == 0)
            out += "null";
        else if (fileID == 0)
            out += "@" + std::to_string(pathID);
        else
            out += "@" + std::to_string(fileID) + ":" + std::to_string(pathID);
    }
    else if (IsString(node))
    {
        const int32_t length = in.Int32();
        if (length < 0 || size_t(length) > in.Remaining())
            in.Fail();
        // The length is checked before this allocation, so a corrupt one cannot ask for gigabytes;
        // it prints as an empty string.
        std::string bytes(in.Failed() ? 0 : size_t(length), '\0');
        if (!bytes.empty())
            in.Take(&bytes[0], bytes.size());
        AppendQuoted(out, bytes);
        if ((node.m_Children.front().m_MetaFlag & kAlignBytesFlag) != 0)
            in.Align();
    }
    else if (IsArray(node))
        AppendItems(out, node, in);
    else if (IsArrayWrapper(node))
    {
        AppendItems(out, node.m_Children.front(), in);
        if ((node.m_Children.front().m_MetaFlag & kAlignBytesFlag) != 0)
            in.Align();
    }
    else if (IsBasic(node))
        AppendBasic(out, node, in);
    else if (node.m_Children.empty())
    {
        // A leaf of no known type: its bytes, when its size is fixed.
        if (node.m_ByteSize < 0)
            in.Fail();
        out += "{}";
        for (int32_t i = 0; i < node.m_ByteSize && !in.Failed(); ++i)
        {
            uint8_t skipped;
            in.Take(&skipped, 1);
        }
    }
    else
    {
        out += "{ ";
        bool first = true;
        for (const TypeTreeNode& child : node.m_Children)
        {
            if (!first)
                out += ", ";
            first = false;
            out += FieldName(child.m_Name) + " = ";
            AppendValue(out, child, in);
        }
        out += " }";
    }
    // The array child may have aligned already; a second Align then moves nothing.
    if ((node.m_MetaFlag & kAlignBytesFlag) != 0)
        in.Align();
}
} // namespace

PrintedRecord PrintObjectRecord(const char* className, int32_t localID, const TypeTree& tree,
                                const uint8_t* data, size_t size)
{
    PrintedRecord record;
    ByteCursor in(data, size);
    record.text = std::string(className) + " " + std::to_string(localID) + " {\n";
    bool fieldBefore = false;
    for (const TypeTreeNode& child : tree.m_Children)
    {
        if (in.Failed())
            break;
        const std::string name = FieldName(child.m_Name);
        // A quoted name on the line after a string would be read as more of that string: a comma ends
        // the field before it.
        if (fieldBefore && name[0] == '"')
            record.text.insert(record.text.size() - 1, ",");
        fieldBefore = true;
        std::string line = "    " + name + " = ";
        AppendValue(line, child, in);
        record.text += line + "\n";
    }
    // The root node never goes through AppendValue, so its own alignment flag is handled here.
    if ((tree.m_MetaFlag & kAlignBytesFlag) != 0)
        in.Align();
    // Complete means no read failed; leftover bytes do not change it. After a failure, consumed is
    // where the last successful step ended.
    record.complete = !in.Failed();
    record.consumed = in.Position();
    if (!record.complete)
        record.text += "    # the data ends inside the layout\n";
    else if (record.consumed != size)
    {
        char note[96];
        std::snprintf(note, sizeof(note), "    # %zu bytes after the layout:", size - record.consumed);
        record.text += note;
        // At most 64 leftover bytes are shown: with 100 left, 64 print and " ..." stands for the
        // rest.
        for (size_t i = record.consumed; i < size && i < record.consumed + 64; ++i)
        {
            char byte[4];
            std::snprintf(byte, sizeof(byte), " %02x", data[i]);
            record.text += byte;
        }
        record.text += size - record.consumed > 64 ? " ...\n" : "\n";
    }
    record.text += "}\n";
    return record;
}
