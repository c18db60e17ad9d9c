/*
 * Parses property lists into libplist trees under limits on size, nesting and object count, and
 * prepares text and trees for writing. ReadPropertyListDictionary first scans the raw bytes, with
 * BinaryScan for the binary form and ScanXml for the rest, because a NUL that cuts a key short can
 * no longer be seen after parsing. Only then does libplist parse, and CheckTree goes over the
 * result. ToPropertyListText and CopyPropertyListWithReadableText serve the other direction,
 * cutting text at a NUL and replacing bad UTF-8. None of the walks recurses, so deep nesting
 * cannot use up the call stack.
 */
#include "Host/app/PropertyListText.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "Host/app/Utf8.h"

namespace
{
const char kBinaryMagic[] = "bplist00";
const size_t kBinaryHeaderSize = 8;
const size_t kBinaryTrailerSize = 32;

uint64_t ReadBigEndian(const unsigned char* bytes, size_t size)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The binary form's object graph walked without recursion and before libplist parses it: the
// nesting of its arrays, sets and dictionaries, and the bytes of every string object, which
// libplist would cut at a NUL. A graph libplist refuses too (a reference out of the file, a
// cycle) is malformed here already.
class BinaryScan
{
    // kOnPath marks a container whose references are still being followed, so meeting it again
    // means a cycle. kDone marks an object whose totals are final.
    enum State : uint8_t
    {
        kNotSeen,
        kOnPath,
        kDone,
    };
    // What an object stands for once walked: the containers nested in it, itself included, and
    // the objects libplist makes of it.
    struct Seen
    {
        State state = kNotSeen;
        uint16_t height = 0;
        uint32_t nodes = 0;
    };
    // An open container on the way down from the top object. Its whole gathers the totals of the
    // finished children until the container closes.
    struct Level
    {
        uint64_t object;
        uint64_t refs; // offset of its next reference
        uint64_t left; // references still to follow
        Seen whole;
    };

public:
    BinaryScan(const std::string& file)
        : m_Bytes(reinterpret_cast<const unsigned char*>(file.data())), m_Size(file.size())
    {
    }

