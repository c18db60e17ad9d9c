#pragma once
// Helpers of the download cache for its entry folders. Stateless and re-entrant.
#include <cstdint>

#include "Runtime/core/strings/String.h"

// 40 lower-case hexadecimal digits: the SHA-1 of the URL's last path component cut before its
// first "?", with "@" and the version appended when the version is not 0. Scheme, host, folders
// and query do not enter the name; nothing is decoded, folded or trimmed.
core::string GetCacheEntryFolderName(const core::string& url, int32_t version);

// Bytes of the files below a folder, leaving out what folder listings leave out; 0 when the
// path is not a folder. Links to files count their target; links to folders are not entered,
// so a link back into the tree cannot loop.
int64_t GetDirectorySizeRecursive(const core::string& path);
