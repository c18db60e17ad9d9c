/*
 * Keeps preferences as key and value pairs in memory, read from property lists when a store is
 * built and written back only by Synchronize. Setters and removal touch the writable domain alone
 * and mark a pending change, while lookups fall back from it to the read-only domains in their
 * given order. What loading found decides how saving behaves: a damaged file is moved aside before
 * it is replaced, and one that could not be read is never written over. One store serves the whole
 * process through a shared slot, and choosing a new location deletes the store before it. Nothing
 * here takes a lock.
 */
#include "Host/app/UserDefaults.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include <plist/plist.h>

#include "Host/app/AtomicFile.h"
#include "Host/app/PropertyListText.h"

namespace
{
// Small enough that a test hook sees several chunks of a modest file.
const size_t kWriteChunkSize = 4096;

// Shared by every store in the process; WriteAll calls it after each chunk, and null means no
// hook.
UserDefaultsWriteHook s_WriteHook = nullptr;

const char kCannotReadNote[] = "; it is kept as it is and read again at the next start";

// Reads errno, so it must run right after the call that failed, or after errno was set by hand as
// CreateFolders does.
std::string ErrnoText(const char* what, const std::string& path)
{
    return std::string(what) + " \"" + path + "\": " + std::strerror(errno);
}

void AppendError(std::string& errors, const std::string& error)
{
    if (!errors.empty())
        errors += "; ";
    errors += error;
}

// Works on the text alone: "/p/a.plist" gives "/p", "/a" gives "/" and "a" gives ".". Both "/" and
// "." give themselves back, which is what ends the recursion in CreateFolders.
std::string ParentFolder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes missing parents first. With only "/h" present, "/h/Library/Preferences" recurses up to
// "/h", finds it, then makes Library and Preferences on the way back. Folders already made stay
// when a later one fails.
bool CreateFolders(const std::string& folder, std::string* error)
{
    struct stat info;
    if (stat(folder.c_str(), &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
            return true;
        // stat succeeded here, so errno holds nothing useful; it is set so that ErrnoText can name
        // the reason.
        errno = ENOTDIR;
        *error = ErrnoText("Cannot create folder", folder);
        return false;
    }
    const std::string parent = ParentFolder(folder);
    if (parent != folder && !CreateFolders(parent, error))
        return false;
    // EEXIST counts as success because something else may have made the folder between the stat
    // above and this call.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
    {
        *error = ErrnoText("Cannot create folder", folder);
        return false;
    }
    return true;
}

// Ties a node to a shared pointer, so copies of a value share one tree and the last of them frees
// it with plist_free.
std::shared_ptr<void> OwnNode(plist_t node)
{
    return std::shared_ptr<void>(node, [](void* p) { plist_free(static_cast<plist_t>(p)); });
}

// Leaves the node with the caller: scalars are read out and anything else is deep-copied, so
// LoadDomain can free the whole tree afterwards.
UserDefaultsValue ValueFromNode(plist_t node)
{
    UserDefaultsValue value;
    switch (plist_get_node_type(node))
    {
    case PLIST_BOOLEAN:
    {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        value.kind = UserDefaultsValue::kNumber;
        // The type code keeps a boolean apart from an integer 0 or 1, so NodeFromValue writes it
        // back as a boolean.
        value.typeCode = "c";
        value.integer = flag ? 1 : 0;
        break;
    }
    case PLIST_UINT:
    {
        // libplist keeps every integer as 64 bits; negative ones in two's complement.
        uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        value.kind = UserDefaultsValue::kNumber;
        value.typeCode = "q";
        value.integer = static_cast<int64_t>(bits);
        break;
    }
    case PLIST_REAL:
        value.kind = UserDefaultsValue::kNumber;
        value.typeCode = "d";
        plist_get_real_val(node, &value.real);
        break;
    case PLIST_STRING:
        value.kind = UserDefaultsValue::kString;
        ReadPropertyListString(node, &value.text);
        break;
    // Types without a setter here, such as arrays, dictionaries, data and dates, are carried along
    // whole, so a rewrite of the file doesn't lose them.
    default:
        value.kind = UserDefaultsValue::kOther;
        value.object = OwnNode(plist_copy(node));
        break;
    }
    return value;
}

// Returns a new node that the caller owns. Codes other than "c", "f" and "d" are written as
// integers, so an "i" from SetInteger comes back as "q" after a reload, and an "f" comes back as
// "d".
plist_t NodeFromValue(const UserDefaultsValue& value)
{
    switch (value.kind)
    {
    case UserDefaultsValue::kNumber:
        if (value.typeCode[0] == 'c')
            return plist_new_bool(value.integer != 0);
        if (value.typeCode[0] == 'f' || value.typeCode[0] == 'd')
            return plist_new_real(value.real);
        // A negative number travels as its 64-bit pattern, -1 as 0xFFFFFFFFFFFFFFFF, and
        // ValueFromNode casts it back.
        return plist_new_uint(static_cast<uint64_t>(value.integer));
    case UserDefaultsValue::kString:
        return plist_new_string(value.text.c_str());
    case UserDefaultsValue::kOther:
        break;
    }
    return value.object ? plist_copy(static_cast<plist_t>(value.object.get())) : plist_new_dict();
}

// The constructor turns the last two results into the flags that Synchronize obeys; a missing file
// is no error and simply leaves the domain empty.
enum LoadResult
{
    kLoadMissing,
    kLoadRead,
    // The open or a read failed (no permission, no descriptor left, a failing disk): what the file
    // holds is unknown and it is left where it is.
    kLoadCannotRead,
    // Read whole, and not a dictionary this store can hold.
    kLoadDamaged,
};

// Adds to the domain only when it returns kLoadRead, and sets error only for kLoadCannotRead and
// kLoadDamaged.
LoadResult LoadDomain(const std::string& path, UserDefaults::Domain& domain, std::string& error)
{
    std::string bytes;
    std::string reason;
    switch (ReadSavedFile(path, &bytes, kMaxPropertyListBytes, &reason))
    {
    case kSavedFileMissing:
        return kLoadMissing;
    case kSavedFileNotAFile:
        error = "Preferences file \"" + path + "\" is not a regular file";
        return kLoadDamaged;
    case kSavedFileCannotRead:
    {
        // The reason is "<what> '<path>': <error>"; a refused look-up counts as a read.
        const bool open = reason.compare(0, 12, "Cannot open ") == 0;
        // The search starts after the quoted path, so a path that itself contains "': " doesn't
        // cut the text early. From "Cannot open 'P': Permission denied" this keeps "Permission
        // denied"; with no match the cause is left empty.
        const std::string::size_type cause = reason.find("': ", reason.find('\'') + 1 + path.size());
        error = std::string(open ? "Cannot open" : "Cannot read") + " preferences file \"" + path +
                "\": " + reason.substr(cause == std::string::npos ? reason.size() : cause + 3) +
                kCannotReadNote;
        return kLoadCannotRead;
    }
    case kSavedFileTooLarge: // what was read is taken for damage below
    case kSavedFileRead:
        break;
    }

    plist_t parsed = nullptr;
    const PropertyListReadResult result = ReadPropertyListDictionary(bytes, &parsed);
    if (result != kPropertyListRead)
    {
        error = "Preferences file \"" + path + "\" " + DescribePropertyListReadResult(result);
        return kLoadDamaged;
    }
    // Kept as text set in this run would be, at every depth, so that it is found and written back
    // readable.
    plist_t root = CopyPropertyListWithReadableText(parsed);
    plist_free(parsed);

    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(root, &iter);
    for (;;)
    {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(root, iter, &key, &item);
        // A null item is how the libplist iterator reports the end. The key it hands out belongs
        // to the caller and is freed on both ways out of the loop body.
        if (!item)
        {
            free(key);
            break;
        }
        if (key)
            domain[key] = ValueFromNode(item);
        free(key);
    }
    free(iter);
    plist_free(root);
    return kLoadRead;
}

// Goes on from what write really accepted, so a short write is continued and not taken for the
// end. For 10000 bytes with full writes the chunks are 4096, 4096 and 1808, and the hook sees
// totals of 4096, 8192 and 10000. A size of zero succeeds without a write.
bool WriteAll(int fd, const std::string& temporaryPath, const char* data, size_t size, std::string* error)
{
    size_t written = 0;
    while (written < size)
    {
        const size_t chunk = std::min(kWriteChunkSize, size - written);
        const ssize_t count = write(fd, data + written, chunk);
        // A signal arrived before anything was written, so the same chunk is tried again.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            *error = ErrnoText("Cannot write preferences file", temporaryPath);
            return false;
        }
        written += static_cast<size_t>(count);
        if (s_WriteHook)
            s_WriteHook(temporaryPath, written, size);
    }
    return true;
}

// The file is either the old one or the new one at every moment: the bytes go to a fresh
// temporary file in the same folder, reach the disk, and only then replace the old file. An
// unreadable old file is moved aside first, so that what it held is never lost.
bool WriteFileAtomically(const std::string& path, const char* data, size_t size, bool keepOldFile,
                         std::string* error, std::string* aside = nullptr)
{
    const std::string folder = ParentFolder(path);
    if (!CreateFolders(folder, error))
        return false;
    std::string movedTo;
    // ENOENT means there is no old file to keep, so the write goes ahead; any other failure stops
    // before the old file could be replaced.
    if (keepOldFile && !MoveDamagedFileAside(path, &movedTo) && errno != ENOENT)
    {
        *error = ErrnoText("Cannot move aside unreadable preferences file", path);
        return false;
    }
    AtomicFileWriter writer;
    std::string reason;
    if (!writer.Open(path, &reason))
    {
        *error = "Cannot create temporary preferences file: " + reason;
        return false;
    }
    if (!WriteAll(fileno(writer.File()), writer.GetTemporaryPath(), data, size, error))
        return false;
    if (!writer.Commit(&reason))
    {
        *error = "Cannot replace preferences file: " + reason;
        return false;
    }
    // Reported only once the new file is in place; it stays empty when nothing was moved.
    if (aside != nullptr)
        *aside = movedTo;
    return true;
}

// The domain as a binary property list, true only when it reads back.
bool EncodeDomain(const UserDefaults::Domain& domain, std::string* bytes)
{
    // The dictionary takes ownership of each node added, so freeing the root frees them all.
    plist_t root = plist_new_dict();
    for (const UserDefaults::Domain::value_type& entry : domain)
        plist_dict_set_item(root, entry.first.c_str(), NodeFromValue(entry.second));
    char* encoded = nullptr;
    uint32_t size = 0;
    plist_to_bin(root, &encoded, &size);
    plist_free(root);
    // Parsing the result back catches data that encodes but cannot be read. This stays null when
    // either step fails, and bytes is then left untouched.
    plist_t check = nullptr;
    if (encoded != nullptr)
        plist_from_memory(encoded, size, &check);
    if (check != nullptr)
        bytes->assign(encoded, size);
    plist_to_bin_free(encoded);
    if (check == nullptr)
        return false;
    plist_free(check);
    return true;
}

// Keeps the domain name inside the preferences folder: "a/b" and ".." would lead elsewhere, and an
// embedded NUL would cut the path short when it is passed as a C string.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Gives a reference to the pointer itself, so that its callers can put another store in place.
UserDefaults*& StandardUserDefaultsSlot()
{
    // Never destroyed: the last sync runs in the player's clean-up, and callers during static
    // destruction must still find a store.
    static UserDefaults* s_Standard = nullptr;
    return s_Standard;
}
} // namespace

