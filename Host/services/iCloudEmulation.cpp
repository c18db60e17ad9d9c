/*
 * Keeps a key-value store and a set of documents in a local folder that another process may change
 * as if it were a second device. Set and Remove change the store in memory and mark keys as dirty;
 * Flush merges what the file holds by now and then replaces it whole. A copy of the last known
 * file content lets the merge tell which keys the other side changed. Open must come first; after
 * it, Poll is called each turn to notice changes, report them once and finish downloads. File
 * stamps and a folder watch spare needless reading.
 */
#include "Host/services/iCloudEmulation.h"

#include <dirent.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "Host/app/AtomicFile.h"
#include "Host/app/Sandbox.h"
#include "Host/services/TaggedValue.h"

namespace
{
// Limits the containers open at once while parsing, and with that the recursion depth of ToJson,
// HoldsNull and the comparison on values read from text.
const size_t kMaximumNesting = 256;
// Far above what the store's own limits let it hold.
const size_t kMaxStoreBytes = 64 * 1024 * 1024;

// Builds a CloudValue from the library's parse events. A container joins its parent when it is
// closed, so a failed read leaves the root object holding the members read whole before the damage.
class CloudValueBuilder : public nlohmann::json_sax<nlohmann::json>
{
public:
    // The root is written to during the parse and must outlive the builder.
    explicit CloudValueBuilder(CloudValue* root) : m_Root(root) {}

    const std::string& Reason() const { return m_Reason; }

    bool null() override { return Add(CloudValue()); }
    bool boolean(bool value) override { return Add(CloudValue::Bool(value)); }
    bool number_integer(number_integer_t value) override { return Add(CloudValue::Integer(value)); }
    // The library reports non-negative integers here, so 5 arrives unsigned and is stored signed,
    // while 9223372036854775808 is one too large and becomes a real.
    bool number_unsigned(number_unsigned_t value) override
    {
        // Beyond 64 signed bits: kept as a real.
        return Add(value <= uint64_t(INT64_MAX) ? CloudValue::Integer(int64_t(value))
                                                : CloudValue::Real(double(value)));
    }
    bool number_float(number_float_t value, const string_t&) override { return Add(CloudValue::Real(value)); }
    bool string(string_t& value) override { return Add(CloudValue::String(value)); }
    bool binary(binary_t&) override { return Refuse("binary data"); }
    bool start_object(std::size_t) override { return Open(CloudValue::kObject); }
    bool key(string_t& value) override
    {
        // Held in the enclosing object until the value arrives. A nested container has its own
        // entry, so its keys do not disturb the one its parent is waiting to use.
        m_Open.back().key = value;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(CloudValue::kArray); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::json::exception& problem) override
    {
        // The library's text without its "[json.exception...] " tag.
        std::string what = problem.what();
        const size_t tag = what.find("] ");
        if (tag != std::string::npos)
            what.erase(0, tag + 2);
        m_Reason = what + " (offset " + std::to_string(position) + ")";
        // False stops the parse; the reason is then fetched by ParseCloudJson.
        return false;
    }

private:
    // A container that has been opened but not closed, with the key its next member will get if it
    // is an object.
    struct Pending
    {
        CloudValue value;
        std::string key;
    };

    bool Refuse(const char* reason)
    {
        m_Reason = reason;
        return false;
    }

    bool Open(CloudValue::Kind kind)
    {
        // The root counts as the first level, so 256 containers may be open and the next one is
        // refused.
        if (m_Open.size() >= kMaximumNesting)
            return Refuse("nesting deeper than 256 levels");
        m_Open.emplace_back();
        m_Open.back().value.kind = kind;
        // The root object is built in place: what was read of it survives a failed read.
        if (m_Open.size() == 1)
            m_Root->kind = kind;
        return true;
    }

    bool Close()
    {
        // Moved out before the pop, which destroys the entry.
        CloudValue value = std::move(m_Open.back().value);
        m_Open.pop_back();
        if (m_Open.empty())
        {
            // A root array is gathered in its pending entry and handed over only here, so a
            // damaged one leaves no elements. The members of a root object have already gone to
            // the root through Add.
            if (value.kind == CloudValue::kArray)
                m_Root->elements = std::move(value.elements);
            return true;
        }
        return Add(std::move(value));
    }

