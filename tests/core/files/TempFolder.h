/*
 * Creates a uniquely named folder in the constructor, fills it through small helpers and deletes
 * it in the destructor. Names given to the helpers are relative to this folder, and they work
 * through stdio and std::filesystem, so tests of the engine's file functions do not depend on
 * those same functions for their setup.
 */
#pragma once
// Test helper: a fresh folder under the system's temporary folder, removed with all its
// contents when the helper goes out of scope.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Runtime/core/strings/String.h"

class TempFolder
{
public:
    TempFolder()
    {
        // An unset or empty TMPDIR falls back to /tmp.
        const char* base = getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/velto_files_XXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer. On
        // failure m_Path stays empty.
        if (mkdtemp(&pattern[0]) != nullptr)
            m_Path = pattern;
        // EXPECT, because the ASSERT macros contain a return statement that a constructor does not
        // allow.
        EXPECT_FALSE(m_Path.empty()) << "could not create a temporary folder";
    }
    ~TempFolder()
    {
        // With an error code remove_all does not throw for file system errors, which matters in a
        // destructor. It removes links without following them.
        std::error_code ignored;
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, ignored);
    }
    // Two copies would both delete the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    // The full path of a name inside the folder, as an engine string.
    core::string operator/(const std::string& name) const
    {
        const std::string full = m_Path + "/" + name;
        return core::string(full.c_str());
    }

    // Writes count bytes of filler, creating the folders on the way.
    void WriteFile(const std::string& name, size_t count, char filler = 'x') const
    {
        const std::filesystem::path full = std::filesystem::path(m_Path) / name;
        std::filesystem::create_directories(full.parent_path());
        FILE* file = fopen(full.c_str(), "wb");
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(file, nullptr) << full;
        const std::string bytes(count, filler);
        // With a count of 0 this writes nothing, and the file is still created empty.
        ASSERT_EQ(fwrite(bytes.data(), 1, count, file), count);
        fclose(file);
    }
    void WriteText(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path full = std::filesystem::path(m_Path) / name;
        std::filesystem::create_directories(full.parent_path());
        FILE* file = fopen(full.c_str(), "wb");
        ASSERT_NE(file, nullptr) << full;
        ASSERT_EQ(fwrite(text.data(), 1, text.size(), file), text.size());
        fclose(file);
    }
    void MakeFolder(const std::string& name) const
    {
        std::filesystem::create_directories(std::filesystem::path(m_Path) / name);
    }
    void MakeLink(const std::string& target, const std::string& name) const
    {
        // The target is stored as given, not joined to the folder, and need not exist. The folder
        // that will hold the link must exist already.
        std::filesystem::create_symlink(target, std::filesystem::path(m_Path) / name);
    }
    bool Exists(const std::string& name) const
    {
        // symlink_status looks at the link itself, so a link with a missing target still exists
        // here.
        std::error_code ignored;
        return std::filesystem::exists(
            std::filesystem::symlink_status(std::filesystem::path(m_Path) / name, ignored));
    }

private:
    std::string m_Path;
};
