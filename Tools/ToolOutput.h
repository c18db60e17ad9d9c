#pragma once
// The files a tool writes: the whole file, or a message that names it.
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>

namespace tool_output
{
// Writes the bytes to `path`; false, with "TOOL: PATH can not be written" on standard error, when
// the file can not be made or written whole.
inline bool WriteFile(const char* tool, const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    out.close();
    if (!out)
        std::fprintf(stderr, "%s: %s can not be written\n", tool, path.c_str());
    return bool(out);
}

inline bool WriteFile(const char* tool, const std::string& path, const std::string& text)
{
    return WriteFile(tool, path, text.data(), text.size());
}
} // namespace tool_output
