/*
 * Turns content records, parsed from text, into live engine objects and writes those objects out
 * as serialized files. AddText and AddFile parse the input. Build then makes an object per record,
 * encodes the record's fields over the object's own default bytes along its type tree, and lets
 * the object read the result through its transfer routine. In the bytes a reference is a file id
 * and a local id, in an object it is an instance id, and the maps kept in each File translate
 * between the two for the resolver, the checks and the writer. Problems gather in one error list;
 * a non-empty list makes Build fail, and the write methods refuse to run without a successful
 * Build. Files, starter, file folder and processors must therefore be set before Build, and
 * writing comes last.
 */
#include "Tools/contentbuilder/ContentBuilder.h"
#include "Tools/contentbuilder/ContentBuilderInternal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/core/transfer/PersistentReferenceResolver.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/SerializedFileWriter.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/serialize/BuiltinResources.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/serialize/GenerateTypeTree.h"

// The encoder copies ints and floats byte for byte, and for whole numbers it copies the first
// bytes of a uint64_t. Those are the low bytes only on a little-endian machine.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "values are encoded in the device's byte order");

// Used twice: AddFile strips it to get the serialized file's name, and BuildContentFolder picks
// the files to read by it.
const char* const kContentFileExtension = ".records";

using namespace content_builder_internal;

namespace
{
// Stand-in ids are even like real ones and far from both the run-time ids (negative) and the
// ids the persistent manager gives (from 10002 up); one that is taken is skipped.
int32_t TakeStandInInstanceID()
{
    static int32_t s_Next = 0x40000000;
    while (Object::IDToPointer(s_Next) != nullptr)
        s_Next += 2;
    const int32_t id = s_Next;
    s_Next += 2;
    return id;
}

// References of one file's objects in file form, both ways.
class RecordReferenceResolver : public PersistentReferenceResolver
{
public:
    // `fillOnDemand`, when given, fills a record's object before a reference to it is read.
    typedef std::function<void(ContentBuilder::File& file, size_t recordIndex)> FillOnDemand;
    // Keeps a reference to the file, so the resolver must not outlive it. An empty `fillOnDemand`
    // means that references are only translated and no object is filled on the way.
    RecordReferenceResolver(ContentBuilder::File& file, FillOnDemand fillOnDemand)
        : m_File(file), m_FillOnDemand(std::move(fillOnDemand))
    {
    }

    // The writing direction. The file's own objects are looked up first and get file id 0; then
    // come the ids that reading handed out for other files. An id found in neither map stays 0 and
    // 0, which is how a null reference is written.
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
        const auto own = m_File.localIDByInstanceID.find(instanceID);
        if (own != m_File.localIDByInstanceID.end())
        {
            pathID = own->second;
            return;
        }
        const auto external = m_File.standInLocations.find(instanceID);
        if (external != m_File.standInLocations.end())
        {
            fileID = external->second.first;
            pathID = external->second.second;
        }
    }

    int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override
    {
        if (fileID == 0)
        {
            const auto record = m_File.recordByLocalID.find(pathID);
            if (record == m_File.recordByLocalID.end() || m_File.objects[record->second] == nullptr)
                return 0;
            // The target is filled before its id is handed out, because the reader may go on to
            // take hold of what the fill makes. Two behaviours that refer to each other do not
            // recurse for ever: FillBehaviour marks a record as filled before it starts on it.
            if (m_FillOnDemand)
                m_FillOnDemand(m_File, record->second);
            return m_File.objects[record->second]->GetInstanceID();
        }
        // A location seen before gives the id it got the first time, so two references to one
        // external object stay equal in the objects that hold them.
        const std::pair<int32_t, int32_t> location(fileID, pathID);
        const auto found = m_File.standInIDs.find(location);
        if (found != m_File.standInIDs.end())
            return found->second;
        int32_t id = 0;
        ContentBuilder::File* external = fileID > 0 && size_t(fileID) <= m_File.externalFiles.size()
                                             ? m_File.externalFiles[size_t(fileID - 1)]
                                             : nullptr;
        if (external != nullptr)
        {
            const auto record = external->recordByLocalID.find(pathID);
            if (record != external->recordByLocalID.end() && external->objects[record->second] != nullptr)
            {
                if (m_FillOnDemand)
                    m_FillOnDemand(*external, record->second);
                // An object of another file of this build is referred to by its real instance id,
                // so a field that holds an object and not just an id can be given it.
                id = external->objects[record->second]->GetInstanceID();
            }
        }
        // Reached for a file outside the build and for a record that is missing or has no object.
        // The reference still needs a non-zero id, since 0 would be written back as null.
        if (id == 0)
            id = TakeStandInInstanceID();
        // Both maps are filled together: the first answers later reads, the second answers writes
        // and is handed to the file writer by WriteToMemory. A real id of another file's object is
        // entered here too, since it is no id of this file's own objects.
        m_File.standInIDs[location] = id;
        m_File.standInLocations[id] = location;
        return id;
    }

private:
    ContentBuilder::File& m_File;
    FillOnDemand m_FillOnDemand;
};

// Chooses how EncodeBasic parses a value and which range it allows. Char is a kind of its own
// because it takes both the signed and the unsigned reading of a byte.
enum BasicKind
{
    kBasicBool,
    kBasicSigned,
    kBasicUnsigned,
    kBasicChar,
    kBasicFloat,
};

// Ties a type name as it stands in a type tree to its parsing kind and its size in bytes.
// EncodeBasic compares the size with the node's own and refuses a node that differs.
struct BasicType
{
    const char* name;
    BasicKind kind;
    int size;
};

// The basic type names of the transfers.
const BasicType kBasicTypes[] = {
    {"bool", kBasicBool, 1},     {"char", kBasicChar, 1},
    {"SInt8", kBasicSigned, 1},  {"UInt8", kBasicUnsigned, 1},
    {"SInt16", kBasicSigned, 2}, {"UInt16", kBasicUnsigned, 2},
    {"int", kBasicSigned, 4},    {"unsigned int", kBasicUnsigned, 4},
    {"SInt64", kBasicSigned, 8}, {"UInt64", kBasicUnsigned, 8},
    {"float", kBasicFloat, 4},   {"double", kBasicFloat, 8},
};

// The name must match exactly. Null means that the node is not a basic type; EncodeNode then
// treats it as a group of fields.
const BasicType* FindBasicType(const core::string& name)
{
    for (const BasicType& type : kBasicTypes)
    {
        if (name == type.name)
            return &type;
    }
    return nullptr;
}

// Goes by the shape as well as the name: exactly two children, m_FileID first and m_PathID second.
// The order matters because EncodeReference writes the two ints in that order without looking at
// the children again.
bool IsReferenceNode(const TypeTreeNode& node)
{
    const core::string& type = node.m_Type;
    // The shortest name let through is "PPtr<>" with six characters. That keeps the range cut out
    // by ReferencedClassName, from the sixth character to the one before the last, valid even when
    // it is empty.
    if (type.size() < 6 || type.compare(0, 5, "PPtr<") != 0 || type.back() != '>' ||
        node.m_Children.size() != 2)
        return false;
    return node.m_Children.front().m_Name == "m_FileID" && node.m_Children.back().m_Name == "m_PathID";
}

// The class name inside "PPtr<...>"; empty for script classes ("PPtr<$...>").
std::string ReferencedClassName(const TypeTreeNode& node)
{
    // "PPtr<Transform>" gives "Transform", while "PPtr<$Foo>" gives an empty string, which makes
    // the encoder leave out its class check. Call it only for a node that passed IsReferenceNode.
    const std::string name(node.m_Type.begin() + 5, node.m_Type.end() - 1);
    return !name.empty() && name[0] == '$' ? std::string() : name;
}

// A string node is built like a container, with one array child, so this has to be asked before
// IsArrayWrapper wherever the two are told apart.
bool IsStringNode(const TypeTreeNode& node)
{
    return node.m_Type == "string" && node.m_Children.size() == 1 && node.m_Children.front().m_IsArray != 0;
}

// The two children are the count and the element. The code reads the count as an int itself and
// uses only the last child, the element, as the pattern for every item.
bool IsArrayNode(const TypeTreeNode& node)
{
    return node.m_IsArray != 0 && node.m_Children.size() == 2;
}

// Containers ("vector", "map") hold their items in one array child.
bool IsArrayWrapper(const TypeTreeNode& node)
{
    // A string whose array child has two children passes this test too. EncodeNode and Expected
    // both ask IsStringNode first for that reason.
    return node.m_IsArray == 0 && node.m_Children.size() == 1 && IsArrayNode(node.m_Children.front());
}

// The flag concerns the bytes after the node: the stream is padded to the next multiple of four
// once the whole node, children included, is written or read.
bool AlignsAfter(const TypeTreeNode& node)
{
    return (node.m_MetaFlag & kAlignBytesFlag) != 0;
}

// Whole numbers: an optional sign, then decimal digits or 0x and hexadecimal digits.
bool ParseWholeNumber(const std::string& text, bool& negative, uint64_t& magnitude)
{
    // The sign is kept apart from the magnitude so that the full signed and unsigned 64-bit ranges
    // both fit; the callers check the range of their type. "-0x10" gives negative and 16. An empty
    // text, a sign alone and "0x" alone return false, and on false the outputs may be half set.
    size_t i = 0;
    negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    // "0" alone has no second character and stays decimal. "0x" is taken as a prefix here and then
    // fails the test for missing digits below.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
    {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return false;
    magnitude = 0;
    for (; i < text.size(); ++i)
    {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return false;
        // Checks for overflow before multiplying. For 18446744073709551615 the magnitude before
        // the last digit is 1844674407370955161, and (UINT64_MAX - 5) / 10 is the same number, so
        // the 5 is accepted. With a last digit of 6 the limit drops to 1844674407370955160 and the
        // text is refused.
        if (magnitude > (UINT64_MAX - digit) / base)
            return false;
        magnitude = magnitude * base + digit;
    }
    return true;
}

} // namespace

