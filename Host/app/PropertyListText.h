#pragma once
// Strings of property lists read by their length. libplist's own string and key getters abort on
// text that holds a NUL byte, which a damaged or hand-edited file can carry; every reader of a
// property list goes through these instead.
#include <string>

#include <plist/plist.h>

// The text of a string node; false (text untouched) when the node is not a string or its text
// holds a NUL byte.
bool ReadPropertyListString(plist_t node, std::string* text);

// True when a string or a dictionary key anywhere under root holds a NUL byte. Such a file is
// unreadable: its keys cannot be taken out whole.
bool PropertyListHoldsNul(plist_t root);