    // Walks depth first from the top object with path as the stack. The outer loop enters one
    // object. The inner loop adds a finished child to its parent, then takes the parent's next
    // reference or closes the parent, which becomes the finished child one level up. An empty path
    // there means the top object is finished.
    PropertyListReadResult Run()
    {
        if (m_Size < kBinaryHeaderSize + kBinaryTrailerSize)
            return kPropertyListMalformed;
        const unsigned char* trailer = m_Bytes + m_Size - kBinaryTrailerSize;
        m_OffsetSize = trailer[6];
        m_RefSize = trailer[7];
        const uint64_t objects = ReadBigEndian(trailer + 8, 8);
        const uint64_t top = ReadBigEndian(trailer + 16, 8);
        m_Table = ReadBigEndian(trailer + 24, 8);
        const uint64_t tableEnd = m_Size - kBinaryTrailerSize;
        // The order of the tests matters: by the time the last one divides, the offset width is
        // known to be nonzero and the table to start no later than its end. Dividing, where a
        // product could overflow, keeps a huge object count from slipping through.
        if (m_OffsetSize < 1 || m_OffsetSize > 8 || m_RefSize < 1 || m_RefSize > 8 || objects == 0 ||
            top >= objects || m_Table < kBinaryHeaderSize || m_Table > tableEnd ||
            objects > (tableEnd - m_Table) / m_OffsetSize)
            return kPropertyListMalformed;
        // Tested before seen is allocated, as the file's own count sets the size of that vector.
        if (objects > kMaxPropertyListObjects)
            return kPropertyListTooLarge;
        // libplist parses an object once for every reference to it: what an object stands for is
        // kept, so that shared objects are walked once and still count at each place they are in.
        std::vector<Seen> seen(static_cast<size_t>(objects));
        std::vector<Level> path;
        Seen child;
        uint64_t object = top;
        for (;;)
        {
            if (seen[object].state == kDone)
                child = seen[object];
            else
            {
                // A leaf keeps these starting totals, height 0 and one object. Visit fills in refs
                // and left only for a container.
                Level level = {object, 0, 0, {kDone, 0, 1}};
                const PropertyListReadResult visited = Visit(object, &level);
                if (visited != kPropertyListRead)
                    return visited;
                if (level.left > 0)
                {
                    // path holds the containers open so far, so one too many is refused before it
                    // is pushed.
                    if (path.size() >= kMaxPropertyListDepth)
                        return kPropertyListTooDeep;
                    level.whole.height = 1;
                    seen[object].state = kOnPath;
                    path.push_back(level);
                }
                else
                    child = seen[object] = level.whole;
            }
            // The next reference not yet followed, closing the containers that have none left.
            for (;;)
            {
                if (path.empty())
                    return kPropertyListRead;
                Level& open = path.back();
                // Right after a container is pushed there is no finished child yet, and this step
                // is passed over.
                if (child.state == kDone)
                {
                    open.whole.height = std::max<uint16_t>(open.whole.height, uint16_t(child.height + 1));
                    // Sharing multiplies: 40 arrays that each name the next one twice stand for
                    // about 2^40 objects. Capping the sum at one above the limit stops the growth
                    // and still trips the test below.
                    open.whole.nodes = uint32_t(std::min<uint64_t>(uint64_t(open.whole.nodes) + child.nodes,
                                                                   kMaxPropertyListObjects + 1));
                    // A finished object met again is not walked again, so its stored height has to
                    // be added to the containers above it. With three containers open and a child
                    // of height 4, the innermost gets height 5 and the total is 2 + 5 = 7.
                    if (path.size() - 1 + open.whole.height > kMaxPropertyListDepth)
                        return kPropertyListTooDeep;
                    if (open.whole.nodes > kMaxPropertyListObjects)
                        return kPropertyListTooLarge;
                    // Cleared so that the next round does not add the same child twice.
                    child.state = kNotSeen;
                }
                if (open.left > 0)
                {
                    object = ReadBigEndian(m_Bytes + open.refs, m_RefSize);
                    open.refs += m_RefSize;
                    --open.left;
                    // The range test comes first because it guards the index into seen.
                    if (object >= objects || seen[object].state == kOnPath)
                        return kPropertyListMalformed;
                    break;
                }
                // The closed container's totals are kept for later references to it, and the next
                // round adds them to its parent.
                child = seen[open.object] = open.whole;
                path.pop_back();
            }
        }
    }

private:
    // Checks the object's bytes; for a container with references gives where they start.
    PropertyListReadResult Visit(uint64_t object, Level* level)
    {
        // This read stays inside the file: object is below the object count, and Run has checked
        // that the whole table fits before the trailer.
        const uint64_t offset = ReadBigEndian(m_Bytes + m_Table + object * m_OffsetSize, m_OffsetSize);
        if (offset < kBinaryHeaderSize || offset >= m_Table)
            return kPropertyListMalformed;
        const unsigned char marker = m_Bytes[offset];
        const unsigned type = marker >> 4;
        // The remaining types are taken as single objects without text or references; their
        // contents are left to libplist.
        if (type != 0x4 && type != 0x5 && type != 0x6 && type != 0xA && type != 0xC && type != 0xD)
            return kPropertyListRead;
        uint64_t count = marker & 0x0F;
        uint64_t start = offset + 1;
        // A low half of 15 means that the count follows as an integer object. The bytes 5F 10 14
        // give type 5, a size of 1 << 0 = 1 byte and a count of 20, with the text starting three
        // bytes after offset.
        if (count == 0x0F)
        {
            if (start >= m_Table || (m_Bytes[start] >> 4) != 0x1)
                return kPropertyListMalformed;
            const size_t size = size_t(1) << (m_Bytes[start] & 0x0F);
            if (size > 8 || size > m_Table - start - 1)
                return kPropertyListMalformed;
            count = ReadBigEndian(m_Bytes + start + 1, size);
            start += 1 + size;
        }
        // start is at most m_Table here, so the subtraction cannot wrap. The cases below divide
        // room by the item size, which no count can overflow.
        const uint64_t room = m_Table - start;
        switch (type)
        {
        case 0x5: // text of one byte a character
            if (count > room)
                return kPropertyListMalformed;
            return std::memchr(m_Bytes + start, '\0', static_cast<size_t>(count)) != nullptr
                       ? kPropertyListHoldsNul
                       : kPropertyListRead;
        case 0x6: // UTF-16
            if (count > room / 2)
                return kPropertyListMalformed;
            for (uint64_t i = 0; i < count; ++i)
            {
                // Both bytes of the same unit must be zero: 00 41 is the letter A, and in 41 00 00
                // 42 the two zeros belong to different units.
                if (m_Bytes[start + 2 * i] == 0 && m_Bytes[start + 2 * i + 1] == 0)
                    return kPropertyListHoldsNul;
            }
            return kPropertyListRead;
        case 0xD: // keys, then values
            // Two pairs with 1-byte references need four bytes, two for the keys and two for the
            // values. The count is doubled only after this test, when it is known to be small
            // enough.
            if (count > room / m_RefSize / 2)
                return kPropertyListMalformed;
            count *= 2;
            break;
        case 0xA:
        case 0xC:
            if (count > room / m_RefSize)
                return kPropertyListMalformed;
            break;
        default: // data
            return kPropertyListRead;
        }
        level->refs = start;
        level->left = count;
        return kPropertyListRead;
    }