namespace content_builder_internal
{
// A reference field's value as the checks of objects and their links read it: `@...`, null, or its
// two fields in file form (a field left out is 0); local id 0 is null. False for a value of another
// kind or a bad part, which the encoder reports.
bool ReadReferenceValue(const ContentValue& value, ReferenceValue& out)
{
    // The result is reset first, so a field left out reads as 0. When the function returns false,
    // `out` may hold one half of a reference and must not be used.
    out = ReferenceValue();
    if (value.kind == ContentValue::kNull)
        return true;
    if (value.kind == ContentValue::kReference)
    {
        out.fileID = value.fileID;
        out.localID = value.localID;
        return true;
    }
    if (value.kind != ContentValue::kFields)
        return false;
    for (const ContentField& field : value.fields)
    {
        // Points at the half that the field's name selects. An unknown name leaves it null, and
        // the value is refused as a whole.
        int64_t* part = field.name == "m_FileID"   ? &out.fileID
                        : field.name == "m_PathID" ? &out.localID
                                                   : nullptr;
        bool negative = false;
        uint64_t magnitude = 0;
        // Each half is limited to 2147483647 in magnitude for both signs, the same limit that
        // TakeReferencePart applies when the value is encoded.
        if (part == nullptr || field.value.kind != ContentValue::kNumber ||
            !ParseWholeNumber(field.value.text, negative, magnitude) || magnitude > uint64_t(INT32_MAX))
            return false;
        *part = negative ? -int64_t(magnitude) : int64_t(magnitude);
    }
    // A null reference has one form only: m_FileID 2 with m_PathID 0 becomes 0 and 0. The link
    // checks rely on this when they take a non-zero file id to mean an object of another file.
    if (out.localID == 0)
        out.fileID = 0;
    return true;
}

// The field at a dotted path of the record's fields; null when the record does not give it.
const ContentField* FindFieldPath(const std::vector<ContentField>& fields, const std::string& path)
{
    // Follows one name per call. "a.b.c" looks for the field "a" and then searches its value for
    // "b.c"; a path without a dot is the last step and returns the field itself.
    const size_t dot = path.find('.');
    const std::string head = path.substr(0, dot);
    for (const ContentField& field : fields)
    {
        if (field.name != head)
            continue;
        if (dot == std::string::npos)
            return &field;
        // The path goes on but the value has no fields of its own, so nothing can be found below
        // it. The caller sees the same null as for a field that is not given.
        if (field.value.kind != ContentValue::kFields)
            return nullptr;
        return FindFieldPath(field.value.fields, path.substr(dot + 1));
    }
    return nullptr;
}

// The player makes a scene file's objects anew when the scene loads: only an assets file holds
// objects that stay what a reference names.
bool IsSceneFileName(const std::string& name)
{
    // "mainData", "level0" and "level12" are scene files. "level" alone fails the length test, and
    // "level1a" fails because something other than a digit follows.
    return name == "mainData" || (name.size() > 5 && name.compare(0, 5, "level") == 0 &&
                                  name.find_first_not_of("0123456789", 5) == std::string::npos);
}
} // namespace content_builder_internal

namespace
{
// Bytes of one object's defaults, walked by its type tree.
class DefaultReader
{
public:
    // Borrows the bytes; the buffer must stay in place and unchanged while the reader is used.
    DefaultReader(const uint8_t* data, size_t size)
        : m_Data(data), m_Size(size), m_Position(0), m_Failed(false)
    {
    }

    // Returns the next bytes, or null when fewer are left. The first failure sticks and later
    // calls return null too, so a walk through a whole tree can run on and be judged once at its
    // end. The position never passes the size, which keeps the subtraction in the test from
    // wrapping.
    const uint8_t* Take(size_t count)
    {
        if (m_Failed || count > m_Size - m_Position)
        {
            m_Failed = true;
            return nullptr;
        }
        const uint8_t* bytes = m_Data + m_Position;
        m_Position += count;
        return bytes;
    }
    // A failed read gives 0, so a count that could not be read makes no loop run; Failed tells it
    // from a real 0.
    int32_t TakeInt32()
    {
        const uint8_t* bytes = Take(4);
        int32_t value = 0;
        if (bytes != nullptr)
            std::memcpy(&value, bytes, 4);
        return value;
    }
    // Rounds the position up to a multiple of four, counted from the start of the buffer: 5
    // becomes 8, and 8 stays 8. Padding that would run past the end counts as a failure.
    void Align()
    {
        const size_t aligned = (m_Position + 3) & ~size_t(3);
        Take(aligned - m_Position);
    }
    size_t Remaining() const { return m_Size - m_Position; }
    bool Failed() const { return m_Failed; }
    // True only when the walk used up every byte without a failure. Encode uses this to tell
    // whether the type tree describes exactly what the class wrote.
    bool AtEnd() const { return !m_Failed && m_Position == m_Size; }
    void Fail() { m_Failed = true; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position;
    bool m_Failed;
};

// Collects the encoded bytes of one record. Its size is also the current stream position, which
// decides the padding and gives the offsets noted for references.
class ByteWriter
{
public:
    void Bytes(const void* data, size_t count)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + count);
    }
    void Int32(int32_t value) { Bytes(&value, 4); }
    // Pads with zeros to a multiple of four: after 5 bytes it adds three, after 8 none.
    void Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }
    const std::vector<uint8_t>& Get() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// Re-lays a node's default bytes into `out` (or skips them when `out` is null); alignment is
// taken again on each side, since the two streams need not be at the same position.
void CopyNode(const TypeTreeNode& node, DefaultReader& in, ByteWriter* out)
{
    // An array is tested for before the other shapes because its count decides how often the
    // element is walked; the generic child loop would visit the element just once.
    if (IsArrayNode(node))
    {
        const int32_t count = in.TakeInt32();
        // Stops a wild count before the loop starts: with 10 bytes left, a count of 11 can not be
        // right for items of a byte or more. The failure then shows up in Encode as a type tree
        // that does not fit the bytes.
        if (count < 0 || size_t(count) > in.Remaining())
            in.Fail();
        if (in.Failed())
            return;
        if (out != nullptr)
            out->Int32(count);
        const TypeTreeNode& element = node.m_Children.back();
        for (int32_t i = 0; i < count && !in.Failed(); ++i)
            CopyNode(element, in, out);
    }
    else if (node.m_Children.empty())
    {
        // A leaf is copied by its size without regard to its type, so types missing from the basic
        // table pass through as defaults. Size 0 copies nothing. A negative size gives no length
        // to copy, so the walk fails.
        if (node.m_ByteSize > 0)
        {
            const uint8_t* bytes = in.Take(size_t(node.m_ByteSize));
            if (bytes != nullptr && out != nullptr)
                out->Bytes(bytes, size_t(node.m_ByteSize));
        }
        else if (node.m_ByteSize < 0)
            in.Fail();
    }
    else
    {
        for (const TypeTreeNode& child : node.m_Children)
            CopyNode(child, in, out);
    }
    if (AlignsAfter(node))
    {
        // With the input at 5 and the output at 10, the reader skips three bytes and the writer
        // adds two. Copying the input's padding would put every later field of the output in the
        // wrong place.
        in.Align();
        if (out != nullptr)
            out->Align();
    }
}

// Looks a referenced record up in the build: another content file named by this file's
// externals is checked like this file; the built-in resources (the one file outside the build an
// external may name) are taken on trust.
struct ReferenceTarget
{
    // False when the reference goes to a file outside the build. The encoder then checks neither
    // that the record exists nor its class.
    bool checkable = false;
    bool found = false;
    // Whether its object could be made; one that could not is reported already.
    bool made = false;
    // Stays -1 when nothing was found and also for a record whose class name is not registered, so
    // a class check has to test for a negative value first.
    int classID = -1;
    std::string description; // "GameObject 1"
};

// Nested value types are named by their type; the root by the class it describes.
std::string TypeDisplayName(const TypeTreeNode& node, const std::string& className)
{
    // Only the root has no father. It shows the record's class, so a message speaks of the class
    // the reader wrote in the content file.
    return node.m_Father == nullptr || node.m_Type.empty() ? className : std::string(node.m_Type.c_str());
}

std::string JoinFieldNames(const TypeTreeNode& node)
{
    std::string names;
    for (const TypeTreeNode& child : node.m_Children)
    {
        if (!names.empty())
            names += ", ";
        names += child.m_Name.c_str();
    }
    return names.empty() ? std::string("none") : names;
}

// What a record's references and file values are checked against: the file the record is in, and
// its externals in the order of the document, so that file id 1 is externals[0].
struct LookupContext
{
    const ContentBuilder::File* file;
    std::vector<const ContentBuilder::File*> externals; // null for files outside the build
    // Where `file "PATH"` values are read from; empty when the build has no file folder.
    std::string fileFolder;
};

// Reads the file that a `file "PATH"` value names. The path is relative and stays inside the
// folder, also through links, so content can not pull in arbitrary files of the build machine.
bool ReadContentFile(const std::string& folder, const std::string& path, std::vector<uint8_t>& bytes,
                     std::string& error)
{
    // The steps go from the text of the path to the real file: first the form of the path, then
    // its segments, then the place it resolves to, and the contents last. Each failure returns
    // false with a message that has no record prefix; EncodeFileBytes adds that.
    if (folder.empty())
    {
        error = "the build was given no file folder, so no file can be read";
        return false;
    }
    // A zero character is refused because realpath takes a C string and would stop there, opening
    // another name than the one shown in messages.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos)
    {
        error = "the file \"" + path + "\" is not a relative path";
        return false;
    }
    // Goes through the path segment by segment: "a/../b" gives "a", ".." and "b", and the second
    // is refused. Only a segment that is exactly ".." counts, so "..b" passes. The loop ends when
    // `start` lies one past the size, which also covers an empty segment after a final slash.
    for (size_t start = 0; start <= path.size();)
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
        {
            error = "the file \"" + path + "\" leaves the file folder";
            return false;
        }
        start = end + 1;
    }
    // realpath resolves links and returns null for a path that does not exist. Its results are
    // allocated with malloc, so they are copied into strings and freed before any return below.
    char* realFolder = realpath(folder.c_str(), nullptr);
    char* realFile = realpath((folder + "/" + path).c_str(), nullptr);
    // The slash at the end makes the prefix test below stop at a folder boundary. Without it the
    // folder "/data/art" would also match the file "/data/art2/x".
    const std::string folderPath = realFolder != nullptr ? std::string(realFolder) + "/" : std::string();
    const std::string filePath = realFile != nullptr ? std::string(realFile) : std::string();
    std::free(realFolder);
    std::free(realFile);
    if (folderPath.empty() || filePath.empty() || !FileExists(core::string(filePath.c_str())))
    {
        error = "the file \"" + path + "\" does not exist in " + folder;
        return false;
    }
    // Catches what the segment test can not see: a link inside the folder that leads out of it.
    // Both paths are resolved by now, so comparing the beginnings is enough.
    if (filePath.compare(0, folderPath.size(), folderPath) != 0)
    {
        error = "the file \"" + path + "\" leaves the file folder";
        return false;
    }
    core::string text;
    if (!ReadStringFromFile(text, core::string(filePath.c_str())))
    {
        error = "the file \"" + path + "\" can not be read";
        return false;
    }
    // The length is written as a 32-bit count in front of the bytes, so it has to fit an int.
    // EncodeFileBytes converts the size without a check of its own.
    if (text.size() > size_t(INT32_MAX))
    {
        error = "the file \"" + path + "\" is too long";
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return true;
}

// Finds the record that a reference names and tells what is known of it. A negative file id turns
// into a huge size_t and is treated like an id out of range: no file, so not checkable. The local
// id must fit 32 bits, which the callers see to.
ReferenceTarget LookUpRecord(const LookupContext& lookup, int64_t fileID, int64_t localID)
{
    ReferenceTarget target;
    const ContentBuilder::File* file =
        fileID == 0
            ? lookup.file
            : (size_t(fileID) <= lookup.externals.size() ? lookup.externals[size_t(fileID - 1)] : nullptr);
    if (file == nullptr)
        return target;
    target.checkable = true;
    const auto record = file->recordByLocalID.find(int32_t(localID));
    if (record == file->recordByLocalID.end())
        return target;
    target.found = true;
    target.classID = file->classIDs[record->second];
    target.made = file->objects[record->second] != nullptr;
    const ContentRecord& found = file->document.records[record->second];
    target.description = found.className + " " + std::to_string(found.localID);
    return target;
}