// Reals are cut toward zero and held to the int32 range: 2.9 gives 2, -2.9 gives -2 and 3e9 gives
// 2147483647. The limits and NaN are handled before the cast because converting such a value is
// undefined in C++. Text is not parsed, so a stored "5" gives 0.
int32_t UserDefaultsValue::IntValue() const
{
    if (kind != kNumber)
        return 0;
    if (typeCode[0] == 'f' || typeCode[0] == 'd')
    {
        if (std::isnan(real))
            return 0;
        if (real >= 2147483647.0)
            return std::numeric_limits<int32_t>::max();
        if (real <= -2147483648.0)
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(real);
    }
    // Keeps the low 32 bits and does not clamp as the reals do: 4294967301 gives 5, while -5 stays
    // -5.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(integer)));
}

// Large integers lose precision, since a float holds 24 significant bits: 16777217 gives 16777216.
float UserDefaultsValue::FloatValue() const
{
    if (kind != kNumber)
        return 0.0f;
    if (typeCode[0] == 'f' || typeCode[0] == 'd')
        return static_cast<float>(real);
    return static_cast<float>(integer);
}

// An empty domainFile makes a store that lives in memory only. For a path without a slash, npos +
// 1 wraps to 0, so the whole path is taken as the file name to sweep for.
UserDefaults::UserDefaults(std::string domainFile, std::vector<std::string> readOnlyFiles)
    : m_DomainFile(std::move(domainFile))
{
    std::string error;
    // The temporary files of syncs that never reached their rename: a writer killed mid-sync
    // leaves one behind, and nothing else would ever remove it.
    if (!m_DomainFile.empty())
        SweepAtomicWriteLeftovers(ParentFolder(m_DomainFile),
                                  m_DomainFile.substr(m_DomainFile.find_last_of('/') + 1));
    if (!m_DomainFile.empty())
    {
        const LoadResult result = LoadDomain(m_DomainFile, m_Domain, error);
        m_DomainFileUnreadable = result == kLoadDamaged;
        m_DomainFileNotRead = result == kLoadCannotRead;
        if (result == kLoadDamaged || result == kLoadCannotRead)
            AppendError(m_LoadError, error);
    }
    // Each file gets its domain even when loading fails, which keeps the search order. Errors are
    // only collected, with no flag set, because these files are never written.
    for (const std::string& path : readOnlyFiles)
    {
        m_ReadOnlyDomains.emplace_back();
        error.clear();
        const LoadResult result = LoadDomain(path, m_ReadOnlyDomains.back(), error);
        if (result == kLoadDamaged || result == kLoadCannotRead)
            AppendError(m_LoadError, error);
    }
}

