#pragma once
// Where a test's own files and folders go: the system's temporary folder as TMPDIR names it ("/tmp"
// when unset). The test main points TMPDIR at a folder of the run's own and removes it when the run
// ends, so that what a death test's child makes (the binary run again, which ends without its
// cleanup) goes too.
#include <cstdlib>
#include <string>

namespace test_support
{
inline std::string TempRoot()
{
    const char* root = std::getenv("TMPDIR");
    return root != nullptr && root[0] != '\0' ? root : "/tmp";
}

// The path of `name` in the temporary folder.
inline std::string TempPath(const std::string& name)
{
    return TempRoot() + "/" + name;
}

// A mkdtemp or mkstemp pattern ("velto-x-XXXXXX") in the temporary folder: the path, and the
// writable text those take (the made name once they have run).
class TempName : public std::string
{
public:
    explicit TempName(const std::string& name) : std::string(TempPath(name)) {}
    operator char*() { return &(*this)[0]; }
    const std::string& str() const { return *this; }
};
} // namespace test_support