// Encodes one record against its class's type tree.
class RecordEncoder
{
public:
    // Keeps references to the document, record, error list and lookup, so all of them must outlive
    // the encoder. It serves one record: the output and the failure mark are not reset. `object`
    // is needed only to recognise old names of a script's fields.
    RecordEncoder(const ContentDocument& document, const ContentRecord& record,
                  std::vector<std::string>& errors, const LookupContext& lookup,
                  const Object* object = nullptr)
        : m_Document(document), m_Record(record), m_Errors(errors), m_Lookup(lookup), m_Object(object),
          m_Failed(false)
    {
    }

    // False, with messages, when a value does not fit.
    bool Encode(const TypeTreeNode& root, DefaultReader& defaults)
    {
        // The record's own fields are wrapped in one value of the fields kind, so the root is
        // encoded by the same code as a nested group. The default bytes are walked in step with
        // the tree, even where a value replaces them. Leftover or missing default bytes at the end
        // therefore show that the tree does not match the class, which is reported only when no
        // other message was.
        ContentValue fields;
        fields.kind = ContentValue::kFields;
        fields.line = m_Record.line;
        fields.fields = m_Record.fields;
        EncodeNode(root, &fields, &defaults, std::string(), m_Record.line);
        if (!m_Failed && !defaults.AtEnd())
            Error(
                m_Record.line, std::string(),
                FormatString("the type tree of %s does not describe the bytes the class writes; its transfer "
                             "routine can not be built from records",
                             m_Record.className.c_str()));
        return !m_Failed;
    }

    // Complete only after Encode returned true; after a failure the bytes may lack whole values.
    const std::vector<uint8_t>& GetBytes() const { return m_Out.Get(); }

    // Each non-null reference the record gives, where its bytes are.
    struct EncodedReference
    {
        // Position of the file id in GetBytes; the local id follows four bytes later.
        // FillObjectFromRecord reads the same places again after the object has been written back.
        size_t offset;
        int32_t fileID;
        int32_t localID;
        int line;
        std::string path;
    };
    const std::vector<EncodedReference>& GetReferences() const { return m_References; }

private:
    // Reporting does not stop the encoding. The walk goes on, so one build shows the problems of
    // all the fields, and the failure mark makes Encode reject the result at the end.
    void Error(int line, const std::string& path, const std::string& message)
    {
        std::string text = m_Document.displayPath + ":" + std::to_string(line) + ": record " +
                           m_Record.className + " " + std::to_string(m_Record.localID) + ": ";
        if (!path.empty())
            text += "field " + path + ": ";
        m_Errors.push_back(text + message);
        m_Failed = true;
    }

    void WrongKind(const TypeTreeNode& node, const ContentValue& value, const std::string& path)
    {
        Error(value.line, path,
              "expected " + Expected(node) + ", found " + DescribeContentValueKind(value.kind));
    }

    // Tests the shapes in the same order as EncodeNode, so the message names the kind of value
    // that EncodeNode was going to accept.
    static std::string Expected(const TypeTreeNode& node)
    {
        if (IsReferenceNode(node))
            return "a reference (@localID, @fileID:localID or null)";
        if (IsStringNode(node))
            return "a string";
        if (IsArrayNode(node) || IsArrayWrapper(node))
            return "a list";
        if (node.m_Children.empty())
        {
            const BasicType* basic = FindBasicType(node.m_Type);
            if (basic != nullptr && basic->kind == kBasicBool)
                return "true or false";
            if (basic != nullptr && basic->kind == kBasicFloat)
                return std::string("a number (") + basic->name + ")";
            if (basic != nullptr)
                return std::string("a whole number (") + basic->name + ")";
        }
        return std::string("a group of fields (") + node.m_Type.c_str() + ")";
    }

    // The root's path is empty, so a top-level field has no leading dot: "m_Component", then
    // "m_Component[0].first" further down.
    static std::string ChildPath(const std::string& path, const TypeTreeNode& child)
    {
        return path.empty() ? std::string(child.m_Name.c_str()) : path + "." + child.m_Name.c_str();
    }

    // For groups only. Their children have used up the default bytes one by one, which leaves the
    // group's own padding to be taken on both sides here.
    void AlignAfter(const TypeTreeNode& node, DefaultReader* defaults)
    {
        if (!AlignsAfter(node))
            return;
        m_Out.Align();
        if (defaults != nullptr)
            defaults->Align();
    }

    // `defaults` walks the default bytes of the same node when there are any (the object's own
    // fields); items of a list have none, so each of their fields must be given.
    void EncodeNode(const TypeTreeNode& node, const ContentValue* value, DefaultReader* defaults,
                    const std::string& path, int line)
    {
        // No value was given. The object's own fields keep their default bytes, copied with fresh
        // padding, while inside a list there is nothing to copy and the missing field is an error.
        if (value == nullptr)
        {
            if (defaults != nullptr)
                CopyNode(node, *defaults, &m_Out);
            else
                Error(line, path, "missing: the items of a list give every field");
            return;
        }

        // The order of these tests matters, since a string node also looks like an array wrapper.
        // The wrapper is encoded through its array child with null defaults, because the default
        // bytes of the whole container are skipped in one go at the end of this method.
        if (IsReferenceNode(node))
            EncodeReference(node, *value, path);
        else if (IsStringNode(node))
            EncodeString(node, *value, path);
        else if (IsArrayNode(node))
            EncodeItems(node, *value, path);
        else if (IsArrayWrapper(node))
            EncodeNode(node.m_Children.front(), value, nullptr, path, value->line);
        else if (node.m_Children.empty() && FindBasicType(node.m_Type) != nullptr)
            EncodeBasic(node, *value, path);
        else if (value->kind != ContentValue::kFields)
            WrongKind(node, *value, path);
        else
        {
            // A group of fields: the ones given replace their defaults, the others keep them.
            // A record's own fields may also be given under an old name of the field.
            const auto matches = [&](const TypeTreeNode& child, const ContentField& field)
            {
                // The current name is tried first. Old names are looked up only while the path is
                // empty, that is for the record's own fields; in nested groups and list items the
                // name must match exactly.
                if (child.m_Name == field.name.c_str())
                    return true;
                if (!path.empty())
                    return false;
                const FieldOldNames* oldNames =
                    FindFieldRenames(m_Record.className.c_str(), child.m_Name.c_str());
                if (oldNames != nullptr && oldNames->count(field.name.c_str()) != 0)
                    return true;
                // A script's own fields name theirs on the object's class.
                return m_Object != nullptr &&
                       IsObjectFieldRenamedFrom(*m_Object, child.m_Name.c_str(), field.name.c_str());
            };
            // First a pass that only reports unknown fields, then a pass over the tree. An unknown
            // field thus gives its own message and does not keep the others from being checked.
            for (const ContentField& field : value->fields)
            {
                bool known = false;
                for (const TypeTreeNode& child : node.m_Children)
                    known = known || matches(child, field);
                if (!known)
                    Error(field.line, path.empty() ? field.name : path + "." + field.name,
                          TypeDisplayName(node, m_Record.className) +
                              " has no such field (its fields: " + JoinFieldNames(node) + ")");
            }
            for (const TypeTreeNode& child : node.m_Children)
            {
                // The search does not stop at the first match. When two fields of the record match
                // one child, say under an old and a new name, the later one is used.
                const ContentValue* given = nullptr;
                for (const ContentField& field : value->fields)
                {
                    if (matches(child, field))
                        given = &field.value;
                }
                // The bytes follow the order of the type tree, whatever order the record has. The
                // call is made for missing fields too, since each child has to move the default
                // reader past its own bytes.
                EncodeNode(child, given, defaults, ChildPath(path, child), value->line);
            }
            AlignAfter(node, defaults);
            return;
        }
        // A whole value replaces the default one.
        if (defaults != nullptr)
            CopyNode(node, *defaults, nullptr);
        // CopyNode has taken the padding of the default bytes already, so only the output is
        // aligned here. The group branch above returns before this point because AlignAfter has
        // handled both sides.
        if (AlignsAfter(node))
            m_Out.Align();
    }

    // Writes the count and then the items, the layout that CopyNode reads. Padding after the array
    // is left to EncodeNode, which called this for the same node.
    void EncodeItems(const TypeTreeNode& arrayNode, const ContentValue& value, const std::string& path)
    {
        const TypeTreeNode& element = arrayNode.m_Children.back();
        if (value.kind == ContentValue::kFile)
        {
            EncodeFileBytes(element, value, path);
            return;
        }
        if (value.kind != ContentValue::kList)
        {
            WrongKind(arrayNode, value, path);
            return;
        }
        if (value.items.size() > size_t(INT32_MAX))
        {
            Error(value.line, path, "the list is too long");
            return;
        }
        m_Out.Int32(int32_t(value.items.size()));
        // Items get null defaults, because the default list may have another length and its items
        // do not correspond to these. Each item must therefore give all its fields.
        for (size_t i = 0; i < value.items.size(); ++i)
            EncodeNode(element, &value.items[i], nullptr, path + "[" + std::to_string(i) + "]",
                       value.items[i].line);
    }

    // A list of bytes filled from a file of the build's file folder.
    void EncodeFileBytes(const TypeTreeNode& element, const ContentValue& value, const std::string& path)
    {
        // The element has to be a leaf of one byte both in the table and in the tree, which leaves
        // char, SInt8 and UInt8. Bool is ruled out although it has one byte, as a file may hold
        // bytes other than 0 and 1.
        const BasicType* basic = element.m_Children.empty() ? FindBasicType(element.m_Type) : nullptr;
        if (basic == nullptr || basic->size != 1 || element.m_ByteSize != 1 || basic->kind == kBasicBool)
        {
            Error(value.line, path, "only a list of bytes can be read from a file");
            return;
        }
        std::vector<uint8_t> bytes;
        std::string error;
        if (!ReadContentFile(m_Lookup.fileFolder, value.text, bytes, error))
        {
            Error(value.line, path, error);
            return;
        }
        m_Out.Int32(int32_t(bytes.size()));
        m_Out.Bytes(bytes.data(), bytes.size());
    }

    // Writes the length and the characters without a closing zero. The text "abcde" takes 4 + 5 =
    // 9 bytes, and with the align flag set it is padded to 12 when it starts on a multiple of
    // four.
    void EncodeString(const TypeTreeNode& node, const ContentValue& value, const std::string& path)
    {
        if (value.kind != ContentValue::kString)
        {
            WrongKind(node, value, path);
            return;
        }
        if (value.text.size() > size_t(INT32_MAX))
        {
            Error(value.line, path, "the string is too long");
            return;
        }
        m_Out.Int32(int32_t(value.text.size()));
        m_Out.Bytes(value.text.data(), value.text.size());
        // The array child is not walked through EncodeNode, so its align flag has to be honoured
        // here. If the string node has the flag as well, the second alignment adds nothing.
        if (AlignsAfter(node.m_Children.front()))
            m_Out.Align();
    }