// Starting from a fresh value drops any text or object stored under the key before. The key goes
// through ToPropertyListText here and in every lookup, so both sides agree on its form. Setting an
// equal value still counts as a change.
void UserDefaults::SetInteger(const std::string& key, int32_t value)
{
    UserDefaultsValue& stored = m_Domain[ToPropertyListText(key)] = UserDefaultsValue();
    stored.kind = UserDefaultsValue::kNumber;
    stored.typeCode = "i";
    stored.integer = value;
    m_PendingChanges = true;
}

void UserDefaults::SetFloat(const std::string& key, float value)
{
    UserDefaultsValue& stored = m_Domain[ToPropertyListText(key)] = UserDefaultsValue();
    stored.kind = UserDefaultsValue::kNumber;
    stored.typeCode = "f";
    // Widening a float to double is exact, so FloatValue gives the same number back.
    stored.real = value;
    m_PendingChanges = true;
}

void UserDefaults::SetString(const std::string& key, const std::string& value)
{
    UserDefaultsValue& stored = m_Domain[ToPropertyListText(key)] = UserDefaultsValue();
    stored.kind = UserDefaultsValue::kString;
    stored.text = ToPropertyListText(value);
    m_PendingChanges = true;
}

// The first domain that has the key wins, with the writable one ahead of the read-only ones. An
// empty result tells a missing key from a stored 0 or empty text.
std::optional<UserDefaultsValue> UserDefaults::ValueForKey(const std::string& rawKey) const
{
    const std::string key = ToPropertyListText(rawKey);
    Domain::const_iterator found = m_Domain.find(key);
    if (found != m_Domain.end())
        return found->second;
    for (const Domain& domain : m_ReadOnlyDomains)
    {
        found = domain.find(key);
        if (found != domain.end())
            return found->second;
    }
    return std::nullopt;
}

