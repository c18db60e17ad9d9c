#pragma once
// JSON text the service emulations answer with.
#include <string>

// `text` as a quoted JSON string: quotes, backslashes and control characters escaped.
std::string JsonQuoted(const std::string& text);
