#pragma once
// The user-defaults store: the application's domain of named property-list values, kept as a
// binary property-list file under the sandbox's Library/Preferences. A sync writes the whole
// domain to a temporary file beside it and renames that into place, so a process that dies
// mid-write leaves the previous file whole; the temporary files such a process leaves behind are
// removed when the store next opens. Knows nothing of Runtime/. Main thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One stored object as a reader sees it.
struct UserDefaultsValue
{
    enum Kind
    {
        kNumber,
        kString,
        kOther,
    };

    Kind kind = kOther;
    // Numbers: the type code the number carries. Set in this run: "i" a 32-bit integer, "f" a float;
    // read from storage: "q" a 64-bit integer, "d" a double, "c" a boolean.
    const char* typeCode = "";
    int64_t integer = 0; // integer and boolean codes
    double real = 0.0;   // "f" and "d"
    std::string text;    // strings
    // Dates, data, arrays and dictionaries stay libplist nodes, kept whole so that a sync writes
    // them back unchanged.
    std::shared_ptr<void> object;

    // Integers truncated to their low 32 bits; reals truncated towards zero and saturated.
    int32_t IntValue() const;
    // Rounded to single precision.
    float FloatValue() const;
};

class UserDefaults
{
public:
    // A domain kept in domainFile (empty: in memory only), searched before the read-only domains
    // in readOnlyFiles, which the platform supplies. The files are read at once; missing files are
    // empty domains; damaged ones and ones that cannot be read now (the open or a read fails) are
    // reported through TakeLoadError. Temporary files of domainFile's earlier syncs that never
    // finished are removed first.
    explicit UserDefaults(std::string domainFile = std::string(),
                          std::vector<std::string> readOnlyFiles = std::vector<std::string>());

    // Keys and strings are kept as a property list can hold them: up to the first NUL, with every
    // byte that is not well-formed UTF-8 replaced by U+FFFD.
    void SetInteger(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    // The object under key in the first domain of the search list that has one.
    std::optional<UserDefaultsValue> ValueForKey(const std::string& key) const;
    // Removes key from the application's domain; other domains are never changed.
    void RemoveObjectForKey(const std::string& key);
    // The keys of every domain of the search list, each once: the application's first.
    std::vector<std::string> DictionaryRepresentationKeys() const;

    // Writes pending changes to the domain file. On failure gives false with the reason in error
    // and keeps the changes pending; the previous file stays as it was. A domain file that could not
    // be read at start is never written in this run: every sync then fails, saying so.
    bool Synchronize(std::string* error = nullptr);

    // The reasons files could not be read since the last call, empty when none; clears them.
    std::string TakeLoadError();
    const std::string& GetDomainFile() const { return m_DomainFile; }

    typedef std::map<std::string, UserDefaultsValue> Domain;

private:
    std::string m_DomainFile;
    Domain m_Domain;
    std::vector<Domain> m_ReadOnlyDomains;
    std::string m_LoadError;
    bool m_PendingChanges = false;
    // The domain file was read and is damaged: it is moved aside before the first write rather
    // than overwritten, so whatever it held can still be recovered.
    bool m_DomainFileUnreadable = false;
    // The domain file's open or read failed: it stays untouched until a later start reads it.
    bool m_DomainFileNotRead = false;
};

// The application's standard domain. Until a location is set it lives in memory only.
UserDefaults& GetStandardUserDefaults();

// Makes the standard domain "<homeFolder>/Library/Preferences/<domainName>.plist", searched
// before the platform's "<homeFolder>/Library/Preferences/.GlobalPreferences.plist", replacing
// the previous standard domain (pending changes of that one are dropped). An empty home keeps the
// standard domain in memory only. The domain name must be a plain file name; otherwise gives false
// and keeps the standard domain in memory only.
bool SetStandardUserDefaultsLocation(const std::string& homeFolder, const std::string& domainName,
                                     std::string* error = nullptr);

// The temporary file a sync of domainFile writes before renaming it into place has this prefix.
std::string GetUserDefaultsTemporaryPrefix(const std::string& domainFile);

// Test seam: called after each chunk written to a temporary preferences file.
typedef void (*UserDefaultsWriteHook)(const std::string& temporaryPath, size_t bytesWritten,
                                      size_t totalBytes);
void SetUserDefaultsWriteHook(UserDefaultsWriteHook hook);