    bool Add(CloudValue value)
    {
        // With nothing open the whole document is a single plain value, such as 5 or "a".
        if (m_Open.empty())
        {
            *m_Root = std::move(value);
            return true;
        }
        // A repeated key keeps its last value: {"a":1,"a":2} gives 2.
        Pending& parent = m_Open.back();
        if (parent.value.kind == CloudValue::kArray)
            parent.value.elements.push_back(std::move(value));
        else if (m_Open.size() == 1)
            m_Root->members[parent.key] = std::move(value);
        else
            parent.value.members[parent.key] = std::move(value);
        return true;
    }

    CloudValue* m_Root;
    std::vector<Pending> m_Open;
    std::string m_Reason;
};

// Null for a value holding a non-finite real.
bool ToJson(const CloudValue& value, nlohmann::json* out)
{
    switch (value.kind)
    {
    case CloudValue::kNull:
        *out = nullptr;
        return true;
    case CloudValue::kBool:
        *out = value.boolean;
        return true;
    case CloudValue::kInteger:
        *out = value.integer;
        return true;
    case CloudValue::kReal:
        *out = value.real;
        // JSON has no notation for infinity or NaN, so one such real anywhere makes the entire
        // conversion fail.
        return std::isfinite(value.real);
    case CloudValue::kString:
        *out = value.text;
        return true;
    case CloudValue::kArray:
        *out = nlohmann::json::array();
        for (const CloudValue& element : value.elements)
        {
            nlohmann::json item;
            if (!ToJson(element, &item))
                return false;
            out->push_back(std::move(item));
        }
        return true;
    case CloudValue::kObject:
        *out = nlohmann::json::object();
        for (const auto& member : value.members)
            if (!ToJson(member.second, &(*out)[member.first]))
                return false;
        return true;
    }
    return false;
}

// The account file is a few hundred bytes.
const size_t kMaxAccountBytes = 1 << 20;
// Without a watch the folders are looked at every turn, and a new watch tried this often.
const unsigned kTurnsBetweenWatches = 120;

bool MakeFolder(const std::string& path, std::string* error)
{
    std::string partial;
    size_t at = 0;
    while (at != std::string::npos)
    {
        // Searching from one past the last slash skips the leading one: "/a/b" makes "/a" and
        // then, when no slash is left, the whole path. Folders that exist already are passed over.
        at = path.find('/', at + 1);
        partial = path.substr(0, at);
        // An empty path makes nothing and counts as success.
        if (partial.empty())
            continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
        {
            if (error != nullptr)
                *error = "Could not make the folder '" + partial + "': " + strerror(errno);
            return false;
        }
    }
    return true;
}

bool IsUnfinishedWrite(const std::string& name)
{
    static const char kScriptPartial[] = ".velto-partial";
    // The terminator is not part of the suffix. The name must be longer than the suffix, so a file
    // called just ".velto-partial" does not match.
    const size_t suffix = sizeof(kScriptPartial) - 1;
    return IsAtomicWriteTemporaryName(name) ||
           (name.size() > suffix && name.compare(name.size() - suffix, suffix, kScriptPartial) == 0);
}

// Regular files directly in folder, by name.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
    // A folder that cannot be opened is treated like an empty one.
    if (directory == nullptr)
        return names;
    while (dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        struct stat info;
        if (name == "." || name == ".." || IsUnfinishedWrite(name) ||
            stat((folder + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        names.push_back(name);
    }
    closedir(directory);
    // readdir gives no fixed order, so the names are sorted for a repeatable result.
    std::sort(names.begin(), names.end());
    return names;
}

bool IsFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

double ModifiedSeconds(const std::string& path)
{
    struct stat info;
    // A file that vanished after it was listed gets time 0 instead of an error.
    if (stat(path.c_str(), &info) != 0)
        return 0.0;
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
}

bool SameDocuments(const std::vector<CloudDocumentEntry>& a, const std::vector<CloudDocumentEntry>& b)
{
    if (a.size() != b.size())
        return false;
    // Compares by position, which works because ListDocuments sorts by file name. A changed date
    // alone is enough to make the lists differ.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].filename != b[i].filename || a[i].isDownloaded != b[i].isDownloaded ||
            a[i].contentChangedDate != b[i].contentChangedDate)
            return false;
    return true;
}

// Used when the account file names no identity token.
const char kDefaultIdentityToken[] = "<6c6f6361 6c2d6163 636f756e 74>";
} // namespace

CloudValue CloudValue::Bool(bool value)
{
    return MakeTaggedValue(kBool, &CloudValue::boolean, value);
}

CloudValue CloudValue::Integer(int64_t value)
{
    return MakeTaggedValue(kInteger, &CloudValue::integer, value);
}

CloudValue CloudValue::Real(double value)
{
    return MakeTaggedValue(kReal, &CloudValue::real, value);
}

CloudValue CloudValue::String(const std::string& value)
{
    return MakeTaggedValue(kString, &CloudValue::text, value);
}

bool CloudValue::operator==(const CloudValue& other) const
{
    if (kind != other.kind)
        return false;
    // Only the payload of the shared kind is compared. Integer(1) and Real(1.0) differ by kind, so
    // a merge treats a switch between them as a change.
    switch (kind)
    {
    case kNull:
        return true;
    case kBool:
        return boolean == other.boolean;
    case kInteger:
        return integer == other.integer;
    case kReal:
        return real == other.real;
    case kString:
        return text == other.text;
    case kArray:
        return elements == other.elements;
    case kObject:
        return members == other.members;
    }
    return false;
}

bool CloudValue::HoldsNull() const
{
    if (kind == kNull)
        return true;
    // Searches nested arrays and objects depth first and stops at the first null; an empty
    // container holds none.
    for (const CloudValue& element : elements)
        if (element.HoldsNull())
            return true;
    for (const auto& member : members)
        if (member.second.HoldsNull())
            return true;
    return false;
}

bool ParseCloudJson(const std::string& text, CloudValue* value, std::string* error)
{
    *value = CloudValue();
    CloudValueBuilder builder(value);
    // The last argument makes text after the value an error. A failed parse may still leave root
    // members in the value, which ReadStore uses to save part of a damaged store.
    if (nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true))
        return true;
    if (error != nullptr)
        *error = builder.Reason();
    return false;
}

