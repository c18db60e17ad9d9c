/*
 * Loads a folder's Info.plist into a libplist dictionary and answers typed lookups from it. Load
 * replaces the dictionary held in m_Info, and the getters search it anew on each call. With m_Info
 * null, as before Load or after a missing or refused file, every lookup finds nothing.
 * GetExecutableFolder stands apart and uses none of this state.
 */
#include "Host/app/Bundle.h"

#include "Host/app/AtomicFile.h"
#include "Host/app/PropertyListText.h"

#include <plist/plist.h>
#include <unistd.h>

#include <cstdlib>

namespace
{
// Far above any bundle's Info.plist.
const size_t kMaxInfoBytes = size_t(16) << 20;

// The node still belongs to the dictionary: callers must not free it, nor keep it past the next
// Load.
plist_t Lookup(void* info, const std::string& key)
{
    return info != nullptr ? plist_dict_get_item(static_cast<plist_t>(info), key.c_str()) : nullptr;
}
} // namespace

Bundle& Bundle::Main()
{
    static Bundle s_Main;
    return s_Main;
}

Bundle::Bundle() = default;

Bundle::~Bundle()
{
    if (m_Info != nullptr)
        plist_free(static_cast<plist_t>(m_Info));
}

bool Bundle::Load(const std::string& folder, std::string* error)
{
    if (m_Info != nullptr)
        plist_free(static_cast<plist_t>(m_Info));
    // Cleared at once, so that an early return below leaves an empty dictionary, not a freed
    // pointer that the destructor would free again. The path is kept even when the load fails.
    m_Info = nullptr;
    m_Path = folder;

    const std::string path = folder + "/Info.plist";
    std::string bytes;
    std::string reason;
    switch (ReadSavedFile(path, &bytes, kMaxInfoBytes, &reason))
    {
    case kSavedFileMissing:
        return true;
    case kSavedFileRead:
        break;
    default:
        if (error)
            *error = reason;
        return false;
    }
    plist_t root = nullptr;
    const PropertyListReadResult result = ReadPropertyListDictionary(bytes, &root);
    if (result != kPropertyListRead)
    {
        if (error)
            *error = path + ": " + DescribePropertyListReadResult(result);
        return false;
    }
    // The Bundle owns the tree from here and frees it on the next Load or in the destructor.
    m_Info = root;
    return true;
}

std::optional<bool> Bundle::GetBool(const std::string& key) const
{
    // Strict about the type: an integer 1 gives no value here, although GetInteger does accept a
    // boolean.
    plist_t node = Lookup(m_Info, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_BOOLEAN)
        return std::nullopt;
    uint8_t value = 0;
    plist_get_bool_val(node, &value);
    return value != 0;
}

std::optional<std::string> Bundle::GetString(const std::string& key) const
{
    std::string value;
    if (!ReadPropertyListString(Lookup(m_Info, key), &value))
        return std::nullopt;
    return value;
}

std::vector<std::string> Bundle::GetURLSchemes() const
{
    std::vector<std::string> schemes;
    // Expects an array of dictionaries, each with an array of strings. An entry of another shape
    // is skipped without ending the search, and duplicates are kept.
    plist_t types = Lookup(m_Info, "CFBundleURLTypes");
    if (types == nullptr || plist_get_node_type(types) != PLIST_ARRAY)
        return schemes;
    for (uint32_t i = 0; i < plist_array_get_size(types); ++i)
    {
        plist_t type = plist_array_get_item(types, i);
        plist_t list = type != nullptr && plist_get_node_type(type) == PLIST_DICT
                           ? plist_dict_get_item(type, "CFBundleURLSchemes")
                           : nullptr;
        if (list == nullptr || plist_get_node_type(list) != PLIST_ARRAY)
            continue;
        for (uint32_t j = 0; j < plist_array_get_size(list); ++j)
        {
            std::string text;
            if (ReadPropertyListString(plist_array_get_item(list, j), &text) && !text.empty())
                schemes.push_back(text);
        }
    }
    return schemes;
}

std::optional<int64_t> Bundle::GetInteger(const std::string& key) const
{
    plist_t node = Lookup(m_Info, key);
    if (node == nullptr)
        return std::nullopt;
    if (plist_get_node_type(node) == PLIST_BOOLEAN)
    {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return value != 0 ? 1 : 0;
    }
    if (plist_get_node_type(node) != PLIST_UINT)
        return std::nullopt;
    // Negative integers are kept as their two's-complement bits.
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    // A stored -1 is read as 18446744073709551615, and the cast turns it back into -1.
    return int64_t(value);
}

bool Bundle::HasKey(const std::string& key) const
{
    // True for a value of any type, so a key can exist while the typed getters give nothing.
    return Lookup(m_Info, key) != nullptr;
}

std::string GetExecutableFolder()
{
    char path[4096];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    std::string executable(path, size_t(length));
    const size_t slash = executable.rfind('/');
    // "/opt/app/run" gives "/opt/app"; "/run" gives "/", not an empty string.
    return slash == std::string::npos ? std::string() : executable.substr(0, slash == 0 ? 1 : slash);
}
