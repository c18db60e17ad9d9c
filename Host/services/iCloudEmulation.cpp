#include "Host/services/iCloudEmulation.h"

#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Host/app/AtomicFile.h"
#include "Host/app/Sandbox.h"
#include "Host/services/JsonText.h"

namespace
{
const int kMaximumNesting = 256;

class JsonReader
{
public:
    explicit JsonReader(const std::string& text) : m_Text(text) {}

    bool Read(CloudValue* value, std::string* error)
    {
        SkipSpace();
        if (!Value(value, 0))
            return Fail(error);
        SkipSpace();
        if (m_At != m_Text.size())
        {
            m_Reason = "text after the value";
            return Fail(error);
        }
        return true;
    }

private:
    bool Fail(std::string* error) const
    {
        if (error != nullptr)
            *error = m_Reason + " at offset " + std::to_string(m_At);
        return false;
    }

    bool Refuse(const char* reason)
    {
        m_Reason = reason;
        return false;
    }

    void SkipSpace()
    {
        while (m_At < m_Text.size() &&
               (m_Text[m_At] == ' ' || m_Text[m_At] == '\t' || m_Text[m_At] == '\n' || m_Text[m_At] == '\r'))
            ++m_At;
    }

    bool Word(const char* word)
    {
        const size_t length = strlen(word);
        if (m_Text.compare(m_At, length, word) != 0)
            return Refuse("unknown word");
        m_At += length;
        return true;
    }

    bool Value(CloudValue* value, int depth)
    {
        if (m_At >= m_Text.size())
            return Refuse("missing value");
        const char c = m_Text[m_At];
        if (c == '{' || c == '[')
        {
            if (depth >= kMaximumNesting)
                return Refuse("nesting deeper than 256 levels");
            return c == '{' ? Object(value, depth + 1) : Array(value, depth + 1);
        }
        if (c == '"')
        {
            value->kind = CloudValue::kString;
            return String(&value->text);
        }
        if (c == 't' || c == 'f')
        {
            *value = CloudValue::Bool(c == 't');
            return Word(c == 't' ? "true" : "false");
        }
        if (c == 'n')
        {
            *value = CloudValue();
            return Word("null");
        }
        return Number(value);
    }

    bool Object(CloudValue* value, int depth)
    {
        value->kind = CloudValue::kObject;
        ++m_At;
        SkipSpace();
        if (m_At < m_Text.size() && m_Text[m_At] == '}')
            return ++m_At, true;
        for (;;)
        {
            SkipSpace();
            std::string key;
            if (m_At >= m_Text.size() || m_Text[m_At] != '"')
                return Refuse("expected a member name");
            if (!String(&key))
                return false;
            SkipSpace();
            if (m_At >= m_Text.size() || m_Text[m_At] != ':')
                return Refuse("expected ':'");
            ++m_At;
            SkipSpace();
            CloudValue member;
            if (!Value(&member, depth))
                return false;
            value->members[key] = std::move(member);
            SkipSpace();
            if (m_At < m_Text.size() && m_Text[m_At] == ',')
            {
                ++m_At;
                continue;
            }
            if (m_At < m_Text.size() && m_Text[m_At] == '}')
                return ++m_At, true;
            return Refuse("expected ',' or '}'");
        }
    }

    bool Array(CloudValue* value, int depth)
    {
        value->kind = CloudValue::kArray;
        ++m_At;
        SkipSpace();
        if (m_At < m_Text.size() && m_Text[m_At] == ']')
            return ++m_At, true;
        for (;;)
        {
            SkipSpace();
            CloudValue element;
            if (!Value(&element, depth))
                return false;
            value->elements.push_back(std::move(element));
            SkipSpace();
            if (m_At < m_Text.size() && m_Text[m_At] == ',')
            {
                ++m_At;
                continue;
            }
            if (m_At < m_Text.size() && m_Text[m_At] == ']')
                return ++m_At, true;
            return Refuse("expected ',' or ']'");
        }
    }