bool WriteCloudJson(const CloudValue& value, std::string* text)
{
    // Cleared first, so a failed conversion leaves empty text and not the caller's old content.
    text->clear();
    nlohmann::json json;
    if (!ToJson(value, &json))
        return false;
    // Bytes that are not UTF-8 (never read from a file: the reader refuses them) become U+FFFD.
    *text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return true;
}

bool IsPlainCloudFileName(const std::string& name)
{
    // Such names are joined to a folder path, so a name with a separator, or a dot name, would
    // point to something other than an entry directly in that folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

bool iCloudEmulation::FileStamp::operator==(const FileStamp& other) const
{
    // Device and inode reveal a file that was replaced by another; size and modification time
    // reveal one rewritten in place.
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

iCloudEmulation::FileStamp iCloudEmulation::StampOf(const std::string& path)
{
    FileStamp stamp;
    struct stat info;
    // Any failure of stat, not just a missing file, gives the stamp of a file that does not exist.
    if (stat(path.c_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = int64_t(info.st_size);
    stamp.modified = info.st_mtim;
    return stamp;
}

// File times advance by the clock's tick: a change made within a tick of the last look may
// leave the stamp as it was, so a recently changed file is looked at again.
bool iCloudEmulation::FileStamp::IsRecent() const
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Whole seconds are compared: a file changed at 100.9 is recent at 101.9 (difference 1) and no
    // longer at 102.1 (difference 2). A time in the future counts as recent.
    return exists && now.tv_sec - modified.tv_sec < 2;
}

iCloudEmulation& iCloudEmulation::Shared()
{
    static iCloudEmulation s_Shared;
    return s_Shared;
}

// Assigns a fresh object, so unwritten changes are lost. The old folder watch is closed by the
// move assignment of FolderWatch.
void iCloudEmulation::Reset()
{
    *this = iCloudEmulation();
}

bool iCloudEmulation::OpenInSandbox(std::string* error)
{
    return Open(GetSandboxHome() + "/Library/iCloud", error);
}

bool iCloudEmulation::Open(const std::string& folder, std::string* error)
{
    Reset();
    // Set before anything can fail, so Poll works even when Open returns false.
    m_Open = true;
    m_Folder = folder;
    if (!MakeFolder(GetDocumentsFolder(), error) || !MakeFolder(GetServerFolder(), error))
        return false;
    // Set before the first look, so that no change after it goes unseen.
    WatchFolders();
    SweepAtomicWriteLeftovers(m_Folder);
    ReadAccount(&m_AccountProblem);
    m_AccountStamp = StampOf(m_Folder + "/Account.json");
    const std::string path = GetStorePath();
    std::string reason;
    bool cannotRead = false;
    // There are three outcomes: true for a store that was read or does not exist yet, false with
    // cannotRead set when the content is unknown, and false without it when the content is
    // damaged. The branches below treat them differently because only damaged content may be moved
    // away.
    const bool read = ReadStore(&m_Store, &reason, &cannotRead);
    if (!read && cannotRead)
    {
        // What the file holds is unknown: it stays for the next start, and this run's changes stay
        // in memory.
        m_StoreNotRead = true;
        // From here on Flush refuses to write, while Find, Set and Remove go on working in memory.
        if (error != nullptr)
            *error =
                "The cloud key-value store could not be read (" + reason +
                "); it is kept as it is and read again at the next start, and nothing is written over it "
                "in this run";
        m_Written.clear();
        m_StoreStamp = StampOf(path);
        return false;
    }
    if (!read)
    {
        // Kept for whoever wants to look at it; the store keeps what was read before the damage and
        // writes it into a new file at the next write.
        std::string aside;
        const std::string kept = m_Store.empty() ? "the store starts empty"
                                                 : "the store keeps the " + std::to_string(m_Store.size()) +
                                                       " keys read before the damage";
        std::string text = "The cloud key-value store '" + path + "' is unreadable (" + reason + ")";
        if (MoveDamagedFileAside(path, &aside))
            text += "; it was moved to '" + aside + "' and " + kept;
        else
        {
            // Never written over while it is not kept elsewhere.
            m_StoreNotRead = true;
            text += std::string("; it could not be moved aside (") + strerror(errno) + ") and " + kept +
                    ", writing nothing over it in this run";
        }
        if (error != nullptr)
            *error = text;
        // Marks the rescued keys as unwritten. Without this, Flush would find nothing dirty and
        // return before making the new file.
        for (const auto& entry : m_Store)
            m_Dirty[entry.first] = true;
        m_Written.clear();
        // Taken after the move, so the merge does not mistake the moved file for a change by
        // another device.
        m_StoreStamp = StampOf(path);
        return false;
    }
    // The file and memory agree at this point, and later merges compare against this copy.
    m_Written = m_Store;
    m_StoreStamp = StampOf(path);
    return true;
}

bool iCloudEmulation::ReadStore(std::map<std::string, CloudValue>* store, std::string* error,
                                bool* cannotRead) const
{
    store->clear();
    const std::string path = GetStorePath();
    std::string bytes;
    const SavedFileRead read = ReadSavedFile(path, &bytes, kMaxStoreBytes, error);
    // No file yet is a valid, empty store.
    if (read == kSavedFileMissing)
        return true;
    if (read == kSavedFileCannotRead)
    {
        if (cannotRead != nullptr)
            *cannotRead = true;
        return false;
    }
    // Any other result short of a full read is reported as damage, with cannotRead left unset.
    if (read != kSavedFileRead)
        return false;
    CloudValue root;
    if (!ParseCloudJson(bytes, &root, error))
    {
        // The members read whole before the damage.
        if (root.kind == CloudValue::kObject)
            *store = std::move(root.members);
        return false;
    }
    if (root.kind != CloudValue::kObject)
    {
        *error = "not a JSON object";
        return false;
    }
    *store = std::move(root.members);
    return true;
}

bool iCloudEmulation::ReadAccount(std::string* error)
{
    // The defaults come first, so each early return leaves a signed-in account with the default
    // token and entitlements.
    m_SignedIn = true;
    m_IdentityToken = kDefaultIdentityToken;
    m_Entitlements = true;
    error->clear();
    std::string bytes;
    CloudValue account;
    const SavedFileRead read = ReadSavedFile(m_Folder + "/Account.json", &bytes, kMaxAccountBytes, error);
    if (read != kSavedFileRead)
    {
        if (read == kSavedFileMissing)
            error->clear();
        // A missing file is no problem and its error text is cleared. For other read failures the
        // text stays and Poll reports it.
        return read == kSavedFileMissing;
    }
    // Content that is not a JSON object also means the defaults, and leaves the error text empty.
    if (!ParseCloudJson(bytes, &account, nullptr) || account.kind != CloudValue::kObject)
        return true;
    // A member of the wrong type is ignored like a missing one: "signedIn":"no" is a string, so
    // the account stays signed in.
    auto flag = [&account](const char* key, bool fallback)
    {
        const auto found = account.members.find(key);
        return found != account.members.end() && found->second.kind == CloudValue::kBool
                   ? found->second.boolean
                   : fallback;
    };
    m_SignedIn = flag("signedIn", true);
    m_Entitlements = flag("entitlements", true);
    const auto token = account.members.find("identityToken");
    if (token != account.members.end() && token->second.kind == CloudValue::kString)
        m_IdentityToken = token->second.text;
    return true;
}

iCloudEmulation::FolderWatch& iCloudEmulation::FolderWatch::operator=(FolderWatch&& other) noexcept
{
    // Assigning a watch to itself would otherwise close the descriptor it should keep.
    if (this != &other)
    {
        Close();
        fd = other.fd;
        // Leaves one owner for the descriptor, so that it is not closed twice.
        other.fd = -1;
    }
    return *this;
}

void iCloudEmulation::FolderWatch::Close()
{
    // Zero is a valid descriptor and -1 means none, so closing again does nothing.
    if (fd >= 0)
        close(fd);
    fd = -1;
}

void iCloudEmulation::WatchFolders()
{
    // Any earlier watch goes first, and the count of unwatched turns starts over, whether or not
    // the new watch succeeds.
    m_Watch.Close();
    m_TurnsUnwatched = 0;
    // Non-blocking, because TakeChanges reads until nothing is left and must not stall the turn.
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    const uint32_t mask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM |
                          IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
    for (const std::string& folder : {m_Folder, GetDocumentsFolder(), GetServerFolder()})
    {
        // All three folders are watched or none is. A partial watch would hide changes in the
        // folder left out, while having no watch makes TakeChanges ask for a look every turn.
        if (inotify_add_watch(fd, folder.c_str(), mask) < 0)
        {
            close(fd);
            return;
        }
    }
    m_Watch.fd = fd;
}

bool iCloudEmulation::TakeChanges()
{
    if (m_Watch.fd < 0)
    {
        // Out of watches, or a folder gone: look every turn, and try again now and then.
        if (++m_TurnsUnwatched >= kTurnsBetweenWatches)
            WatchFolders();
        return true;
    }
    bool changed = false;
    bool lost = false;
    // Aligned for the event structure because events are read in place through a cast pointer.
    alignas(inotify_event) char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(m_Watch.fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        // The queue is empty, which is the normal way out of the loop.
        if (got < 0 && errno == EAGAIN)
            break;
        if (got <= 0)
        {
            // An unexpected error or an empty read means the watch can no longer be relied on.
            lost = true;
            break;
        }
        changed = true;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;)
        {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A folder removed or moved, or events dropped: the watch no longer tells everything.
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))
                lost = true;
            // Events vary in length: a 16-byte header and then len bytes of name, so a len of 16
            // moves on by 32.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    // The new watch is in place before the caller looks at the files, so a change made in between
    // is caught by one or the other. A lost watch counts as a change, because events may be
    // missing.
    if (lost)
        WatchFolders();
    return changed || lost;
}

const CloudValue* iCloudEmulation::Find(const std::string& key) const
{
    const auto found = m_Store.find(key);
    // Points into the store itself, so it must not be used after the key is removed or the store
    // is reset.
    return found != m_Store.end() ? &found->second : nullptr;
}

void iCloudEmulation::Set(const std::string& key, const CloudValue& value)
{
    m_Store[key] = value;
    // Marked even when the value is the same as before, so the next Flush writes the file.
    m_Dirty[key] = true;
}

void iCloudEmulation::Remove(const std::string& key)
{
    // A key that is neither in memory nor in the last known file needs no write, so removing it
    // leaves the store unmarked.
    if (m_Store.erase(key) > 0 || m_Written.count(key) > 0)
        m_Dirty[key] = true;
}

void iCloudEmulation::RemoveAll()
{
    // Marked before the clear, which would take the names away.
    for (const auto& entry : m_Store)
        m_Dirty[entry.first] = true;
    m_Store.clear();
}

std::vector<std::string> iCloudEmulation::Keys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : m_Store)
        keys.push_back(entry.first);
    return keys;
}

