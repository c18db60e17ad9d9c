#pragma once
// String helpers on "/"-separated UTF-8 paths. They work on bytes, treat "/" as the only
// separator and "." as the only extension mark, and never touch the file system.
#include <cstddef>
#include <vector>

#include "Runtime/core/strings/String.h"

// Left and right joined with one "/" at the seam. Only one slash is dropped when both sides
// bring one, so further slashes at the seam stay; an empty side gives the other unchanged.
core::string JoinPath(const core::string& left, const core::string& right);
void JoinPathTo(const core::string& left, const core::string& right, core::string& output);

// path + "." + extension; the path alone when the extension is empty.
core::string AddPathExtension(const core::string& path, const core::string& extension);
// The text after the last "." of the last component; empty when that component has none.
core::string GetPathExtension(const core::string& path);
// Drops the last "." and what follows when that "." lies in the last component.
core::string RemovePathExtension(const core::string& path);
// The text before the last "/"; empty when there is none.
core::string GetParentPath(const core::string& path);
// The text after the last "/"; the whole path when there is none.
core::string GetLastPathComponent(const core::string& path);
// The character after the last "/" in the range; the start of the range when there is none.
const char* FindLastPathComponent(const char* characters, size_t length);

// The non-empty parts between separators, in order.
std::vector<core::string> SplitString(const char* characters, size_t length, char separator);

// Prefix test with only "A" to "Z" folded; a prefix matches only at a component boundary.
bool IsPathPrefixNoCase(const core::string& path, const core::string& prefix);

// The script-assembly loader passes its paths through this unchanged.
core::string PathIdentity(const core::string& path);