    // Called only for nodes whose type is in the basic table, so the lookup can not return null.
    // The value is parsed here from its text, since only the node tells which type and range
    // apply.
    void EncodeBasic(const TypeTreeNode& node, const ContentValue& value, const std::string& path)
    {
        const BasicType& type = *FindBasicType(node.m_Type);
        // A tree may give a known type name another size. Writing the table's size would then
        // shift every byte after it, so the value is refused instead.
        if (node.m_ByteSize != type.size)
        {
            Error(value.line, path,
                  FormatString("the type %s of %d bytes is not supported", type.name, int(node.m_ByteSize)));
            return;
        }
        // A bool takes only true or false; the numbers 0 and 1 are of another kind and are
        // reported.
        if (type.kind == kBasicBool)
        {
            if (value.kind != ContentValue::kBool)
            {
                WrongKind(node, value, path);
                return;
            }
            const uint8_t byte = value.boolean ? 1 : 0;
            m_Out.Bytes(&byte, 1);
            return;
        }
        if (value.kind != ContentValue::kNumber)
        {
            WrongKind(node, value, path);
            return;
        }
        if (type.kind == kBasicFloat)
        {
            char* end = nullptr;
            const double number = std::strtod(value.text.c_str(), &end);
            // strtod stops at the first character it can not use, so "1.5x" leaves `end` on the x
            // and is refused instead of being read as 1.5.
            if (value.text.empty() || end == value.text.c_str() || *end != 0)
            {
                Error(value.line, path, "'" + value.text + "' is not a number");
                return;
            }
            if (type.size == 4)
            {
                // The range is tested after narrowing: 1e39 is finite as a double but not as a
                // float, so it is accepted for a double field and refused for a float one.
                const float single = float(number);
                if (!std::isfinite(single))
                {
                    Error(value.line, path, value.text + " is out of range for float");
                    return;
                }
                m_Out.Bytes(&single, 4);
            }
            else
            {
                // strtod gives infinity for a text such as 1e400, so this catches numbers too
                // large for a double.
                if (!std::isfinite(number))
                {
                    Error(value.line, path, value.text + " is out of range for double");
                    return;
                }
                m_Out.Bytes(&number, 8);
            }
            return;
        }

        bool negative = false;
        uint64_t magnitude = 0;
        if (!ParseWholeNumber(value.text, negative, magnitude))
        {
            Error(value.line, path, "expected " + Expected(node) + ", found " + value.text);
            return;
        }
        const int bits = type.size * 8;
        uint64_t largest;
        uint64_t largestNegative; // magnitude
        if (type.kind == kBasicUnsigned)
        {
            // Shifting a 64-bit value by 64 bits is undefined in C++, so the largest UInt64 is
            // given directly. For UInt8 the shift gives 256 - 1 = 255. A negative limit of 0 still
            // lets "-0" pass, while "-1" is refused.
            largest = bits == 64 ? UINT64_MAX : (uint64_t(1) << bits) - 1;
            largestNegative = 0;
        }
        else if (type.kind == kBasicChar)
        {
            // Either reading of a byte.
            largest = 255;
            // With these limits -1 and 255 are both accepted and give the same byte, 0xFF.
            largestNegative = 128;
        }
        else
        {
            // For SInt8 this gives 127 upwards and 128 downwards. The negative limit is one
            // larger, as two's complement has one more negative value.
            largest = (uint64_t(1) << (bits - 1)) - 1;
            largestNegative = uint64_t(1) << (bits - 1);
        }
        if ((negative && magnitude > largestNegative) || (!negative && magnitude > largest))
        {
            std::string range;
            if (type.kind == kBasicUnsigned)
                range = "0 to " + std::to_string(largest);
            else
                range = "-" + std::to_string(largestNegative) + " to " + std::to_string(largest);
            Error(value.line, path, value.text + " is out of range for " + type.name + " (" + range + ")");
            return;
        }
        // Makes the two's complement of a negative number without signed overflow. For -2 it is
        // 0xFFFFFFFFFFFFFFFE, and an SInt16 field takes its first two bytes, FE FF in memory. The
        // range check above guarantees that the bytes left out carry no information.
        const uint64_t bitsValue = negative ? ~magnitude + 1 : magnitude;
        m_Out.Bytes(&bitsValue, size_t(type.size));
    }

    // Applies the same test to one half of a reference as ReadReferenceValue does, but reports a
    // bad part. The checks of links can skip such values silently because this message is made
    // during encoding.
    bool TakeReferencePart(const ContentValue& value, int64_t& out, const std::string& path)
    {
        bool negative = false;
        uint64_t magnitude = 0;
        if (value.kind != ContentValue::kNumber || !ParseWholeNumber(value.text, negative, magnitude) ||
            magnitude > uint64_t(INT32_MAX))
        {
            Error(value.line, path, "expected a whole number (int)");
            return false;
        }
        out = negative ? -int64_t(magnitude) : int64_t(magnitude);
        return true;
    }

    // Writes eight bytes on success, the file id and then the local id. The checks go from cheap
    // to costly: the form of the value, the ranges of both ids, whether the record exists, and its
    // class. Each failure returns before anything is written.
    void EncodeReference(const TypeTreeNode& node, const ContentValue& value, const std::string& path)
    {
        ReferenceValue reference;
        if (value.kind == ContentValue::kNull)
        {
            m_Out.Int32(0);
            m_Out.Int32(0);
            return;
        }
        if (value.kind == ContentValue::kReference)
        {
            reference.fileID = value.fileID;
            reference.localID = value.localID;
        }
        else if (value.kind == ContentValue::kFields)
        {
            // The reference's own two fields, in file form.
            for (const ContentField& field : value.fields)
            {
                const std::string fieldPath = path + "." + field.name;
                if (field.name == "m_FileID")
                {
                    if (!TakeReferencePart(field.value, reference.fileID, fieldPath))
                        return;
                }
                else if (field.name == "m_PathID")
                {
                    if (!TakeReferencePart(field.value, reference.localID, fieldPath))
                        return;
                }
                else
                {
                    Error(field.line, fieldPath,
                          std::string(node.m_Type.c_str()) +
                              " has no such field (its fields: m_FileID, m_PathID)");
                    return;
                }
            }
            // In the form with two fields, a local id of 0 means null whatever the file id says. A
            // reference written with @ does not pass through here, so a local id of 0 is refused
            // below.
            if (reference.localID == 0)
            {
                m_Out.Int32(0);
                m_Out.Int32(0);
                return;
            }
        }
        else
        {
            WrongKind(node, value, path);
            return;
        }

        // The ids are 64-bit until here. This test makes the later conversions of the local id to
        // 32 bits exact.
        if (reference.localID <= 0 || reference.localID > INT32_MAX)
        {
            Error(value.line, path,
                  FormatString(
                      "local id %lld names no object; a reference names a local id from 1 up, or is null",
                      static_cast<long long>(reference.localID)));
            return;
        }
        // Also protects the index into the externals below: with two externals the file ids 0, 1
        // and 2 pass and 3 is refused.
        if (reference.fileID < 0 || reference.fileID > int64_t(m_Document.externals.size()))
        {
            Error(value.line, path,
                  FormatString("file id %lld names no file: 0 is this file and it names %d external files",
                               static_cast<long long>(reference.fileID), int(m_Document.externals.size())));
            return;
        }
        const ReferenceTarget target = LookUpRecord(m_Lookup, reference.fileID, reference.localID);
        const std::string where =
            reference.fileID == 0
                ? std::string("this file")
                : FormatString("\"%s\" (file %d)",
                               m_Document.externals[size_t(reference.fileID - 1)].pathName.c_str(),
                               int(reference.fileID));
        // A file outside the build can not be searched, so only a record missing from a file of
        // this build is an error.
        if (target.checkable && !target.found)
        {
            Error(value.line, path,
                  FormatString("%s has no record with local id %d", where.c_str(), int(reference.localID)));
            return;
        }
        const std::string className = ReferencedClassName(node);
        // Every class is an Object; other classes are checked against the derivation table.
        const int expectedClassID = className.empty() ? -1 : Object::FindClassIDByName(className.c_str());
        // A record of a derived class fits too: a field of type PPtr<Component> takes a record of
        // any class derived from Component. A target with an unknown class is passed over here
        // because MakeObject reports it.
        if (target.found && target.classID >= 0 && expectedClassID > kClassIDObject &&
            !Object::IsDerivedFromClassID(target.classID, expectedClassID))
        {
            Error(value.line, path,
                  FormatString("%s of %s is no %s", target.description.c_str(), where.c_str(),
                               className.c_str()));
            return;
        }
        EncodedReference encoded;
        // The offset is taken before the two ints are written, so it points at the file id. Null
        // references returned earlier and are not listed.
        encoded.offset = m_Out.Get().size();
        encoded.fileID = int32_t(reference.fileID);
        encoded.localID = int32_t(reference.localID);
        encoded.line = value.line;
        encoded.path = path;
        m_References.push_back(encoded);
        m_Out.Int32(int32_t(reference.fileID));
        m_Out.Int32(int32_t(reference.localID));
    }

    const ContentDocument& m_Document;
    const ContentRecord& m_Record;
    // The builder's own error list. Callers find out whether something failed either from the
    // result of Encode or by comparing the list's size before and after.
    std::vector<std::string>& m_Errors;
    const LookupContext& m_Lookup;
    const Object* m_Object;
    ByteWriter m_Out;
    std::vector<EncodedReference> m_References;
    bool m_Failed;
};

// The object's current values as the file writer would write them.
bool WriteDefaults(Object& object, DynamicArray<uint8_t>& bytes)
{
    // The callers have a ScopedPersistentReferenceResolver in place, so references come out as
    // file ids and local ids, as they would in a real file. The same routine serves two purposes:
    // it gives the default bytes before a fill and the written-back bytes for the reference check
    // after it.
    bytes.FreeAndReset();
    MemoryCacheWriter cacheWriter(bytes);
    BinaryWriteTransfer transfer;
    transfer.SetFlagsAndTargetPlatform(kNeedsInstanceIDRemapping, kSerializedFileTargetPlatform);
    transfer.SetUserData(nullptr);
    transfer.GetCachedWriter().Init(&cacheWriter);
    object.TransferEntry(transfer);
    // The position is taken before the writer is completed and then compared with the size of the
    // buffer, so a write that came up short is reported as a failure.
    const size_t written = transfer.GetCachedWriter().GetPosition();
    return transfer.GetCachedWriter().CompleteWriting() && bytes.Size() == written;
}

// Reads the object from the whole buffer; the number of bytes it took.
size_t ReadRecordBytes(Object& object, const DynamicArray<uint8_t>& bytes, bool& outOfBounds)
{
    // Uses the same remapping flag as WriteDefaults, so that both directions agree on the form of
    // references. The routine does not judge the result: the caller compares the returned count
    // with the size of the buffer and looks at `outOfBounds`.
    MemoryCacheReader cacheReader(bytes);
    BinaryReadTransfer transfer;
    transfer.SetFlags(kNeedsInstanceIDRemapping);
    transfer.SetUserData(nullptr);
    transfer.GetCachedReader().Init(&cacheReader, 0, bytes.Size());
    object.TransferEntry(transfer);
    const size_t end = transfer.GetCachedReader().EndReading();
    outOfBounds = transfer.GetCachedReader().IsOutOfBounds();
    return end;
}

std::string RecordPrefix(const ContentDocument& document, const ContentRecord& record)
{
    return document.displayPath + ":" + std::to_string(record.line) + ": record " + record.className + " " +
           std::to_string(record.localID) + ": ";
}