    bool Hex4(uint32_t* code)
    {
        if (m_At + 4 > m_Text.size())
            return Refuse("short \\u escape");
        uint32_t result = 0;
        for (int i = 0; i < 4; ++i)
        {
            const char c = m_Text[m_At++];
            result <<= 4;
            if (c >= '0' && c <= '9')
                result |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                result |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                result |= uint32_t(c - 'A' + 10);
            else
                return Refuse("bad \\u escape");
        }
        *code = result;
        return true;
    }

    static void AppendUtf8(uint32_t code, std::string* out)
    {
        if (code < 0x80)
            *out += char(code);
        else if (code < 0x800)
        {
            *out += char(0xC0 | (code >> 6));
            *out += char(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            *out += char(0xE0 | (code >> 12));
            *out += char(0x80 | ((code >> 6) & 0x3F));
            *out += char(0x80 | (code & 0x3F));
        }
        else
        {
            *out += char(0xF0 | (code >> 18));
            *out += char(0x80 | ((code >> 12) & 0x3F));
            *out += char(0x80 | ((code >> 6) & 0x3F));
            *out += char(0x80 | (code & 0x3F));
        }
    }

    bool String(std::string* out)
    {
        ++m_At;
        while (m_At < m_Text.size())
        {
            const char c = m_Text[m_At++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return Refuse("control character in a string");
            if (c != '\\')
            {
                *out += c;
                continue;
            }
            if (m_At >= m_Text.size())
                break;
            const char escape = m_Text[m_At++];
            switch (escape)
            {
            case '"':
            case '\\':
            case '/':
                *out += escape;
                break;
            case 'b':
                *out += '\b';
                break;
            case 'f':
                *out += '\f';
                break;
            case 'n':
                *out += '\n';
                break;
            case 'r':
                *out += '\r';
                break;
            case 't':
                *out += '\t';
                break;
            case 'u':
            {
                uint32_t code = 0;
                if (!Hex4(&code))
                    return false;
                if (code >= 0xD800 && code < 0xDC00 && m_Text.compare(m_At, 2, "\\u") == 0)
                {
                    const size_t mark = m_At;
                    m_At += 2;
                    uint32_t low = 0;
                    if (Hex4(&low) && low >= 0xDC00 && low < 0xE000)
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    else
                        m_At = mark;
                }
                // A lone surrogate has no UTF-8 form.
                AppendUtf8(code >= 0xD800 && code < 0xE000 ? 0xFFFD : code, out);
                break;
            }
            default:
                return Refuse("bad escape");
            }
        }
        return Refuse("unterminated string");
    }

    bool Number(CloudValue* value)
    {
        const size_t start = m_At;
        bool real = false;
        if (m_At < m_Text.size() && m_Text[m_At] == '-')
            ++m_At;
        const size_t digits = m_At;
        while (m_At < m_Text.size() && isdigit(static_cast<unsigned char>(m_Text[m_At])))
            ++m_At;
        if (m_At == digits)
            return Refuse("not a value");
        if (m_At < m_Text.size() && m_Text[m_At] == '.')
        {
            real = true;
            const size_t fraction = ++m_At;
            while (m_At < m_Text.size() && isdigit(static_cast<unsigned char>(m_Text[m_At])))
                ++m_At;
            if (m_At == fraction)
                return Refuse("digits expected after '.'");
        }
        if (m_At < m_Text.size() && (m_Text[m_At] == 'e' || m_Text[m_At] == 'E'))
        {
            real = true;
            ++m_At;
            if (m_At < m_Text.size() && (m_Text[m_At] == '+' || m_Text[m_At] == '-'))
                ++m_At;
            const size_t exponent = m_At;
            while (m_At < m_Text.size() && isdigit(static_cast<unsigned char>(m_Text[m_At])))
                ++m_At;
            if (m_At == exponent)
                return Refuse("digits expected in the exponent");
        }
        const char* first = m_Text.data() + start;
        const char* last = m_Text.data() + m_At;
        if (!real)
        {
            int64_t integer = 0;
            const std::from_chars_result result = std::from_chars(first, last, integer);
            if (result.ec == std::errc() && result.ptr == last)
            {
                *value = CloudValue::Integer(integer);
                return true;
            }
            // Beyond 64 bits: kept as a real.
        }
        double number = 0.0;
        const std::from_chars_result result = std::from_chars(first, last, number);
        if (result.ec != std::errc() || result.ptr != last || !std::isfinite(number))
            return Refuse("number out of range");
        *value = CloudValue::Real(number);
        return true;
    }

    const std::string& m_Text;
    size_t m_At = 0;
    std::string m_Reason;
};

bool Write(const CloudValue& value, std::string* out)
{
    switch (value.kind)
    {
    case CloudValue::kNull:
        *out += "null";
        return true;
    case CloudValue::kBool:
        *out += value.boolean ? "true" : "false";
        return true;
    case CloudValue::kInteger:
        *out += std::to_string(value.integer);
        return true;
    case CloudValue::kReal:
    {
        if (!std::isfinite(value.real))
            return false;
        char text[64];
        const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value.real);
        std::string number(text, result.ptr);
        if (number.find_first_of(".eE") == std::string::npos)
            number += ".0";
        *out += number;
        return true;
    }
    case CloudValue::kString:
        *out += JsonQuoted(value.text);
        return true;
    case CloudValue::kArray:
        *out += '[';
        for (size_t i = 0; i < value.elements.size(); ++i)
        {
            if (i > 0)
                *out += ',';
            if (!Write(value.elements[i], out))
                return false;
        }
        *out += ']';
        return true;
    case CloudValue::kObject:
    {
        *out += '{';
        bool first = true;
        for (const auto& member : value.members)
        {
            if (!first)
                *out += ',';
            first = false;
            *out += JsonQuoted(member.first);
            *out += ':';
            if (!Write(member.second, out))
                return false;
        }
        *out += '}';
        return true;
    }
    }
    return false;
}

bool ReadWholeFile(const std::string& path, std::string* bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes->assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return !file.bad();
}

bool MakeFolder(const std::string& path, std::string* error)
{
    std::string partial;
    size_t at = 0;
    while (at != std::string::npos)
    {
        at = path.find('/', at + 1);
        partial = path.substr(0, at);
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
    const size_t suffix = sizeof(kScriptPartial) - 1;
    return IsAtomicWriteTemporaryName(name) ||
           (name.size() > suffix && name.compare(name.size() - suffix, suffix, kScriptPartial) == 0);
}

// Regular files directly in folder, by name.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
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
    if (stat(path.c_str(), &info) != 0)
        return 0.0;
    return double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9;
}

bool SameDocuments(const std::vector<CloudDocumentEntry>& a, const std::vector<CloudDocumentEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].filename != b[i].filename || a[i].isDownloaded != b[i].isDownloaded ||
            a[i].contentChangedDate != b[i].contentChangedDate)
            return false;
    return true;
}

