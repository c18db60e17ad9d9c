#pragma once
// A throw-away sandbox home whose standard preferences domain the tests use, and small file helpers.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Host/app/UserDefaults.h"
#include "Runtime/core/log/Log.h"
#include "tests/core/log/LogListenerCapture.h"
#include "tests/support/TempRoot.h"

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// An XML property list with the given dictionary body.
inline std::string XmlPlist(const std::string& dictBody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + dictBody +
           "</dict>\n</plist>\n";
}

class PrefsSandboxTest : public ::testing::Test
{
protected:
    static constexpr const char* kDomain = "com.example.prefs";

    void SetUp() override
    {
        test_support::TempName pattern("velto-prefs-XXXXXX");
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Home = pattern;
    }

    void TearDown() override
    {
        SetUserDefaultsWriteHook(nullptr);
        SetStandardUserDefaultsLocation(std::string(), std::string());
        std::error_code ignored;
        std::filesystem::remove_all(m_Home, ignored);
    }

    // Opens the standard domain afresh from the files, as a new run of the player does.
    void OpenStandardDomain() { ASSERT_TRUE(SetStandardUserDefaultsLocation(m_Home, kDomain)); }

    std::string PreferencesFolder() const { return m_Home + "/Library/Preferences"; }
    std::string DomainFile() const { return PreferencesFolder() + "/" + kDomain + ".plist"; }
    std::string GlobalFile() const { return PreferencesFolder() + "/.GlobalPreferences.plist"; }

    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(PreferencesFolder()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::string m_Home;
};

// Collects the text of every log entry while alive.
class PrefsLogCapture : public LogListenerCapture
{
};
