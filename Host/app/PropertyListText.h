#pragma once
// Property lists read from outside. libplist's own string and key getters abort on text that holds
// a NUL byte, its binary parser and its writers recurse once a level, and its binary reader cuts a
// string at its first NUL in silence; every reader of a property list goes through these instead.
#include <cstddef>
#include <string>

#include <plist/plist.h>

// Files larger than this are refused unread: none of ours comes near it, and libplist takes
// minutes over a file of a million keys.
const size_t kMaxPropertyListBytes = 16 * 1024 * 1024;
// Arrays and dictionaries nested deeper than this are refused before libplist sees them.
const size_t kMaxPropertyListDepth = 512;
// Files of more objects (a dictionary entry counts its key) are refused: libplist takes seconds
// to write 200 000 back, and minutes for a million.
const size_t kMaxPropertyListObjects = 131072;

enum PropertyListReadResult
{
    kPropertyListRead,
    kPropertyListMalformed, // not a property list, or its root is not a dictionary
    kPropertyListTooLarge,
    kPropertyListTooDeep,
    kPropertyListHoldsNul, // a key or a string holds a NUL byte
};

// Parses bytes, XML or binary, into a dictionary root owned by the caller (null unless read).
PropertyListReadResult ReadPropertyListDictionary(const std::string& bytes, plist_t* root);

// What a result other than kPropertyListRead says of the file, e.g. "is nested too deeply".
const char* DescribePropertyListReadResult(PropertyListReadResult result);

// The text of a string node; false (text untouched) when the node is not a string or its text
// holds a NUL byte.
bool ReadPropertyListString(plist_t node, std::string* text);

// Text as a property list can hold it: up to the first NUL, as a C string would be read, with
// every byte that is not part of well-formed UTF-8 replaced by U+FFFD. libplist writes malformed
// text into files that it cannot read back.
std::string ToPropertyListText(const std::string& text);

// A copy of node whose keys and strings are ToPropertyListText at every depth; made without
// recursion. Of keys that are the same, or become the same after the change, the first is kept.
plist_t CopyPropertyListWithReadableText(plist_t node);