// Reaches the writable domain only, so a key that a read-only domain also holds shows that
// domain's value afterwards. Removing an absent key leaves nothing to save.
void UserDefaults::RemoveObjectForKey(const std::string& key)
{
    if (m_Domain.erase(ToPropertyListText(key)) != 0)
        m_PendingChanges = true;
}

// Lists each visible key once, the writable domain's first. With "a" in the writable and first
// read-only domain, and "b" in two read-only ones, the result is "a", "b".
std::vector<std::string> UserDefaults::DictionaryRepresentationKeys() const
{
    std::vector<std::string> keys;
    for (const Domain::value_type& entry : m_Domain)
        keys.push_back(entry.first);
    for (size_t i = 0; i < m_ReadOnlyDomains.size(); ++i)
    {
        for (const Domain::value_type& entry : m_ReadOnlyDomains[i])
        {
            bool shadowed = m_Domain.count(entry.first) != 0;
            for (size_t j = 0; j < i && !shadowed; ++j)
                shadowed = m_ReadOnlyDomains[j].count(entry.first) != 0;
            if (!shadowed)
                keys.push_back(entry.first);
        }
    }
    return keys;
}

// True when there is nothing to save or no file to save to. When a write fails the pending flag
// stays set, so the next call tries again.
bool UserDefaults::Synchronize(std::string* error)
{
    std::string localError;
    // Lets the code below write through error without testing it each time.
    if (!error)
        error = &localError;
    if (!m_PendingChanges || m_DomainFile.empty())
        return true;
    if (m_DomainFileNotRead)
    {
        // Whatever the file holds may be all the player ever set: it is never written over unseen.
        *error = "Preferences file \"" + m_DomainFile +
                 "\" could not be read at start; changes in this run are kept in memory only and it is "
                 "read again at the next start";
        return false;
    }

    std::string bytes;
    if (!EncodeDomain(m_Domain, &bytes))
    {
        // Whatever cannot be written is left out, and the old file is set aside with it.
        std::string dropped;
        // Encodes every entry alone to find the ones at fault; erase returns the next entry, so
        // the loop goes on from there.
        for (Domain::iterator entry = m_Domain.begin(); entry != m_Domain.end();)
        {
            std::string ignored;
            if (EncodeDomain(Domain(entry, std::next(entry)), &ignored))
            {
                ++entry;
                continue;
            }
            dropped += (dropped.empty() ? "\"" : ", \"") + entry->first + "\"";
            entry = m_Domain.erase(entry);
        }
        if (!EncodeDomain(m_Domain, &bytes))
        {
            *error = "Cannot encode preferences for \"" + m_DomainFile + "\"";
            return false;
        }
        std::string aside;
        // The old file is kept whatever its state was, since it may still hold the values dropped
        // above.
        if (!WriteFileAtomically(m_DomainFile, bytes.data(), bytes.size(), true, error, &aside))
            return false;
        m_PendingChanges = false;
        m_DomainFileUnreadable = false;
        *error =
            "Cannot encode the preferences " + dropped + " for \"" + m_DomainFile + "\"; the rest is saved";
        if (!aside.empty())
            *error += " and the previous file kept as \"" + aside + "\"";
        // False although the rest was saved, so that the caller reports the dropped keys; a
        // further call without new changes returns true.
        return false;
    }
    if (!WriteFileAtomically(m_DomainFile, bytes.data(), bytes.size(), m_DomainFileUnreadable, error))
        return false;
    // Cleared only after the new file is in place. From here the file is one this store wrote, so
    // the next save need not move it aside.
    m_PendingChanges = false;
    m_DomainFileUnreadable = false;
    return true;
}

