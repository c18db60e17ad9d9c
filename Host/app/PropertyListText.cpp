#include "Host/app/PropertyListText.h"

#include <cstdlib>
#include <cstring>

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

bool PropertyListHoldsNul(plist_t root)
{
    if (root == nullptr)
        return false;
    // The XML form carries every key and string at its full length and everything else as text
    // (data in base64), so a NUL byte in it is one in a key or a string.
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    if (xml == nullptr)
        return true;
    const bool holds = std::memchr(xml, '\0', length) != nullptr;
    plist_to_xml_free(xml);
    return holds;
}
