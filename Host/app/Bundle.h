#pragma once
// The application bundle: its folder and the Info.plist beside the executable, read with libplist
// (XML or binary). Keys that are missing, or hold another type, give no value. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Bundle
{
public:
    // The bundle of the running application.
    static Bundle& Main();

    // Reads "<folder>/Info.plist"; a missing file is an empty dictionary, a file that is not a
    // property-list dictionary gives false with the reason in error (the dictionary stays empty).
    bool Load(const std::string& folder, std::string* error = nullptr);
    const std::string& GetPath() const { return m_Path; }

    std::optional<bool> GetBool(const std::string& key) const;
    std::optional<std::string> GetString(const std::string& key) const;
    // Integers, and booleans as 0 or 1.
    std::optional<int64_t> GetInteger(const std::string& key) const;
    bool HasKey(const std::string& key) const;
    // Every "CFBundleURLSchemes" string of the "CFBundleURLTypes" entries, in order.
    std::vector<std::string> GetURLSchemes() const;

    Bundle();
    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

private:
    std::string m_Path;
    void* m_Info = nullptr; // plist_t dictionary, or null
};

// The folder of the running executable (from /proc/self/exe); empty when it cannot be read.
std::string GetExecutableFolder();