bool iCloudEmulation::Flush(std::string* error)
{
    // With nothing to write the file is not even looked at; merging is then left to Poll.
    if (m_Dirty.empty())
        return true;
    if (m_StoreNotRead)
    {
        if (error != nullptr)
            *error = "The cloud key-value store '" + GetStorePath() +
                     "' could not be read at start; this run's changes are kept in memory only";
        return false;
    }
    // Never over another device's change that has not been seen yet.
    if (!MergeOtherDevices(error))
        return false;
    // The whole store is written, not just the dirty keys, so the merge above must already have
    // brought in the keys another device added.
    CloudValue root;
    root.kind = CloudValue::kObject;
    root.members = m_Store;
    std::string text;
    if (!WriteCloudJson(root, &text))
    {
        if (error != nullptr)
            *error = "The cloud key-value store '" + GetStorePath() + "' holds a value JSON cannot write";
        return false;
    }
    text += '\n';
    std::string reason;
    // The folder is made again in case it was removed while running.
    if (!MakeFolder(m_Folder, &reason) ||
        !WriteFileAtomically(GetStorePath(), text.data(), text.size(), &reason))
    {
        if (error != nullptr)
            *error = reason;
        return false;
    }
    // Updated only after a successful write; on failure the keys stay dirty and a later Flush
    // tries again.
    m_Written = m_Store;
    m_Dirty.clear();
    // Remembers the file just written, so the next merge does not take it for another device's.
    m_StoreStamp = StampOf(GetStorePath());
    return true;
}

