#pragma once
// JSON text the service emulations answer with.
#include <string>

// `text` as a quoted JSON string: quotes, backslashes and control characters escaped; bytes that
// are not UTF-8 become U+FFFD.
std::string JsonQuoted(const std::string& text);
// Whether text is one JSON object (at most 256 levels deep) and nothing else.
bool IsJsonObjectText(const char* text);