// What the engine prints while a record's object is read (a behaviour whose script is missing, say)
// names no file or line; it is taken here and given to the build's notes with the record's place.
class EngineNotesScope
{
public:
    // The callback is in force only during the life of the scope. The messages stay in a static
    // list afterwards, so TakeNotes can be called once the scope has ended.
    EngineNotesScope() { SetConsolePrintCallback(&Take); }
    ~EngineNotesScope() { SetConsolePrintCallback(nullptr); }
    EngineNotesScope(const EngineNotesScope&) = delete;
    EngineNotesScope& operator=(const EngineNotesScope&) = delete;

    // Each message once, without the engine's empty file and line.
    static std::vector<std::string> TakeNotes()
    {
        // Keeps the order in which the messages first came and drops repeats. Emptying the shared
        // list makes the next record start without notes of this one.
        std::vector<std::string> notes;
        for (const std::string& text : Notes())
            if (std::find(notes.begin(), notes.end(), text) == notes.end())
                notes.push_back(text);
        Notes().clear();
        return notes;
    }

private:
    static std::vector<std::string>& Notes()
    {
        // The print callback is a plain static function with no object behind it, so the list has
        // to be reachable without one.
        static std::vector<std::string> notes;
        return notes;
    }
    // Errors, asserts and warnings; log lines and plain text print as they did.
    static int Take(int level, const char* format, va_list args)
    {
        // Returning 1 lets the engine print the message itself, while the 0 at the end of this
        // method keeps it from being printed, since it has been taken.
        if (level > 2)
            return 1;
        // vsnprintf cuts a message at 1023 characters and still ends it with a zero.
        char buffer[1024];
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::string text = buffer;
        // A text such as "Bad value\n(Filename: Line: 0)\n" is cut at the bracket and then loses
        // its trailing spaces and newlines, leaving "Bad value". If nothing but spaces and
        // newlines is left, the text becomes empty and is not kept.
        const size_t place = text.find("(Filename:");
        if (place != std::string::npos)
            text.erase(place);
        const size_t end = text.find_last_not_of(" \n");
        text.erase(end == std::string::npos ? 0 : end + 1);
        if (!text.empty())
            Notes().push_back(text);
        return 0;
    }
};

} // namespace

ContentBuilder::ContentBuilder() : m_Built(false), m_Succeeded(false), m_FillingBehaviours(false) {}

// The builder owns the objects it made, so a pointer from FindObject is valid only while the
// builder lives. Files and records are gone through backwards, and records whose object could not
// be made hold null.
ContentBuilder::~ContentBuilder()
{
    for (auto file = m_Files.rbegin(); file != m_Files.rend(); ++file)
    {
        for (auto object = (*file)->objects.rbegin(); object != (*file)->objects.rend(); ++object)
        {
            if (*object != nullptr)
                DeleteObject(*object);
        }
    }
}

// Errors from parsing go to the builder's list and the file is added all the same, so Build can go
// on to check what was parsed.
void ContentBuilder::AddText(const std::string& fileName, const std::string& text,
                             const std::string& displayPath)
{
    std::unique_ptr<File> file(new File());
    file->name = fileName;
    ParseContentText(text, displayPath, file->document, m_Errors);
    // Asked before the new file is added, otherwise it would find itself. The second file is kept,
    // but FindFile returns the first one of a name, and the error makes Build fail anyway.
    if (FindFile(fileName) != nullptr)
        m_Errors.push_back(displayPath + ":1: the serialized file \"" + fileName +
                           "\" is built from two content files");
    m_Files.push_back(std::move(file));
}

// The serialized file is named after the content file: "content/level0.records" becomes "level0".
// A name without the extension stays whole, and so does a file called just ".records". The full
// path is kept for messages.
bool ContentBuilder::AddFile(const core::string& path)
{
    core::string text;
    if (!ReadStringFromFile(text, path))
    {
        m_Errors.push_back(std::string(path.c_str()) + ": the content file can not be read");
        return false;
    }
    std::string name(path.c_str());
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t extensionLength = std::strlen(kContentFileExtension);
    if (name.size() > extensionLength &&
        name.compare(name.size() - extensionLength, extensionLength, kContentFileExtension) == 0)
        name.erase(name.size() - extensionLength);
    // The text is handed on with its size, so a zero character in the file does not cut it short.
    AddText(name, std::string(text.c_str(), text.size()), std::string(path.c_str()));
    return true;
}

// Compares names exactly, including case. Null is an ordinary answer: callers use it to recognise
// externals outside the build.
ContentBuilder::File* ContentBuilder::FindFile(const std::string& fileName) const
{
    for (const std::unique_ptr<File>& file : m_Files)
    {
        if (file->name == fileName)
            return file.get();
    }
    return nullptr;
}

// Runs a fixed sequence over all the files: index, link externals, load scripts, make objects,
// fill those with a fixed layout, check links, fill behaviours, run processors. Each step goes
// through every file before the next begins, because references cross files in both directions. It
// runs once; later calls return the first result, and files added after it are not built.
bool ContentBuilder::Build()
{
    if (m_Built)
        return m_Succeeded;
    m_Built = true;
    // Indexing needs every file to have been added, since it looks up the externals by name and
    // the lookups of records work from the index.
    for (const std::unique_ptr<File>& file : m_Files)
        IndexRecords(*file);
    // A null is stored for an external outside the build, which keeps position n - 1 of the list
    // in step with file id n.
    for (const std::unique_ptr<File>& file : m_Files)
        for (const ContentExternal& external : file->document.externals)
            file->externalFiles.push_back(FindFile(external.pathName));
    const bool scriptsReady = StartScripting();
    for (const std::unique_ptr<File>& file : m_Files)
    {
        // All objects exist before the first one is filled, so a reference can be turned into an
        // instance id no matter which record comes first. The MonoManager records may have been
        // made by StartScripting already, hence the test.
        for (size_t i = 0; i < file->document.records.size(); ++i)
        {
            if (!file->made[i])
                MakeObject(*file, i);
        }
    }
    // Objects whose layout depends on the object itself (script behaviours, whose fields come
    // from the script their native part names) are filled once every other object is, so that
    // the script they reference is already filled.
    for (const std::unique_ptr<File>& file : m_Files)
    {
        for (size_t i = 0; i < file->document.records.size(); ++i)
        {
            // In this pass `filled` is set only for a manager whose fill failed in StartScripting;
            // skipping it avoids giving its errors twice.
            if (file->objects[i] != nullptr && !file->filled[i] && !file->objects[i]->HasPerObjectLayout())
                FillObject(*file, i);
        }
        if (file->name == "mainData")
            CheckGlobalManagers(*file);
        CheckObjectLinks(*file);
        // These checks read the records, not the objects, and complain about links that are well
        // formed but would not work in the player.
        for (size_t i = 0; i < file->document.records.size(); ++i)
        {
            const ContentRecord& record = file->document.records[i];
            if (record.className == "NetworkManager")
                CheckNetworkPrefabs(*file, record);
            if (file->classIDs[i] >= 0 && Object::IsDerivedFromClassID(file->classIDs[i], kClassIDGameObject))
                CheckComponentClassIDs(*file, record);
        }
    }
    CheckTransformHierarchies();
    // A script field holds a behaviour's script instance, which each read of the behaviour makes
    // anew: a behaviour that a script field refers to is filled first, when the reference is read
    // (as the player loads it on demand), and never again.
    m_FillingBehaviours = scriptsReady;
    for (const std::unique_ptr<File>& file : m_Files)
    {
        // When the scripting did not start, an error about it is in the list already. The
        // behaviours are then left alone, instead of each one failing for the same reason.
        for (size_t i = 0; i < file->document.records.size() && scriptsReady; ++i)
            FillBehaviour(*file, i);
    }
    m_FillingBehaviours = false;
    // Processing reads other objects (a sprite its texture's pixels), so it waits for every fill.
    if (m_Errors.empty())
        for (const std::unique_ptr<File>& file : m_Files)
            RunProcessors(*file);
    m_Succeeded = m_Errors.empty();
    return m_Succeeded;
}

// Lets each registered processor work on the filled objects of its class, in the order of
// registration. A processor changes the object in place, so what it makes is part of what the file
// writer sees later.
void ContentBuilder::RunProcessors(File& file)
{
    const ContentDocument& document = file.document;
    for (const ContentProcessor& registered : m_Processors)
    {
        for (size_t i = 0; i < document.records.size(); ++i)
        {
            const ContentRecord& record = document.records[i];
            // Compares the class name as written in the record, so records of a derived class are
            // not processed.
            if (file.objects[i] == nullptr || record.className != registered.className)
                continue;
            bool given = false;
            // A field that the processor makes must not be in the record, as the processing would
            // overwrite what the content says. All such fields are reported, and the processor is
            // then not run for this record.
            for (const std::string& path : registered.madeFields)
            {
                const ContentField* field = FindFieldPath(record.fields, path);
                if (field == nullptr)
                    continue;
                m_Errors.push_back(document.displayPath + ":" + std::to_string(field->line) + ": record " +
                                   record.className + " " + std::to_string(record.localID) + ": field " +
                                   path + ": the build makes this from the rest of the record; leave it out");
                given = true;
            }
            std::string error;
            if (!given && !registered.process(*file.objects[i], error))
                m_Errors.push_back(RecordPrefix(document, record) + error);
        }
    }
}

// Checks the externals and sets up the lists that run parallel to the records: for each list,
// entry i belongs to record i. MakeObject, the fills and the lookups rely on these sizes, so
// nothing may add records after this.
void ContentBuilder::IndexRecords(File& file)
{
    const ContentDocument& document = file.document;
    for (const ContentExternal& external : document.externals)
    {
        if (!IsSafeRelativeSerializedFileName(external.pathName.c_str()))
            m_Errors.push_back(document.displayPath + ":" + std::to_string(external.line) +
                               ": the external file \"" + external.pathName +
                               "\" is no relative name inside the Data folder; the player would not open it");
        else if (CompareStringNoCase(external.pathName.c_str(), kBuiltinResourcesPath) != 0 &&
                 FindFile(external.pathName) == nullptr)
            m_Errors.push_back(
                document.displayPath + ":" + std::to_string(external.line) + ": the external file \"" +
                external.pathName + "\" is neither a file of this build nor the built-in resources (\"" +
                kBuiltinResourcesPath + "\"); the player would draw the scene without its objects");
    }
    // Nothing is made yet: a null object and a class id of -1 stand for "not there" in all later
    // steps.
    file.objects.assign(document.records.size(), nullptr);
    file.classIDs.assign(document.records.size(), -1);
    file.made.assign(document.records.size(), false);
    file.filled.assign(document.records.size(), false);
    for (size_t i = 0; i < document.records.size(); ++i)
    {
        file.recordByLocalID.emplace(document.records[i].localID, i);
        // An unregistered class name is not reported here but by MakeObject, which has to look at
        // the class anyway.
        file.classIDs[i] = Object::FindClassIDByName(document.records[i].className.c_str());
    }
}