    const unsigned char* m_Bytes;
    size_t m_Size;
    unsigned m_OffsetSize = 0;
    unsigned m_RefSize = 0;
    uint64_t m_Table = 0;
};

bool StartsWith(const std::string& text, size_t at, const char* prefix)
{
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// Whether the tag name at the position is name, ended by a space, '/' or '>'.
bool TagNameIs(const std::string& text, size_t at, const char* name)
{
    const size_t length = std::strlen(name);
    if (text.compare(at, length, name) != 0)
        return false;
    return at + length >= text.size() || std::strchr(" \t\r\n/>", text[at + length]) != nullptr;
}

// The XML form's nesting by its array and dict tags, and the raw text of its keys and strings,
// whose NUL bytes and NUL character references libplist would cut a key at.
PropertyListReadResult ScanXml(const std::string& text)
{
    // Tags are counted, not matched with each other; whether they pair up properly is left to
    // libplist.
    size_t depth = 0;
    bool inText = false; // inside a key or a string
    size_t at = 0;
    while (at < text.size())
    {
        const char c = text[at];
        if (c == '\0' && inText)
            return kPropertyListHoldsNul;
        if (c == '&' && inText)
        {
            // A reference to character 0, "&#0;" or "&#x00;", in any number of zeros.
            size_t digit = at + 2;
            // Indexing a std::string at its size gives a NUL, so an '&' as the last character
            // finds no '#' and is simply stepped over.
            if (text[at + 1] == '#' && (text[digit] == 'x' || text[digit] == 'X'))
                ++digit;
            const size_t first = digit;
            while (text[at + 1] == '#' && digit < text.size() && text[digit] == '0')
                ++digit;
            // "&#00;" is refused. "&#10;" has no leading zero and "&#01;" stops at the 1, not at
            // ';', so both pass.
            if (digit > first && digit < text.size() && text[digit] == ';')
                return kPropertyListHoldsNul;
            ++at;
            continue;
        }
        if (c != '<')
        {
            ++at;
            continue;
        }
        // Comments, CDATA sections and processing instructions are skipped whole, since a '<' or
        // '>' inside them is no tag and must not change depth or inText.
        const char* close = nullptr;
        if (StartsWith(text, at, "<!--"))
            close = "-->";
        else if (StartsWith(text, at, "<![CDATA["))
            close = "]]>";
        else if (StartsWith(text, at, "<?"))
            close = "?>";
        if (close != nullptr)
        {
            const size_t end = text.find(close, at);
            if (end == std::string::npos)
                return kPropertyListMalformed;
            // Character references are not expanded inside CDATA, so only raw NUL bytes count
            // there.
            if (inText && close[0] == ']' && std::memchr(&text[at], '\0', end - at) != nullptr)
                return kPropertyListHoldsNul;
            at = end + std::strlen(close);
            continue;
        }
        const size_t end = text.find('>', at);
        if (end == std::string::npos)
            return kPropertyListMalformed;
        const bool closing = text[at + 1] == '/';
        const size_t name = at + (closing ? 2 : 1);
        const bool empty = text[end - 1] == '/';
        if (TagNameIs(text, name, "array") || TagNameIs(text, name, "dict"))
        {
            // A closing tag with nothing open is ignored, as going below 0 would wrap the unsigned
            // depth. An empty "<array/>" opens nothing and adds no level.
            if (closing && depth > 0)
                --depth;
            else if (!closing && !empty && ++depth > kMaxPropertyListDepth)
                return kPropertyListTooDeep;
        }
        else if (TagNameIs(text, name, "key") || TagNameIs(text, name, "string"))
            inText = !closing && !empty;
        at = end + 1;
    }
    return kPropertyListRead;
}

// Whether a string anywhere under root holds a NUL byte, or root holds too many objects; walked
// without recursion.
PropertyListReadResult CheckTree(plist_t root)
{
    std::vector<plist_t> pending(1, root);
    size_t objects = 0;
    while (!pending.empty())
    {
        plist_t node = pending.back();
        pending.pop_back();
        if (++objects > kMaxPropertyListObjects)
            return kPropertyListTooLarge;
        switch (plist_get_node_type(node))
        {
        case PLIST_STRING:
        {
            uint64_t length = 0;
            const char* bytes = plist_get_string_ptr(node, &length);
            if (bytes == nullptr || (length > 0 && std::memchr(bytes, '\0', size_t(length)) != nullptr))
                return kPropertyListHoldsNul;
            break;
        }
        case PLIST_ARRAY:
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
                pending.push_back(plist_array_get_item(node, i));
            break;
        case PLIST_DICT:
        {
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (;;)
            {
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, nullptr, &item);
                if (item == nullptr)
                    break;
                // The key counts as an object too, as it does in BinaryScan, where a pair has two
                // references. Its text is left to the scans before parsing, because libplist hands
                // out keys as C strings without a length.
                ++objects;
                pending.push_back(item);
            }
            free(iter);
            break;
        }
        default:
            break;
        }
    }
    return kPropertyListRead;
}
} // namespace