const char kDefaultIdentityToken[] = "<6c6f6361 6c2d6163 636f756e 74>";
} // namespace

CloudValue CloudValue::Bool(bool value)
{
    CloudValue result;
    result.kind = kBool;
    result.boolean = value;
    return result;
}

CloudValue CloudValue::Integer(int64_t value)
{
    CloudValue result;
    result.kind = kInteger;
    result.integer = value;
    return result;
}

CloudValue CloudValue::Real(double value)
{
    CloudValue result;
    result.kind = kReal;
    result.real = value;
    return result;
}

CloudValue CloudValue::String(const std::string& value)
{
    CloudValue result;
    result.kind = kString;
    result.text = value;
    return result;
}

bool CloudValue::operator==(const CloudValue& other) const
{
    if (kind != other.kind)
        return false;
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
    return JsonReader(text).Read(value, error);
}

bool WriteCloudJson(const CloudValue& value, std::string* text)
{
    text->clear();
    return Write(value, text);
}

bool IsPlainCloudFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

bool iCloudEmulation::FileStamp::operator==(const FileStamp& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

iCloudEmulation::FileStamp iCloudEmulation::StampOf(const std::string& path)
{
    FileStamp stamp;
    struct stat info;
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
    return exists && now.tv_sec - modified.tv_sec < 2;
}

iCloudEmulation& iCloudEmulation::Shared()
{
    static iCloudEmulation s_Shared;
    return s_Shared;
}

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
    m_Open = true;
    m_Folder = folder;
    if (!MakeFolder(GetDocumentsFolder(), error) || !MakeFolder(GetServerFolder(), error))
        return false;
    SweepAtomicWriteLeftovers(m_Folder);
    ReadAccount();
    m_AccountStamp = StampOf(m_Folder + "/Account.json");
    const std::string path = GetStorePath();
    std::string reason;
    if (!ReadStore(&m_Store, &reason))
    {
        // Kept for whoever wants to look at it; the store keeps what was read before the damage and
        // writes it into a new file at the next write.
        const std::string aside = path + ".unreadable";
        const std::string kept = m_Store.empty() ? "the store starts empty"
                                                 : "the store keeps the " + std::to_string(m_Store.size()) +
                                                       " keys read before the damage";
        std::string text = "The cloud key-value store '" + path + "' is unreadable (" + reason + ")";
        if (rename(path.c_str(), aside.c_str()) == 0)
            text += "; it was moved to '" + aside + "' and " + kept;
        else
            text += std::string("; it could not be moved aside (") + strerror(errno) + ") and " + kept;
        if (error != nullptr)
            *error = text;
        for (const auto& entry : m_Store)
            m_Dirty[entry.first] = true;
        m_Written.clear();
        m_StoreStamp = StampOf(path);
        return false;
    }
    m_Written = m_Store;
    m_StoreStamp = StampOf(path);
    return true;
}