bool iCloudEmulation::IsInCloud(const std::string& name) const
{
    // The documents folder holds the downloaded files and the server folder those that exist only
    // remotely; a file in either one is in the cloud.
    return IsFile(GetDocumentsFolder() + "/" + name) || IsFile(GetServerFolder() + "/" + name);
}

bool iCloudEmulation::IsDownloaded(const std::string& name) const
{
    return IsFile(GetDocumentsFolder() + "/" + name);
}

void iCloudEmulation::StartDownload(const std::string& name)
{
    // A name is queued once however often it is asked for. Whether a server copy exists is checked
    // later, in Poll.
    if (std::find(m_Downloads.begin(), m_Downloads.end(), name) == m_Downloads.end())
        m_Downloads.push_back(name);
}

bool iCloudEmulation::AddFile(const std::string& localPath, const std::string& name, std::string* error)
{
    // The error pointer is written without a check here and in Evict, so unlike in Flush it must
    // not be null.
    if (!IsFile(localPath))
    {
        *error = "there is no file '" + localPath + "' to add to the cloud";
        return false;
    }
    std::string reason;
    if (!MakeFolder(GetDocumentsFolder(), &reason))
    {
        *error = reason;
        return false;
    }
    const std::string target = GetDocumentsFolder() + "/" + name;
    // One rename: the document is whole in one place or the other.
    if (rename(localPath.c_str(), target.c_str()) != 0)
    {
        *error = "could not move '" + localPath + "' to '" + target + "': " + strerror(errno);
        return false;
    }
    // Removed only after the rename succeeded, so a failed move leaves the server copy in place.
    remove((GetServerFolder() + "/" + name).c_str());
    return true;
}