// On kPropertyListRead the caller owns *root and releases it with plist_free; on every other
// result *root is null.
PropertyListReadResult ReadPropertyListDictionary(const std::string& bytes, plist_t* root)
{
    *root = nullptr;
    if (bytes.size() > kMaxPropertyListBytes)
        return kPropertyListTooLarge;
    if (bytes.empty())
        return kPropertyListMalformed;
    // Input shorter than the magic compares unequal and goes to ScanXml. Text without any tags
    // passes that scan, and the parse below decides about it.
    const PropertyListReadResult scanned =
        bytes.compare(0, kBinaryHeaderSize, kBinaryMagic) == 0 ? BinaryScan(bytes).Run() : ScanXml(bytes);
    if (scanned != kPropertyListRead)
        return scanned;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), root);
    if (*root == nullptr || plist_get_node_type(*root) != PLIST_DICT)
    {
        if (*root != nullptr)
            plist_free(*root);
        *root = nullptr;
        return kPropertyListMalformed;
    }
    const PropertyListReadResult checked = CheckTree(*root);
    if (checked != kPropertyListRead)
    {
        plist_free(*root);
        *root = nullptr;
    }
    return checked;
}

// The phrases have no subject, so the caller puts one in front, such as a file name.
const char* DescribePropertyListReadResult(PropertyListReadResult result)
{
    switch (result)
    {
    case kPropertyListRead:
        break;
    case kPropertyListMalformed:
        return "is not a property-list dictionary";
    case kPropertyListTooLarge:
        return "is too large";
    case kPropertyListTooDeep:
        return "is nested too deeply";
    case kPropertyListHoldsNul:
        return "holds a key or string with a NUL byte";
    }
    return "is read";
}