// Hands the collected load errors over once; a second call returns an empty string.
std::string UserDefaults::TakeLoadError()
{
    std::string error;
    error.swap(m_LoadError);
    return error;
}

// Before a location is set, the first call makes a memory-only store, so callers always get one.
UserDefaults& GetStandardUserDefaults()
{
    UserDefaults*& standard = StandardUserDefaultsSlot();
    if (!standard)
        standard = new UserDefaults();
    return *standard;
}

// The previous store is deleted without a Synchronize, so save it first, and don't use references
// from GetStandardUserDefaults across this call. True says only that the location was accepted;
// trouble reading the files is left for TakeLoadError.
bool SetStandardUserDefaultsLocation(const std::string& homeFolder, const std::string& domainName,
                                     std::string* error)
{
    UserDefaults*& standard = StandardUserDefaultsSlot();
    delete standard;
    standard = nullptr;
    if (homeFolder.empty())
    {
        standard = new UserDefaults();
        return true;
    }
    if (!IsPlainFileName(domainName))
    {
        if (error)
            *error =
                "Preferences domain \"" + domainName + "\" in \"" + homeFolder + "\" is not a valid location";
        // Even a refused location leaves a working store, held in memory only.
        standard = new UserDefaults();
        return false;
    }
    const std::string folder = homeFolder + "/Library/Preferences/";
    standard = new UserDefaults(folder + domainName + ".plist",
                                std::vector<std::string>(1, folder + ".GlobalPreferences.plist"));
    return true;
}

// Builds text only: "/p/a.plist" gives "/p/a.plist.atomic-".
std::string GetUserDefaultsTemporaryPrefix(const std::string& domainFile)
{
    return domainFile + ".atomic-";
}

// Takes effect for every store at its next chunk; null turns the hook off.
void SetUserDefaultsWriteHook(UserDefaultsWriteHook hook)
{
    s_WriteHook = hook;
}