// Makes the object of one record with default values; its fields come later. On failure the object
// stays null and a message is added, and the later steps skip null objects without a word.
void ContentBuilder::MakeObject(File& file, size_t recordIndex)
{
    const ContentDocument& document = file.document;
    const ContentRecord& record = document.records[recordIndex];
    // Set before anything can fail, so a record that could not be made is not tried again and
    // reported twice.
    file.made[recordIndex] = true;
    const int classID = file.classIDs[recordIndex];
    const ClassRegistryEntry* info = classID >= 0 ? Object::FindClassInfo(classID) : nullptr;
    if (info == nullptr)
    {
        // An id without a class entry is treated like an unknown name from here on. The derivation
        // checks that ask for a non-negative id then leave this record out.
        file.classIDs[recordIndex] = -1;
        m_Errors.push_back(RecordPrefix(document, record) + "no class is registered under the name " +
                           record.className);
        return;
    }
    if (info->isAbstract || info->factory == nullptr)
    {
        m_Errors.push_back(RecordPrefix(document, record) + "the class " + record.className +
                           (info->isAbstract ? " is abstract" : " has no code in this build yet") +
                           ", so no object of it can be made");
        return;
    }
    Object* object = Object::CreateByClassID(classID);
    if (object == nullptr)
    {
        m_Errors.push_back(RecordPrefix(document, record) + "no object of the class " + record.className +
                           " could be made");
        return;
    }
    // The values the object has after this are the defaults: WriteDefaults takes them as the
    // values of the fields that a record leaves out.
    object->Reset();
    file.objects[recordIndex] = object;
    // The way back from object to record, used when a reference to this object is written from its
    // own file.
    file.localIDByInstanceID[object->GetInstanceID()] = record.localID;
}

// Finds out whether the content needs scripts at all, chooses the manager record, makes and fills
// it, and has the starter load the assemblies. It returns true also when there is no starter or
// nothing to load, and false only after an error has been added. It must run after IndexRecords
// and before the other objects are made.
bool ContentBuilder::StartScripting()
{
    if (!m_ScriptingStarter)
        return true;
    // Whether a class lays its objects out by their script is asked of one object of it, made and
    // deleted before the assemblies load (which expects no script objects yet).
    std::map<int, bool> perObjectLayout;
    const File* scriptedFile = nullptr;
    size_t scriptedIndex = 0;
    File* managerFile = nullptr;
    size_t managerIndex = 0;
    for (const std::unique_ptr<File>& file : m_Files)
    {
        for (size_t i = 0; i < file->classIDs.size(); ++i)
        {
            const int classID = file->classIDs[i];
            const ClassRegistryEntry* info = classID >= 0 ? Object::FindClassInfo(classID) : nullptr;
            // Records whose class can not be made are left out here; MakeObject reports them
            // later.
            if (info == nullptr || info->isAbstract || info->factory == nullptr)
                continue;
            // The first MonoManager record, mainData's when there are several files. A manager
            // takes its manager slot when made, so none is made just to be asked.
            if (Object::IsDerivedFromClassID(classID, kClassIDMonoManager))
            {
                // If the files "sharedassets0.assets" and "mainData" both hold a MonoManager, the
                // one in mainData is taken, whichever file was added first. Between two other
                // files the earlier one stays.
                if (managerFile == nullptr || (file->name == "mainData" && managerFile->name != "mainData"))
                {
                    managerFile = file.get();
                    managerIndex = i;
                }
                continue;
            }
            // One probe per class is enough, so the answer is kept by class id. An object that
            // could not be made counts as having a fixed layout.
            if (perObjectLayout.count(classID) == 0)
            {
                Object* probe = Object::CreateByClassID(classID);
                perObjectLayout[classID] = probe != nullptr && probe->HasPerObjectLayout();
                if (probe != nullptr)
                    DeleteObject(probe);
            }
            if (scriptedFile == nullptr && perObjectLayout[classID])
            {
                // Only the first such record is remembered; it serves as the example in the
                // message about a missing MonoManager.
                scriptedFile = file.get();
                scriptedIndex = i;
            }
        }
    }
    // Content without script behaviours builds without the scripting runtime.
    if (scriptedFile == nullptr)
        return true;
    const ContentRecord& scripted = scriptedFile->document.records[scriptedIndex];
    if (managerFile == nullptr)
    {
        m_Errors.push_back(RecordPrefix(scriptedFile->document, scripted) +
                           "the content has script behaviours but no MonoManager record that names the "
                           "script assemblies");
        return false;
    }
    // Every MonoManager record is made before the assemblies load: a new manager object takes the
    // manager slot and drops the class tables of the loaded one. The starter puts its own there.
    for (const std::unique_ptr<File>& file : m_Files)
    {
        for (size_t i = 0; i < file->classIDs.size(); ++i)
        {
            if (Object::IsDerivedFromClassID(file->classIDs[i], kClassIDMonoManager))
                MakeObject(*file, i);
        }
    }
    // MakeObject has given the reason already, so only the result is passed on.
    if (managerFile->objects[managerIndex] == nullptr)
        return false;
    // Its script references read as null here, before the scripts are made: the fill pass reads
    // the record again once they are.
    const size_t errors = m_Errors.size();
    // The starter is handed a manager that knows its record's values. FillObject returns nothing,
    // so a larger error list is the sign that it failed.
    FillObject(*managerFile, managerIndex);
    if (m_Errors.size() != errors)
    {
        // Keeps the later fill pass from reading the record again and repeating the same errors.
        // After a good fill the mark stays false, since that second read is wanted.
        managerFile->filled[managerIndex] = true;
        return false;
    }
    std::string error;
    if (!m_ScriptingStarter(*managerFile->objects[managerIndex], error))
    {
        m_Errors.push_back(RecordPrefix(managerFile->document, managerFile->document.records[managerIndex]) +
                           "the script assemblies could not be loaded, so no script behaviour can be "
                           "built: " +
                           error);
        return false;
    }
    return true;
}

namespace
{
bool IsBuiltinResourcesFile(const std::string& path)
{
    // Looks only at the end of the path, so the folder in front of the name makes no difference.
    const std::string name = "velto default resources.records";
    return path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
}
} // namespace

// Called both by the pass over all records in Build and by the resolver when a reference is read;
// whichever comes first does the work. Records without an object and those with a fixed layout are
// passed over.
void ContentBuilder::FillBehaviour(File& file, size_t recordIndex)
{
    if (file.objects[recordIndex] == nullptr || file.filled[recordIndex] ||
        !file.objects[recordIndex]->HasPerObjectLayout())
        return;
    // Has to come before the fill. When A refers to B and B to A, filling A starts B, and B's
    // reference finds A marked and simply takes its id.
    file.filled[recordIndex] = true;
    FillObject(file, recordIndex);
}

// The record's object must exist; the callers have tested for null.
void ContentBuilder::FillObject(File& file, size_t recordIndex)
{
    {
        // The inner block ends the scope, and with it the catching of messages, before the notes
        // are collected.
        EngineNotesScope notes;
        FillObjectAndItsLayout(file, recordIndex);
    }
    const std::vector<std::string> notes = EngineNotesScope::TakeNotes();
    // A script behaviour is the builder's to speak for: its fields against its script's layout, its
    // script's class against the assemblies (the engine would only say the script is missing, also
    // when the build merely has no scripting runtime).
    if (file.objects[recordIndex]->HasPerObjectLayout())
        return;
    // The notes become warnings, so a complaint of the engine alone does not make the build fail.
    for (const std::string& note : notes)
        m_Warnings.push_back(RecordPrefix(file.document, file.document.records[recordIndex]) +
                             "the engine reading it says: " + note);
}

// Fills an object with a fixed layout in one go and one with a layout of its own in two. Take a
// behaviour with m_GameObject, m_Script and speed: the first layout knows only the first two, and
// reading them binds the script. The new layout then has speed as well, and the whole record is
// encoded against it.
void ContentBuilder::FillObjectAndItsLayout(File& file, size_t recordIndex)
{
    Object& object = *file.objects[recordIndex];
    if (object.HasPerObjectLayout())
    {
        // First the fields its present layout knows (the native part), which binds what the
        // rest of its layout depends on; then the whole record against the new layout.
        TypeTree tree;
        GenerateTypeTree(object, tree, 0);
        // A copy of the record keeps its class name, local id and line, so messages of the first
        // fill point to the real place in the content file.
        ContentRecord known = file.document.records[recordIndex];
        known.fields.clear();
        for (const ContentField& field : file.document.records[recordIndex].fields)
        {
            for (const TypeTreeNode& child : tree.m_Children)
            {
                // Only current names are picked for the first fill. A field given under an old
                // name waits for the second one, where the encoder knows about old names.
                if (child.m_Name == field.name.c_str())
                {
                    known.fields.push_back(field);
                    break;
                }
            }
        }
        const size_t errors = m_Errors.size();
        FillObjectFromRecord(file, known, object);
        // The second fill would go through the same fields and report the same problems once more.
        if (m_Errors.size() != errors)
            return;
        // Fields the native part's layout does not know, when the bound script adds none: one
        // message for the lot rather than one "no such field" each.
        const ContentRecord& record = file.document.records[recordIndex];
        TypeTree bound;
        GenerateTypeTree(object, bound, 0);
        // A record with fields left over needs a layout that has grown since the first fill; an
        // equal number of children means that the script added none. With no starter set, this is
        // accepted for the built-in resources file and only a warning is given.
        if (known.fields.size() != record.fields.size() &&
            bound.m_Children.size() == tree.m_Children.size() && !m_ScriptingStarter &&
            IsBuiltinResourcesFile(file.document.displayPath))
        {
            // The built-in resources go into every bundle, also those built without a scripting
            // runtime, which cannot lay the built-in skin's script fields out: the record keeps its
            // native part there.
            m_Warnings.push_back(RecordPrefix(file.document, record) +
                                 "written without its script fields: this build has no scripting runtime");
            return;
        }
        if (known.fields.size() != record.fields.size() && bound.m_Children.size() == tree.m_Children.size())
        {
            std::string names;
            for (const ContentField& field : record.fields)
            {
                // `tree` is the layout from before the first fill, so this lists exactly the
                // fields that the first fill had to leave out, by their current names.
                if (FindTypeTreeChild(tree, field.name.c_str()) == nullptr)
                    names += (names.empty() ? "" : ", ") + field.name;
            }
            m_Errors.push_back(RecordPrefix(file.document, record) + "the fields " + names +
                               " are not in its layout: what its native part names (its script) adds no "
                               "fields; the script's class may be missing from the loaded assemblies");
            return;
        }
    }
    // For a behaviour the defaults are taken afresh here: they include what the first fill read
    // and the values that the script's fields start with.
    FillObjectFromRecord(file, file.document.records[recordIndex], object);
}