bool iCloudEmulation::Evict(const std::string& name, std::string* error)
{
    const std::string local = GetDocumentsFolder() + "/" + name;
    if (!IsFile(local))
    {
        *error = "there is no local copy of '" + local + "' to evict";
        return false;
    }
    const std::string copy = GetServerFolder() + "/" + name;
    std::string reason;
    // The reason tells the two failures apart: MakeFolder fills it, whereas a failed rename leaves
    // it empty and errno is used.
    if (!MakeFolder(GetServerFolder(), &reason) || rename(local.c_str(), copy.c_str()) != 0)
    {
        *error = reason.empty() ? "could not evict '" + local + "': " + strerror(errno) : reason;
        return false;
    }
    return true;
}

std::vector<CloudDocumentEntry> iCloudEmulation::ListDocuments() const
{
    std::vector<CloudDocumentEntry> documents;
    for (const std::string& name : FilesIn(GetDocumentsFolder()))
        documents.push_back({name, true, ModifiedSeconds(GetDocumentsFolder() + "/" + name)});
    // A name present in both folders is listed once, as downloaded.
    for (const std::string& name : FilesIn(GetServerFolder()))
        if (!IsFile(GetDocumentsFolder() + "/" + name))
            documents.push_back({name, false, ModifiedSeconds(GetServerFolder() + "/" + name)});
    // Two sorted lists were joined, so a local "b" may come before a remote "a". Sorting again
    // gives the single order SameDocuments depends on.
    std::sort(documents.begin(), documents.end(),
              [](const CloudDocumentEntry& a, const CloudDocumentEntry& b)
              { return a.filename < b.filename; });
    return documents;
}