bool iCloudEmulation::ReadStore(std::map<std::string, CloudValue>* store, std::string* error) const
{
    store->clear();
    const std::string path = GetStorePath();
    struct stat info;
    if (stat(path.c_str(), &info) != 0 && errno == ENOENT)
        return true;
    std::string bytes;
    if (!S_ISREG(info.st_mode) || !ReadWholeFile(path, &bytes))
    {
        *error = "not a readable file";
        return false;
    }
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

void iCloudEmulation::ReadAccount()
{
    m_SignedIn = true;
    m_IdentityToken = kDefaultIdentityToken;
    m_Entitlements = true;
    std::string bytes;
    CloudValue account;
    if (!ReadWholeFile(m_Folder + "/Account.json", &bytes) || !ParseCloudJson(bytes, &account, nullptr) ||
        account.kind != CloudValue::kObject)
        return;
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
}

const CloudValue* iCloudEmulation::Find(const std::string& key) const
{
    const auto found = m_Store.find(key);
    return found != m_Store.end() ? &found->second : nullptr;
}

void iCloudEmulation::Set(const std::string& key, const CloudValue& value)
{
    m_Store[key] = value;
    m_Dirty[key] = true;
}

void iCloudEmulation::Remove(const std::string& key)
{
    if (m_Store.erase(key) > 0 || m_Written.count(key) > 0)
        m_Dirty[key] = true;
}

void iCloudEmulation::RemoveAll()
{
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
    if (m_Dirty.empty())
        return true;
    // Never over another device's change that has not been seen yet.
    MergeOtherDevices();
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
    if (!MakeFolder(m_Folder, &reason) ||
        !WriteFileAtomically(GetStorePath(), text.data(), text.size(), &reason))
    {
        if (error != nullptr)
            *error = reason;
        return false;
    }
    m_Written = m_Store;
    m_Dirty.clear();
    m_StoreStamp = StampOf(GetStorePath());
    return true;
}

bool iCloudEmulation::IsInCloud(const std::string& name) const
{
    return IsFile(GetDocumentsFolder() + "/" + name) || IsFile(GetServerFolder() + "/" + name);
}

bool iCloudEmulation::IsDownloaded(const std::string& name) const
{
    return IsFile(GetDocumentsFolder() + "/" + name);
}

void iCloudEmulation::StartDownload(const std::string& name)
{
    if (std::find(m_Downloads.begin(), m_Downloads.end(), name) == m_Downloads.end())
        m_Downloads.push_back(name);
}

bool iCloudEmulation::AddFile(const std::string& localPath, const std::string& name, std::string* error)
{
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
    for (const std::string& name : FilesIn(GetServerFolder()))
        if (!IsFile(GetDocumentsFolder() + "/" + name))
            documents.push_back({name, false, ModifiedSeconds(GetServerFolder() + "/" + name)});
    std::sort(documents.begin(), documents.end(),
              [](const CloudDocumentEntry& a, const CloudDocumentEntry& b)
              { return a.filename < b.filename; });
    return documents;
}

void iCloudEmulation::MergeOtherDevices()
{
    const FileStamp store = StampOf(GetStorePath());
    // Another device replaces the file (a new inode), so its stamp always changes.
    if (store == m_StoreStamp)
        return;
    m_StoreStamp = store;
    std::map<std::string, CloudValue> theirs;
    std::string reason;
    // A file another device broke is left for the next write here.
    if (!ReadStore(&theirs, &reason))
        return;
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
            if (m_Store.count(key) > 0)
                m_Dirty[key] = true;
            continue;
        }
        const bool same = (now == theirs.end()) == (was == m_Written.end()) &&
                          (now == theirs.end() || now->second == was->second);
        if (same)
            continue;
        // Their change wins over one made here and not written yet.
        m_Store[key] = now->second;
        m_Dirty.erase(key);
        if (std::find(m_ChangedElsewhere.begin(), m_ChangedElsewhere.end(), key) == m_ChangedElsewhere.end())
            m_ChangedElsewhere.push_back(key);
    }
    std::sort(m_ChangedElsewhere.begin(), m_ChangedElsewhere.end());
    m_Written = std::move(theirs);
}