// One complete fill: write the object's present state as defaults, encode the record over it, read
// the result into the object, and check that the object took all of it. Every failure adds a
// message and returns.
void ContentBuilder::FillObjectFromRecord(File& file, const ContentRecord& record, Object& object)
{
    // Outside the behaviour pass this stays empty, and reading a reference only yields an id.
    // During the pass it makes the behaviours that the record refers to ready before they are
    // needed.
    RecordReferenceResolver::FillOnDemand fillOnDemand;
    if (m_FillingBehaviours)
        fillOnDemand = [this](File& target, size_t index) { FillBehaviour(target, index); };
    RecordReferenceResolver resolver(file, fillOnDemand);
    // The resolver is in force until the end of this method. Writing the defaults, reading the
    // record and writing back for the check all translate references through it.
    ScopedPersistentReferenceResolver scope(resolver);

    TypeTree tree;
    // The tree and the default bytes must come from the same state of the object, because the
    // encoder walks both side by side.
    GenerateTypeTree(object, tree, 0);
    DynamicArray<uint8_t> defaults(kMemSerialization);
    if (!WriteDefaults(object, defaults))
    {
        m_Errors.push_back(RecordPrefix(file.document, record) + "the defaults of " + record.className +
                           " could not be written");
        return;
    }

    LookupContext lookup;
    lookup.file = &file;
    lookup.fileFolder = m_FileFolder;
    for (const ContentExternal& external : file.document.externals)
        lookup.externals.push_back(FindFile(external.pathName));
    RecordEncoder encoder(file.document, record, m_Errors, lookup, &object);
    DefaultReader defaultReader(defaults.Data(), defaults.Size());
    if (!encoder.Encode(tree, defaultReader))
        return;

    const std::vector<uint8_t>& encoded = encoder.GetBytes();
    DynamicArray<uint8_t> bytes(kMemSerialization);
    if (!bytes.ResizeFill(uint32_t(encoded.size()), 0))
    {
        m_Errors.push_back(RecordPrefix(file.document, record) + "out of memory");
        return;
    }
    if (!encoded.empty())
        std::memcpy(bytes.Data(), encoded.data(), encoded.size());
    bool outOfBounds = false;
    // The bytes replace the object's whole state, which is why the encoder had to supply a value
    // for each field, given or default.
    const size_t read = ReadRecordBytes(object, bytes, outOfBounds);
    // What the loading thread runs after each object it reads: a script resolves its class here,
    // which the layout of the behaviours that use it needs.
    object.OnLoadedOnLoaderThread();
    // Reading past the end and stopping short both mean that the tree and the transfer routine
    // disagree. For 40 bytes laid out and 36 read, the message names both numbers.
    if (outOfBounds || read != bytes.Size())
    {
        m_Errors.push_back(
            RecordPrefix(file.document, record) +
            FormatString("%s read %d of the %d bytes its type tree lays out; its transfer routine "
                         "reads another layout than it describes",
                         record.className.c_str(), int(read), int(bytes.Size())));
        return;
    }

    const std::vector<RecordEncoder::EncodedReference>& references = encoder.GetReferences();
    // Every reference a behaviour's record gives must come back when it is written: a script
    // field holds an object, not an id, and one it could not hold would be written as null.
    // (Native fields keep ids; some, like maps, reorder their entries.)
    if (references.empty() || !object.HasPerObjectLayout())
        return;
    // Writes the object back and compares it with what it was given. The sizes must be equal
    // first, since the offsets noted by the encoder fit only the same layout.
    DynamicArray<uint8_t> kept(kMemSerialization);
    if (!WriteDefaults(object, kept) || kept.Size() != bytes.Size())
        return; // the layout moved (a script bound by this fill): the final fill checks
    for (const RecordEncoder::EncodedReference& reference : references)
    {
        int32_t fileID = 0;
        int32_t localID = 0;
        // For the reference @1:7 at offset 24, bytes 24 to 27 must read 1 and bytes 28 to 31 must
        // read 7. If both read 0 the field did not keep the object, and the message says that null
        // would be written.
        std::memcpy(&fileID, kept.Data() + reference.offset, 4);
        std::memcpy(&localID, kept.Data() + reference.offset + 4, 4);
        if (fileID == reference.fileID && localID == reference.localID)
            continue;
        // Tells the two causes apart: an external file outside the build has no objects here at
        // all, while in other cases the object exists but the field did not take it.
        const File* external = reference.fileID > 0 && size_t(reference.fileID) <= file.externalFiles.size()
                                   ? file.externalFiles[size_t(reference.fileID - 1)]
                                   : nullptr;
        std::string why = "its object can not be held there";
        if (reference.fileID > 0 && external == nullptr)
            why = "\"" + file.document.externals[size_t(reference.fileID - 1)].pathName +
                  "\" is not part of this build, so no object of it exists to be held";
        m_Errors.push_back(
            file.document.displayPath + ":" + std::to_string(reference.line) + ": record " +
            record.className + " " + std::to_string(record.localID) + ": field " + reference.path +
            FormatString(": the reference @%d:%d would be written as %s: ", int(reference.fileID),
                         int(reference.localID), localID == 0 ? "null" : "another object") +
            why);
    }
}

// Looks at the record's map from assets to prefabs and adds warnings only; a map that is missing
// or of another kind is passed over.
void ContentBuilder::CheckNetworkPrefabs(const File& file, const ContentRecord& record)
{
    const ContentField* map = FindFieldPath(record.fields, "m_AssetToPrefab");
    if (map == nullptr || map->value.kind != ContentValue::kList)
        return;
    for (size_t i = 0; i < map->value.items.size(); ++i)
    {
        const ContentValue& entry = map->value.items[i];
        const ContentField* prefab =
            entry.kind == ContentValue::kFields ? FindFieldPath(entry.fields, "second") : nullptr;
        const std::string prefix = file.document.displayPath + ":" + std::to_string(entry.line) +
                                   ": record " + record.className + " " + std::to_string(record.localID) +
                                   ": field m_AssetToPrefab entry " + std::to_string(i) + ": ";
        ReferenceValue reference;
        // A missing field, a value that is no reference and a null reference all lead to the same
        // warning, as none of them names a prefab.
        if (prefab == nullptr || !ReadReferenceValue(prefab->value, reference) || reference.localID == 0)
        {
            m_Warnings.push_back(prefix + "names no prefab; Network.Instantiate can not use it");
            continue;
        }
        // Finds the name of the file that holds the prefab. A file id out of range gives an empty
        // name, which is no scene file name; the encoder reports such ids.
        const int64_t fileID = reference.fileID;
        const std::string target = fileID == 0 ? file.name
                                   : fileID > 0 && size_t(fileID) <= file.document.externals.size()
                                       ? file.document.externals[size_t(fileID - 1)].pathName
                                       : std::string();
        if (IsSceneFileName(target))
            m_Warnings.push_back(
                prefix + "the prefab is an object of the scene file \"" + target +
                "\"; a network prefab must be an object of an assets file, or Network.Instantiate "
                "will not find it");
    }
}

// Each entry of m_Component gives a class id in `first` and the component in `second`. This checks
// that the two agree, which the encoder can not do because it looks at one field at a time.
void ContentBuilder::CheckComponentClassIDs(const File& file, const ContentRecord& record)
{
    const ContentField* list = FindFieldPath(record.fields, "m_Component");
    if (list == nullptr || list->value.kind != ContentValue::kList)
        return;
    // The file folder is left empty, as looking up records reads no file.
    LookupContext lookup;
    lookup.file = &file;
    lookup.externals.assign(file.externalFiles.begin(), file.externalFiles.end());
    for (size_t i = 0; i < list->value.items.size(); ++i)
    {
        const ContentValue& entry = list->value.items[i];
        const ContentField* first =
            entry.kind == ContentValue::kFields ? FindFieldPath(entry.fields, "first") : nullptr;
        const ContentField* second =
            entry.kind == ContentValue::kFields ? FindFieldPath(entry.fields, "second") : nullptr;
        bool negative = false;
        uint64_t magnitude = 0;
        ReferenceValue component;
        // Values of the wrong kind are the encoder's to report; a component outside the build is
        // taken on trust.
        if (first == nullptr || second == nullptr || first->value.kind != ContentValue::kNumber ||
            !ReadReferenceValue(second->value, component) || component.localID == 0 ||
            !ParseWholeNumber(first->value.text, negative, magnitude) || magnitude > uint64_t(INT32_MAX))
            continue;
        const ReferenceTarget target = LookUpRecord(lookup, component.fileID, component.localID);
        // The magnitude was limited to INT32_MAX above, so both signs fit an int.
        const int classID = negative ? -int(magnitude) : int(magnitude);
        // An object that was not made covers several cases at once: a file outside the build, a
        // missing record and a class that failed. The ids must be equal; the id of a base class is
        // not accepted.
        if (!target.made || classID == target.classID)
            continue;
        const std::string stated =
            Object::FindClassInfo(classID) != nullptr
                ? FormatString("%d is the class id of %s", classID, Object::GetClassNameByID(classID))
                : FormatString("no class has the id %d", classID);
        m_Errors.push_back(file.document.displayPath + ":" + std::to_string(first->line) + ": record " +
                           record.className + " " + std::to_string(record.localID) + ": field m_Component[" +
                           std::to_string(i) + "].first: " + stated + "; its component, " +
                           target.description + FormatString(", has the class id %d", target.classID));
    }
}

