/*
 * Builds, cuts and compares path strings by plain byte scans. JoinPath and GetLastPathComponent
 * merely wrap JoinPathTo and FindLastPathComponent, so a change of the rules belongs in the latter
 * two. The cutting functions give a leading or trailing "/" no special treatment, which makes
 * empty results ordinary: the parent of "/a" and the last component of "a/" are both empty.
 */
#include "Runtime/core/utility/PathNameUtility.h"

namespace
{
// Maps "A" to "Z" to lower case and leaves other bytes, UTF-8 sequences included, as they are.
inline char FoldAsciiUpper(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
} // namespace

void JoinPathTo(const core::string& left, const core::string& right, core::string& output)
{
    if (left.empty())
    {
        output = right;
        return;
    }
    if (right.empty())
    {
        output = left;
        return;
    }

    if (&output == &left || &output == &right)
    {
        // Building in place would clear an input first.
        core::string joined;
        // The local result aliases neither input, so this call goes one level deep.
        JoinPathTo(left, right, joined);
        output.swap(joined);
        return;
    }

    const bool leftSlash = left.back() == '/';
    const bool rightSlash = right.front() == '/';
    output.clear();
    output.reserve(left.size() + right.size() + 1);
    output.append(left);
    // "a/" and "/b" give "a/b" by skipping the right side's first character.
    if (leftSlash && rightSlash)
        output.append(right, 1, core::string::npos);
    else
    {
        if (!leftSlash && !rightSlash)
            output.push_back('/');
        output.append(right);
    }
}

core::string JoinPath(const core::string& left, const core::string& right)
{
    core::string result;
    JoinPathTo(left, right, result);
    return result;
}

core::string AddPathExtension(const core::string& path, const core::string& extension)
{
    if (extension.empty())
        return path;
    core::string result;
    result.reserve(path.size() + extension.size() + 1);
    result.append(path);
    result.push_back('.');
    result.append(extension);
    return result;
}

core::string GetPathExtension(const core::string& path)
{
    // i stands one past the character looked at, so substr(i) starts after the dot; "a.b/c" meets
    // the slash first and gives an empty string.
    for (size_t i = path.size(); i > 0; --i)
    {
        const char c = path[i - 1];
        if (c == '/')
            break;
        if (c == '.')
            return path.substr(i);
    }
    return core::string();
}

core::string RemovePathExtension(const core::string& path)
{
    const size_t dot = path.rfind('.');
    if (dot == core::string::npos)
        return path;
    const size_t slash = path.rfind('/');
    // In "a.b/c" the dot at 1 lies before the slash at 3, so it belongs to a folder name.
    if (slash != core::string::npos && slash > dot)
        return path;
    return path.substr(0, dot);
}

core::string GetParentPath(const core::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == core::string::npos)
        return core::string();
    return path.substr(0, slash);
}

core::string GetLastPathComponent(const core::string& path)
{
    const char* start = FindLastPathComponent(path.data(), path.size());
    return core::string(start, path.data() + path.size());
}

const char* FindLastPathComponent(const char* characters, size_t length)
{
    for (size_t i = length; i > 0; --i)
    {
        if (characters[i - 1] == '/')
            return characters + i;
    }
    return characters;
}

std::vector<core::string> SplitString(const char* characters, size_t length, char separator)
{
    std::vector<core::string> parts;
    size_t begin = 0;
    // Running to i == length closes the last part without a trailing separator; "a,,b" split at
    // "," gives "a" and "b".
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || characters[i] == separator)
        {
            if (i > begin)
                parts.emplace_back(characters + begin, i - begin);
            begin = i + 1;
        }
    }
    return parts;
}

bool IsPathPrefixNoCase(const core::string& path, const core::string& prefix)
{
    const size_t prefixLength = prefix.size();
    if (path.size() < prefixLength)
        return false;
    for (size_t i = 0; i < prefixLength; ++i)
    {
        if (FoldAsciiUpper(path[i]) != FoldAsciiUpper(prefix[i]))
            return false;
    }
    // "/data/ab" does not match the prefix "/data/a", but "/data/a/b" does. Equal lengths and an
    // empty prefix must be settled first, before either string is indexed at the boundary.
    return path.size() == prefixLength || prefixLength == 0 || path[prefixLength] == '/' ||
           prefix[prefixLength - 1] == '/';
}

core::string PathIdentity(const core::string& path)
{
    return path;
}
