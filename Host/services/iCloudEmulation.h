#pragma once
// A local stand-in for the cloud key-value store and the cloud documents folder. Everything lives
// under "<sandbox>/Library/iCloud" unless a test names another folder:
//   KeyValueStore.json  the store: one JSON object of key to value (bool, integer, real, string,
//                       array or object), replaced in one step (a temporary name renamed into place)
//   Account.json        optional: {"signedIn": bool (true), "identityToken": text, "entitlements":
//                       bool (true)}; signed out, there is no token and no documents folder
//   Documents/          the cloud documents folder
//   Server/             the cloud's copies of files evicted from this device
// Another device is a process that rewrites KeyValueStore.json or Account.json, or changes the
// Documents folder; Poll notices it (the folders are watched with inotify, and looked at only after a
// change; every turn where a watch cannot be set) and reports the changes, merged with this
// process's own changes that are not written yet. Main thread only.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

// A value of the store: JSON's kinds, with integers kept apart from reals.
struct CloudValue
{
    enum Kind
    {
        kNull,
        kBool,
        kInteger,
        kReal,
        kString,
        kArray,
        kObject,
    };
    Kind kind = kNull;
    bool boolean = false;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;
    std::vector<CloudValue> elements;
    std::map<std::string, CloudValue> members;

    static CloudValue Bool(bool value);
    static CloudValue Integer(int64_t value);
    static CloudValue Real(double value);
    static CloudValue String(const std::string& value);
    bool operator==(const CloudValue& other) const;
    bool operator!=(const CloudValue& other) const { return !(*this == other); }
    // Whether it holds a null anywhere (the store keeps none).
    bool HoldsNull() const;
};

// JSON text to a value; false with the reason (and the offset) in error for text that is not one
// JSON value, is not UTF-8 (a lone surrogate escape included), nests deeper than 256 levels or has
// bytes after the value.
bool ParseCloudJson(const std::string& text, CloudValue* value, std::string* error);
// Compact JSON; reals always carry a '.' or an exponent so they read back as reals. False for a
// value holding a non-finite real (JSON has no text for it).
bool WriteCloudJson(const CloudValue& value, std::string* text);

// One plain path component: not empty, not "." or "..", no '/' or '\\'.
bool IsPlainCloudFileName(const std::string& name);

// What Poll found.
struct CloudChanges
{
    std::vector<std::string> changedKeys; // sorted; values changed or removed by another device
    bool identityChanged = false;
    bool documentsChanged = false;                    // the document list differs from the one last reported
    std::vector<struct CloudDocumentEntry> documents; // the new list when it does
    bool entitlementsMissing = false;                 // the first poll of a run whose account lacks them
    std::string accountUnreadable; // why Account.json could not be read, once for each new reason
};

struct CloudDocumentEntry
{
    std::string filename;
    bool isDownloaded = false;
    double contentChangedDate = 0.0; // seconds since 1970
};

class iCloudEmulation
{
public:
    static iCloudEmulation& Shared();

    // Opens the folder (made when missing) and reads the store and the account. A damaged store
    // file is moved aside to "KeyValueStore.json.unreadable" and the store keeps the keys read whole
    // before the damage (written into a new file at the next write). A store file whose open or
    // read fails, or a damaged one that cannot be moved aside, stays as it is and no flush of this
    // run writes over it. False in both cases, with the reason naming the file in error.
    // Temporary files of killed writers are removed.
    bool Open(const std::string& folder, std::string* error = nullptr);
    // The sandbox's folder.
    bool OpenInSandbox(std::string* error = nullptr);
    bool IsOpen() const { return m_Open; }
    std::string GetStorePath() const { return m_Folder + "/KeyValueStore.json"; }
    // Forgets everything; the next use opens the sandbox's folder again (tests).
    void Reset();

    // The key-value store. Setters keep the change in memory until Flush.
    const CloudValue* Find(const std::string& key) const;
    void Set(const std::string& key, const CloudValue& value);
    void Remove(const std::string& key);
    void RemoveAll();
    std::vector<std::string> Keys() const;
    // Writes the store when it has changes (after taking in another device's); false with the reason naming
    // the file in error (the changes stay pending).
    bool Flush(std::string* error = nullptr);