// True means that a write may go ahead: the file is unchanged, was merged or is damaged. False
// means its content is unknown, which makes Flush stop and Poll look again.
bool iCloudEmulation::MergeOtherDevices(std::string* error)
{
    const FileStamp store = StampOf(GetStorePath());
    // Another device replaces the file (a new inode), so its stamp always changes.
    if (store == m_StoreStamp)
        return true;
    std::map<std::string, CloudValue> theirs;
    std::string reason;
    bool cannotRead = false;
    if (!ReadStore(&theirs, &reason, &cannotRead))
    {
        // What a file that cannot be read now holds is unknown: it is looked at again, and nothing
        // is written over it meanwhile. A file another device broke is left for the next write here.
        if (cannotRead)
        {
            if (error != nullptr)
                *error = "The cloud key-value store changed by another device could not be read (" + reason +
                         "); this run's changes are kept in memory until it can be";
            return false;
        }
        // The stamp is remembered although nothing was merged, so the same damaged file is not
        // parsed again on every look.
        m_StoreStamp = store;
        return true;
    }
    m_StoreStamp = store;
    // Collects the keys of their file and of the last known one, each once, so keys that have
    // disappeared from the file are visited too.
    std::vector<std::string> keys;
    for (const auto& entry : theirs)
        keys.push_back(entry.first);
    for (const auto& entry : m_Written)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const std::string& key : keys)
    {
        const auto now = theirs.find(key);
        const auto was = m_Written.find(key);
        // Their file is merged per key: a key it lacks was set here after their copy was taken, so
        // it stays and goes back into the file at the next write.
        if (now == theirs.end())
        {
            // A key that was removed here as well is not in the store and needs no mark.
            if (m_Store.count(key) > 0)
                m_Dirty[key] = true;
            continue;
        }
        const bool same = (now == theirs.end()) == (was == m_Written.end()) &&
                          (now == theirs.end() || now->second == was->second);
        // If the file held 1 and this side set 2 without writing it, a file still holding 1 counts
        // as the same and the 2 stays dirty. A file that now holds 3 replaces the 2 and the key is
        // reported.
        if (same)
            continue;
        // Their change wins over one made here and not written yet.
        m_Store[key] = now->second;
        // Memory now equals the file for this key, so there is nothing left to write.
        m_Dirty.erase(key);
        // Flush merges as well, so several merges can happen between two polls; each key is still
        // reported once.
        if (std::find(m_ChangedElsewhere.begin(), m_ChangedElsewhere.end(), key) == m_ChangedElsewhere.end())
            m_ChangedElsewhere.push_back(key);
    }
    std::sort(m_ChangedElsewhere.begin(), m_ChangedElsewhere.end());
    // Done after the loop, whose iterators point into both maps.
    m_Written = std::move(theirs);
    return true;
}