// Checks that game objects and components name each other, in two passes over one file. The first
// goes through the game objects and notes who lists which component; the second goes through the
// components and compares their m_GameObject with those notes. It therefore finds links that hold
// in one direction only.
void ContentBuilder::CheckObjectLinks(const File& file)
{
    const std::vector<ContentRecord>& records = file.document.records;
    // Records whose object could not be made are reported already.
    const auto isA = [&](size_t i, int classID)
    {
        // Asks for a made object as well as a class, so a record that failed earlier is neither a
        // game object nor a component here.
        return file.objects[i] != nullptr && file.classIDs[i] >= 0 &&
               Object::IsDerivedFromClassID(file.classIDs[i], classID);
    };
    const auto where = [&](int line, const ContentRecord& record)
    {
        return file.document.displayPath + ":" + std::to_string(line) + ": record " + record.className + " " +
               std::to_string(record.localID) + ": ";
    };
    // The game objects of this file that list each component record, by its local id.
    std::unordered_map<int64_t, std::vector<int32_t>> listedBy;
    // Game objects without a list, reported once: their components are not reported again.
    std::set<int64_t> unlisting;
    for (size_t i = 0; i < records.size(); ++i)
    {
        if (!isA(i, kClassIDGameObject))
            continue;
        const ContentField* list = FindFieldPath(records[i].fields, "m_Component");
        if (list == nullptr || list->value.kind != ContentValue::kList)
        {
            // A value of another kind is the encoder's to report.
            if (list == nullptr)
                m_Errors.push_back(where(records[i].line, records[i]) +
                                   "no field m_Component: a game object lists its components, its Transform "
                                   "first");
            // Both kinds of bad list are noted, so the second pass does not add a complaint for
            // every component that names this game object.
            unlisting.insert(records[i].localID);
            continue;
        }
        // Components in other files, and entries reported already, are taken on trust. The player
        // takes the first entry for the Transform and keeps one Transform.
        bool transform = false;
        // Becomes true when an entry can not be judged here, such as a component in another file.
        // It could be the Transform, so the message about a missing Transform is then held back.
        bool trusted = false;
        std::string notFirst;
        for (size_t index = 0; index < list->value.items.size(); ++index)
        {
            const ContentValue& entry = list->value.items[index];
            const ContentField* second =
                entry.kind == ContentValue::kFields ? FindFieldPath(entry.fields, "second") : nullptr;
            ReferenceValue reference;
            if (second == nullptr || !ReadReferenceValue(second->value, reference) ||
                reference.localID == 0 || reference.fileID != 0)
            {
                trusted = true;
                continue;
            }
            // Creates an empty list on first use. A game object that lists a component twice gets
            // its message here and is still entered once, so the second pass does not take it for
            // two game objects.
            std::vector<int32_t>& listers = listedBy[reference.localID];
            if (std::find(listers.begin(), listers.end(), records[i].localID) != listers.end())
                m_Errors.push_back(where(entry.line, records[i]) + "field m_Component[" +
                                   std::to_string(index) + "]: lists " + std::to_string(reference.localID) +
                                   " again; a game object lists each of its components once");
            else
                listers.push_back(records[i].localID);
            const auto component = file.recordByLocalID.find(int32_t(reference.localID));
            if (component == file.recordByLocalID.end() || file.objects[component->second] == nullptr)
            {
                trusted = true; // reported already
                continue;
            }
            const ContentRecord& listed = records[component->second];
            const std::string named = listed.className + " " + std::to_string(listed.localID);
            if (!isA(component->second, kClassIDTransform))
            {
                // Only the first entry is of interest: its name is kept for a message in case a
                // Transform turns up later in the list.
                if (index == 0)
                    notFirst = named;
                continue;
            }
            if (transform)
                m_Errors.push_back(where(entry.line, records[i]) + "field m_Component[" +
                                   std::to_string(index) + "]: " + named +
                                   " is a second Transform; a game object has one");
            transform = true;
        }
        // For a list of Camera 4 and then Transform 2 this reports that entry 0, Camera 4, is no
        // Transform. Without any Transform this stays silent and the next message covers the case.
        if (transform && !notFirst.empty())
            m_Errors.push_back(where(list->line, records[i]) + "field m_Component[0]: " + notFirst +
                               " is no Transform; a game object lists its components, its Transform first");
        if (!transform && !trusted)
            m_Errors.push_back(
                where(list->line, records[i]) +
                "field m_Component: lists no Transform; a game object lists its components, its "
                "Transform first");
    }
    // All game objects have been gone through by now, so the notes are complete even for
    // components that stand before their game object in the file.
    for (size_t i = 0; i < records.size(); ++i)
    {
        const ContentRecord& record = records[i];
        if (!isA(i, kClassIDComponent))
            continue;
        const ContentField* owner = FindFieldPath(record.fields, "m_GameObject");
        // Of another kind, the encoder reports it.
        ReferenceValue ownerReference;
        // A missing field counts as read and leaves the reference at 0 and 0, so it is treated
        // like null. Only a value that can not be read at all turns the owner checks off.
        const bool ownerRead = owner == nullptr || ReadReferenceValue(owner->value, ownerReference);
        const auto listed = listedBy.find(record.localID);
        std::string listers;
        if (listed != listedBy.end())
            for (int32_t gameObject : listed->second)
                listers +=
                    std::string(listers.empty() ? "" : ", ") + "GameObject " + std::to_string(gameObject);
        // A component that no game object lists and that names none stands alone (a script
        // behaviour so is a scriptable asset, a skin): the player loads it as it is.
        if (ownerRead && ownerReference.localID == 0 && !listers.empty())
        {
            m_Errors.push_back(where(owner != nullptr ? owner->line : record.line, record) +
                               (owner == nullptr ? "no field m_GameObject" : "field m_GameObject: null") +
                               ": a component names the game object it is on (" + listers + " lists it)");
        }
        else if (ownerRead && ownerReference.fileID != 0 && !listers.empty())
        {
            // The game object that lists the component is in this file while the component points
            // elsewhere, so the two directions contradict each other.
            m_Errors.push_back(where(owner->line, record) +
                               "field m_GameObject: names an object of another file; " + listers +
                               " lists this component");
        }
        else if (ownerRead && ownerReference.localID != 0 && ownerReference.fileID == 0)
        {
            const int32_t ownerID = int32_t(ownerReference.localID);
            const auto named = file.recordByLocalID.find(ownerID);
            const bool namesGameObject =
                named != file.recordByLocalID.end() && isA(named->second, kClassIDGameObject);
            // Say component 4 names GameObject 1 but only GameObject 5 lists it: the message says
            // that GameObject 1 does not list it and adds that GameObject 5 does.
            const bool listedByOwner =
                listed != listedBy.end() &&
                std::find(listed->second.begin(), listed->second.end(), ownerID) != listed->second.end();
            // A reference to a record of another class is the encoder's to report.
            if (namesGameObject && !listedByOwner && unlisting.count(ownerID) == 0)
                m_Errors.push_back(where(owner->line, record) + "field m_GameObject: GameObject " +
                                   std::to_string(ownerID) +
                                   " does not list this component in its m_Component" +
                                   (listers.empty() ? std::string() : "; " + listers + " lists it"));
        }
        // Independent of the owner checks above, so one component can get both messages. The list
        // of names has no repeats, thus a size over 1 means different game objects.
        if (listed != listedBy.end() && listed->second.size() > 1)
            m_Errors.push_back(where(record.line, record) + "listed by more than one game object (" +
                               listers + "); a component is on one");
        if (isA(i, kClassIDMonoBehaviour))
        {
            const ContentField* script = FindFieldPath(record.fields, "m_Script");
            ReferenceValue scriptReference;
            // A missing field and a null reference are reported alike. A value that can not be
            // read is left to the encoder.
            if (script == nullptr ||
                (ReadReferenceValue(script->value, scriptReference) && scriptReference.localID == 0))
                m_Errors.push_back(where(script != nullptr ? script->line : record.line, record) +
                                   (script == nullptr ? "no field m_Script" : "field m_Script: null") +
                                   ": a behaviour names its script, or it never runs");
        }
    }
}

// Goes through the manager slots and warns about each manager that the file has no record for.
// Build calls it only for "mainData".
void ContentBuilder::CheckGlobalManagers(const File& file)
{
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
    {
        const char* className = GetManagerSlotClassName(slot);
        const int classID = className != nullptr ? Object::FindClassIDByName(className) : -1;
        const ClassRegistryEntry* info = classID >= 0 ? Object::FindClassInfo(classID) : nullptr;
        // Slots without a class name, and classes that can not be made in this build, are skipped:
        // the content could not supply a record for them.
        if (info == nullptr || info->factory == nullptr || info->isAbstract)
            continue;
        bool present = false;
        // A record of a class derived from the slot's class counts as that manager.
        for (int recordClassID : file.classIDs)
            present = present || (recordClassID >= 0 && Object::IsDerivedFromClassID(recordClassID, classID));
        if (!present)
            m_Warnings.push_back(file.document.displayPath + ": no record of the global manager " +
                                 className + "; the player will make one with its defaults");
    }
}

// Needs a successful Build and a known file name, otherwise it returns false without adding a
// message. Since each failure to make an object adds an error, success also means that every
// object pointer of the file is set and can be dereferenced below.
bool ContentBuilder::WriteToMemory(const std::string& fileName, DynamicArray<uint8_t>& bytes)
{
    File* file = FindFile(fileName);
    if (!m_Built || !m_Succeeded || file == nullptr)
        return false;
    SerializedFileWriter writer;
    writer.SetFileName(fileName.c_str());
    // Added in the order of the document, because the file ids in the records count through that
    // list.
    for (const ContentExternal& external : file->document.externals)
    {
        ExternalReference reference;
        reference.pathName = external.pathName.c_str();
        writer.AddExternalReference(reference);
    }
    bool ok = true;
    // The call stands before `&& ok` so that it is made for every object even after one has
    // failed; the other way round the rest would be skipped.
    for (size_t i = 0; i < file->objects.size(); ++i)
        ok = writer.AddObject(*file->objects[i], file->document.records[i].localID) && ok;
    // Tells the writer where the ids of objects in other files belong. An id it did not know could
    // not be written as a file id and a local id.
    for (const auto& standIn : file->standInLocations)
        ok = writer.MapExternalObject(standIn.first, standIn.second.first, standIn.second.second) && ok;
    return ok && writer.WriteToMemory(bytes);
}

// Writes all the files of the build and goes on after a failure, so the caller learns of every
// file that could not be written. Files already moved into place stay there.
bool ContentBuilder::WriteFolder(const core::string& folder)
{
    if (!m_Built || !m_Succeeded)
        return false;
    if (!CreateDirectoryRecursive(folder))
    {
        m_Errors.push_back(std::string(folder.c_str()) + ": the folder can not be made");
        return false;
    }
    bool ok = true;
    for (const std::unique_ptr<File>& file : m_Files)
    {
        DynamicArray<uint8_t> bytes(kMemSerialization);
        const core::string path = folder + "/" + file->name.c_str();
        const core::string temporaryPath = path + ".tmp";
        // A reader never sees a half-written file under the real name.
        if (!WriteToMemory(file->name, bytes) ||
            !WriteBytesToFile(bytes.Data(), bytes.Size(), temporaryPath) ||
            !MoveFileOrDirectory(temporaryPath, path))
        {
            // Clears away what a failed write or move may have left; whether the temporary file
            // exists at all depends on the step that failed.
            RemovePath(temporaryPath);
            m_Errors.push_back(std::string(path.c_str()) + ": the serialized file could not be written");
            ok = false;
        }
    }
    return ok;
}

// Returns null for an unknown file, an unknown local id and a record whose object could not be
// made. The builder keeps ownership of the object.
Object* ContentBuilder::FindObject(const std::string& fileName, int32_t localID) const
{
    const File* file = FindFile(fileName);
    if (file == nullptr)
        return nullptr;
    const auto record = file->recordByLocalID.find(localID);
    return record != file->recordByLocalID.end() ? file->objects[record->second] : nullptr;
}

// The whole way from a folder of content files to a folder of serialized files. Messages are
// appended to the caller's lists, so entries already there are kept.
bool BuildContentFolder(const core::string& contentFolder, const core::string& dataFolder,
                        std::vector<std::string>& errors, std::vector<std::string>& warnings,
                        const ContentScriptingStarter& scriptingStarter, const std::string& fileFolder,
                        const std::vector<ContentProcessor>& processors)
{
    FolderContents contents;
    if (!DirectoryExists(contentFolder) || !ListFolderContents(contentFolder, contents))
    {
        errors.push_back(std::string(contentFolder.c_str()) + ": the content folder can not be read");
        return false;
    }
    ContentBuilder builder;
    // The starter, file folder and processors must be set before Build, which is the one place
    // that uses them.
    builder.SetScriptingStarter(scriptingStarter);
    builder.SetFileFolder(fileFolder);
    for (const ContentProcessor& processor : processors)
        builder.AddProcessor(processor);
    const size_t extensionLength = std::strlen(kContentFileExtension);
    size_t added = 0;
    for (const core::string& path : contents)
    {
        if (path.size() > extensionLength &&
            path.compare(path.size() - extensionLength, extensionLength, kContentFileExtension) == 0 &&
            FileExists(path))
        {
            // The result is not needed: AddFile puts its own error into the builder's list, and
            // that makes Build fail. The file is counted even so, since the folder does hold
            // content.
            builder.AddFile(path);
            ++added;
        }
    }
    // An empty Data folder would start no player: most likely the folder above the content.
    if (added == 0)
    {
        errors.push_back(std::string(contentFolder.c_str()) + ": the content folder holds no " +
                         kContentFileExtension + " file");
        return false;
    }
    // Nothing is written after a failed build, as && skips the second call.
    const bool built = builder.Build() && builder.WriteFolder(dataFolder);
    // Copied after both steps, so the list also has the errors of writing. The warnings are passed
    // on whether or not the build succeeded.
    errors.insert(errors.end(), builder.GetErrors().begin(), builder.GetErrors().end());
    warnings.insert(warnings.end(), builder.GetWarnings().begin(), builder.GetWarnings().end());
    return built;
}