    // The account.
    bool IsSignedIn() const { return m_SignedIn; }
    // The token's text form as the platform prints it ("<0a1b 2c3d>"); empty when signed out.
    std::string GetIdentityToken() const { return m_SignedIn ? m_IdentityToken : std::string(); }

    // The documents folders; names are plain file names (checked by the caller).
    std::string GetDocumentsFolder() const { return m_Folder + "/Documents"; }
    std::string GetServerFolder() const { return m_Folder + "/Server"; }
    bool IsInCloud(const std::string& name) const;
    bool IsDownloaded(const std::string& name) const;
    // Asks for an evicted file; it arrives at the next Poll.
    void StartDownload(const std::string& name);
    // Moves localPath into the documents folder (replacing the cloud's copy); false with the reason
    // in error when the file is missing or the move fails.
    bool AddFile(const std::string& localPath, const std::string& name, std::string* error);
    // Moves the local copy to the cloud's copies; false when there is none.
    bool Evict(const std::string& name, std::string* error);
    // Every document, downloaded or not, by name; unfinished writes are left out.
    std::vector<CloudDocumentEntry> ListDocuments() const;

    // Finishes downloads and looks for what other devices changed.
    CloudChanges Poll();
    // The polls that looked at the files (tests: with nothing changed, a poll does not look).
    uint64_t GetLooks() const { return m_Looks; }
    bool IsWatching() const { return m_Watch.fd >= 0; }

private:
    // False when the file is damaged or could not be read; cannotRead tells the latter (the open or
    // a read failed).
    bool ReadStore(std::map<std::string, CloudValue>* store, std::string* error,
                   bool* cannotRead = nullptr) const;
    // False with the reason when Account.json is there but could not be read (the account keeps
    // its defaults).
    bool ReadAccount(std::string* error);
    // Whether anything in the folders may have changed since the last look.
    bool TakeChanges();
    void WatchFolders();
    // An inotify descriptor on the folder and its two documents folders, closed with it.
    struct FolderWatch
    {
        int fd = -1;
        FolderWatch() = default;
        FolderWatch(const FolderWatch&) = delete;
        FolderWatch& operator=(const FolderWatch&) = delete;
        FolderWatch(FolderWatch&& other) noexcept : fd(other.fd) { other.fd = -1; }
        FolderWatch& operator=(FolderWatch&& other) noexcept;
        ~FolderWatch() { Close(); }
        void Close();
    };
    // Takes in what another device wrote to the store since the last look.
    // False, with the reason, when another device's file is there and could not be read now; it is
    // read again at the next look.
    bool MergeOtherDevices(std::string* error = nullptr);
    struct FileStamp
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        int64_t size = 0;
        timespec modified{};
        bool operator==(const FileStamp& other) const;
        bool operator!=(const FileStamp& other) const { return !(*this == other); }
        bool IsRecent() const;
    };
    static FileStamp StampOf(const std::string& path);

    bool m_Open = false;
    // The store file could not be read at open, or could not be set aside: never written over.
    bool m_StoreNotRead = false;
    std::string m_Folder;
    std::map<std::string, CloudValue> m_Store;
    // The store as last read or written: what other devices' changes are measured against.
    std::map<std::string, CloudValue> m_Written;
    std::map<std::string, bool> m_Dirty;         // keys changed here since the last write
    std::vector<std::string> m_ChangedElsewhere; // not reported yet
    bool m_SignedIn = true;
    std::string m_IdentityToken;
    bool m_Entitlements = true;
    bool m_EntitlementsReported = false;
    FileStamp m_StoreStamp;
    FileStamp m_AccountStamp;
    FileStamp m_DocumentsStamp;
    FileStamp m_ServerStamp;
    bool m_DocumentsReported = false;
    std::vector<CloudDocumentEntry> m_ReportedDocuments;
    std::vector<std::string> m_Downloads;
    std::string m_AccountProblem;
    std::string m_AccountReported;
    FolderWatch m_Watch;
    bool m_LookPending = true;
    // Turns since a watch was last tried, while there is none.
    unsigned m_TurnsUnwatched = 0;
    uint64_t m_Looks = 0;
};