CloudChanges iCloudEmulation::Poll()
{
    CloudChanges changes;
    if (!m_Open)
        return changes;

    // Reported by the first Poll after Open and not repeated until the next reset.
    if (!m_EntitlementsReported)
    {
        m_EntitlementsReported = true;
        changes.entitlementsMissing = !m_Entitlements;
    }

    // TakeChanges stands first so that it runs every turn. Behind a pending look it would be
    // skipped, leaving events unread.
    const bool look = TakeChanges() || m_LookPending;
    m_LookPending = false;
    if (look)
        ++m_Looks;
    // Without a look the old stamp is used again, so the comparisons below see no change and no
    // file is touched.
    const FileStamp account = look ? StampOf(m_Folder + "/Account.json") : m_AccountStamp;
    if (look && (account != m_AccountStamp || account.IsRecent()))
    {
        m_AccountStamp = account;
        const std::string before = GetIdentityToken();
        ReadAccount(&m_AccountProblem);
        // The tokens are compared, not the files, so rewriting the account with the same identity
        // is not reported as a change.
        changes.identityChanged = GetIdentityToken() != before;
    }
    // A problem is reported when its text changes, not every turn. Once it is gone the empty text
    // is remembered, so the same problem is reported if it returns.
    if (m_AccountProblem != m_AccountReported)
    {
        m_AccountReported = m_AccountProblem;
        changes.accountUnreadable = m_AccountProblem;
    }

    // Another device's store that could not be read now is looked at again next turn.
    if (look && !MergeOtherDevices())
        m_LookPending = true;
    // Hands over the keys and empties the collected list in one step, including those found by a
    // Flush since the last turn.
    changes.changedKeys.swap(m_ChangedElsewhere);

    const FileStamp documents = look ? StampOf(GetDocumentsFolder()) : m_DocumentsStamp;
    const FileStamp server = look ? StampOf(GetServerFolder()) : m_ServerStamp;
    // Rewriting a file in place does not alter the time of its folder, so under a watch each look
    // lists the documents again whatever the folder stamps say.
    if (!m_DocumentsReported || (look && (documents != m_DocumentsStamp || server != m_ServerStamp ||
                                          documents.IsRecent() || server.IsRecent() || IsWatching())))
    {
        m_DocumentsStamp = documents;
        m_ServerStamp = server;
        std::vector<CloudDocumentEntry> list = ListDocuments();
        // The first report goes out even when the list is empty.
        if (!m_DocumentsReported || !SameDocuments(list, m_ReportedDocuments))
        {
            changes.documentsChanged = true;
            changes.documents = list;
            m_ReportedDocuments = std::move(list);
        }
        m_DocumentsReported = true;
    }

    // Downloads asked for finish after this turn's report; the next one lists them.
    std::vector<std::string> downloads;
    // The queue is emptied first, so a name without a server copy is dropped and not tried every
    // turn.
    downloads.swap(m_Downloads);
    for (const std::string& name : downloads)
    {
        const std::string copy = GetServerFolder() + "/" + name;
        // An existing local document is not overwritten by the server copy.
        if (IsFile(copy) && !IsFile(GetDocumentsFolder() + "/" + name))
            rename(copy.c_str(), (GetDocumentsFolder() + "/" + name).c_str());
    }
    return changes;
}