// On false, *text keeps its old value. An empty string node succeeds and gives empty text.
bool ReadPropertyListString(plist_t node, std::string* text)
{
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING)
        return false;
    uint64_t length = 0;
    const char* bytes = plist_get_string_ptr(node, &length);
    if (bytes == nullptr)
        return false;
    if (length > 0 && std::memchr(bytes, '\0', static_cast<size_t>(length)) != nullptr)
        return false;
    text->assign(bytes, static_cast<size_t>(length));
    return true;
}

// Copies whole UTF-8 sequences up to the first NUL and puts U+FFFD in place of each byte that
// starts none. The bytes 61 FF 62 become "a", U+FFFD and "b", five bytes in all.
std::string ToPropertyListText(const std::string& text)
{
    // Without a NUL, find gives npos, the largest size_t, and min picks the text's size.
    const size_t end = std::min(text.find('\0'), text.size());
    std::string result;
    result.reserve(end);
    for (size_t i = 0; i < end;)
    {
        const size_t length = host::Utf8SequenceLength(text.data(), text.size(), i);
        if (length == 0 || i + length > end)
        {
            result += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        result.append(text, i, length);
        i += length;
    }
    return result;
}

// Builds a new tree that the caller owns and leaves node unchanged.
plist_t CopyPropertyListWithReadableText(plist_t node)
{
    // Containers are made empty and filled from the pending list; everything else is copied as it is.
    const auto shallowCopy = [](plist_t from, std::vector<std::pair<plist_t, plist_t>>& pending)
    {
        switch (plist_get_node_type(from))
        {
        case PLIST_ARRAY:
        case PLIST_DICT:
        {
            plist_t to = plist_get_node_type(from) == PLIST_ARRAY ? plist_new_array() : plist_new_dict();
            // The empty copy is put into its parent at once and filled later through the pointer
            // kept in pending.
            pending.emplace_back(from, to);
            return to;
        }
        case PLIST_STRING:
        {
            std::string text;
            uint64_t length = 0;
            const char* bytes = plist_get_string_ptr(from, &length);
            if (bytes != nullptr)
                text.assign(bytes, static_cast<size_t>(length));
            return plist_new_string(ToPropertyListText(text).c_str());
        }
        default:
            return plist_copy(from);
        }
    };
    std::vector<std::pair<plist_t, plist_t>> pending;
    plist_t copy = shallowCopy(node, pending);
    while (!pending.empty())
    {
        // Taken by value, since pop_back ends the element and shallowCopy may make the vector move
        // the others.
        const std::pair<plist_t, plist_t> containers = pending.back();
        pending.pop_back();
        if (plist_get_node_type(containers.first) == PLIST_ARRAY)
        {
            for (uint32_t i = 0; i < plist_array_get_size(containers.first); ++i)
                plist_array_append_item(containers.second,
                                        shallowCopy(plist_array_get_item(containers.first, i), pending));
            continue;
        }
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(containers.first, &iter);
        for (;;)
        {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(containers.first, iter, &key, &item);
            if (item == nullptr)
            {
                free(key);
                break;
            }
            // A key met again keeps its first value, as a lookup in the file finds it; setting it
            // again would leave the first copy's containers behind.
            const std::string readable = key != nullptr ? ToPropertyListText(key) : std::string();
            // Keys that differ in the source can become equal here: "a" followed by FF or by FE
            // both turn into "a" and U+FFFD, and the first one met is kept.
            if (key != nullptr && plist_dict_get_item(containers.second, readable.c_str()) == nullptr)
                plist_dict_set_item(containers.second, readable.c_str(), shallowCopy(item, pending));
            free(key);
        }
        free(iter);
    }
    return copy;
}