CloudChanges iCloudEmulation::Poll()
{
    CloudChanges changes;
    if (!m_Open)
        return changes;

    if (!m_EntitlementsReported)
    {
        m_EntitlementsReported = true;
        changes.entitlementsMissing = !m_Entitlements;
    }

    const FileStamp account = StampOf(m_Folder + "/Account.json");
    if (account != m_AccountStamp || account.IsRecent())
    {
        m_AccountStamp = account;
        const std::string before = GetIdentityToken();
        ReadAccount();
        changes.identityChanged = GetIdentityToken() != before;
    }

    MergeOtherDevices();
    changes.changedKeys.swap(m_ChangedElsewhere);

    const FileStamp documents = StampOf(GetDocumentsFolder());
    const FileStamp server = StampOf(GetServerFolder());
    if (!m_DocumentsReported || documents != m_DocumentsStamp || server != m_ServerStamp ||
        documents.IsRecent() || server.IsRecent())
    {
        m_DocumentsStamp = documents;
        m_ServerStamp = server;
        std::vector<CloudDocumentEntry> list = ListDocuments();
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
    downloads.swap(m_Downloads);
    for (const std::string& name : downloads)
    {
        const std::string copy = GetServerFolder() + "/" + name;
        if (IsFile(copy) && !IsFile(GetDocumentsFolder() + "/" + name))
            rename(copy.c_str(), (GetDocumentsFolder() + "/" + name).c_str());
    }
    return changes;
}
