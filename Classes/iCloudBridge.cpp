/*
 * Serves cloud key-value and document calls from scripts by passing them to one shared service,
 * and posts what changed back to a script object. A native first offers its call to the shared
 * channel; while that is recording, the native returns a neutral result before the service is
 * opened. Otherwise the first use opens the store and hooks a turn function into the main run loop
 * plus a flush at process exit. Setters change only the service's state, and the next turn writes
 * it, then polls for changes and posts them.
 */
#include "Classes/iCloudBridge.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Host/app/RunLoop.h"
#include "Host/app/Sandbox.h"
#include "Host/services/iCloudEmulation.h"
#include "Runtime/core/log/Log.h"

#define VELTO_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
const char kReceiver[] = "iCloudManager";

// Shared by both directions: Post sends through it, and the natives note their calls in it while
// recording is on.
ServiceBridgeChannel s_Channel;

using service_bridge::Arg;

void Post(const char* method, const std::string& text)
{
    s_Channel.Post(kReceiver, method, text);
}

// A null string is the empty one.
std::string TextOf(const char* text)
{
    // Keeps a null pointer out of the std::string constructor, which must not be given one. A null
    // key and an empty key therefore name the same entry.
    return text != nullptr ? text : "";
}

// Results the calling layer copies and frees.
char* NewText(const std::string& text)
{
    // strdup allocates with malloc, so the matching release is free and not delete.
    return strdup(text.c_str());
}

std::string Json(const CloudValue& value)
{
    std::string text;
    WriteCloudJson(value, &text);
    return text;
}

// Overloads the Arg brought in by the using declaration, so natives can note text and integers
// alike.
std::string Arg(int32_t value)
{
    return std::to_string(value);
}

std::string ArgD(double value)
{
    // Seventeen significant digits tell any two doubles apart, so 0.1 is noted as
    // 0.10000000000000001. The longest results, such as -2.2250738585072014e-308 with 24
    // characters, fit the buffer.
    char text[40];
    snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

// The engine's log is gone by then: a failure is told on standard error.
void FlushAtExit()
{
    // Takes the shared service directly because Service() could open a store during exit. Flush is
    // likewise called directly, since FlushiCloudStore reports through the engine's log.
    iCloudEmulation& service = iCloudEmulation::Shared();
    std::string error;
    if (service.IsOpen() && !service.Flush(&error))
        fprintf(stderr, "iCloud: the key-value changes are not written: %s\n", error.c_str());
}

// Opens the store on first use and returns the service even when opening fails; the next call then
// tries again, because IsOpen is still false.
iCloudEmulation& Service()
{
    iCloudEmulation& service = iCloudEmulation::Shared();
    if (service.IsOpen())
        return service;
    std::string error;
    if (!service.OpenInSandbox(&error))
        VELTO_LOG_ERROR(error.c_str());
    // The hook is installed once even if this attempt to open failed. The turn function and the
    // exit flush both do nothing while the store is closed, so they can wait for a later success.
    static bool s_Hooked = false;
    if (!s_Hooked)
    {
        s_Hooked = true;
        // Changes are written and other devices' changes reported between frames, never inside a
        // native call.
        RunLoop::Main().AddSource(&RuniCloudBridgeTurn);
        atexit(&FlushAtExit);
    }
    return service;
}

// Document names reach the file system: one plain component, checked here as well as in scripts.
bool CheckedName(const char* name)
{
    // The null test must come first, as the name is then read as text. Callers rely on a true
    // result meaning that name is not null.
    if (name != nullptr && IsPlainCloudFileName(name))
        return true;
    const std::string text =
        "iCloud: the document name " + Arg(name) + " is not a plain file name; the request is refused.";
    VELTO_LOG_ERROR(text.c_str());
    return false;
}

// The integer value of a stored object, as the platform's number and string objects give it.
int32_t IntegerValue(const CloudValue& value)
{
    switch (value.kind)
    {
    case CloudValue::kBool:
        return value.boolean ? 1 : 0;
    case CloudValue::kInteger:
        return static_cast<int32_t>(value.integer);
    case CloudValue::kReal:
        // Comparisons with NaN are false, so without this test it would reach the cast below,
        // which is undefined for it.
        if (std::isnan(value.real))
            return 0;
        // Clamps before converting, since casting a double outside the int range is undefined. 3e9
        // gives 2147483647, while 2.9 gives 2 and -2.9 gives -2.
        return value.real >= double(INT_MAX)   ? INT_MAX
               : value.real <= double(INT_MIN) ? INT_MIN
                                               : int32_t(value.real);
    case CloudValue::kString:
    {
        // Parsing stops at the first character that is not a digit: "12abc" gives 12 and "abc"
        // gives 0. Numbers too long even for long long saturate there and are then clamped to the
        // int range.
        const long long parsed = strtoll(value.text.c_str(), nullptr, 10);
        return parsed > INT_MAX ? INT_MAX : parsed < INT_MIN ? INT_MIN : int32_t(parsed);
    }
    default:
        return 0;
    }
}

// Text, arrays and objects give 0.0. BoolValue deals with strings itself before it falls back on
// this.
double RealValue(const CloudValue& value)
{
    switch (value.kind)
    {
    case CloudValue::kBool:
        return value.boolean ? 1.0 : 0.0;
    case CloudValue::kInteger:
        return double(value.integer);
    case CloudValue::kReal:
        return value.real;
    default:
        return 0.0;
    }
}

bool BoolValue(const CloudValue& value)
{
    if (value.kind == CloudValue::kString)
    {
        // Leading spaces and zeros, then "Y", "T" or a non-zero digit.
        size_t at = value.text.find_first_not_of(" \t\n");
        // Empty or all-blank text ends here, which also keeps the index below valid.
        if (at == std::string::npos)
            return false;
        if (value.text[at] == '+' || value.text[at] == '-')
            ++at;
        while (at < value.text.size() && value.text[at] == '0')
            ++at;
        // " -07" skips the blank, the sign and the zero and is true because of the 7. "000" runs
        // off the end and is false, and so is "false", whose first letter is not in the set.
        return at < value.text.size() && strchr("YyTt123456789", value.text[at]) != nullptr;
    }
    return RealValue(value) != 0.0;
}

// Changes the store in memory terms only: no flush follows, so a run of setters in one frame is
// covered by the flush of the next turn.
void Store(const char* key, const CloudValue& value)
{
    Service().Set(TextOf(key), value);
}

// Builds the list as a CloudValue tree and lets the JSON writer do the quoting; no documents give
// an empty array.
std::string DocumentsJson(const std::vector<CloudDocumentEntry>& documents)
{
    CloudValue list;
    list.kind = CloudValue::kArray;
    for (const CloudDocumentEntry& document : documents)
    {
        CloudValue entry;
        entry.kind = CloudValue::kObject;
        entry.members["filename"] = CloudValue::String(document.filename);
        entry.members["isDownloaded"] = CloudValue::Bool(document.isDownloaded);
        entry.members["contentChangedDate"] = CloudValue::Real(document.contentChangedDate);
        list.elements.push_back(entry);
    }
    return Json(list);
}
} // namespace

void SetiCloudBridgePoster(iCloudBridgePoster poster)
{
    s_Channel.SetPoster(poster);
}

void SetiCloudCallRecording(bool on)
{
    s_Channel.SetRecording(on);
}

std::vector<std::string> TakeiCloudCalls()
{
    return s_Channel.TakeCalls();
}

bool FlushiCloudStore()
{
    iCloudEmulation& service = iCloudEmulation::Shared();
    // A store that is not open has nothing to write, which counts as success.
    if (!service.IsOpen())
        return true;
    // Kept between calls so that a lasting failure does not fill the log. A success clears it, so
    // the same error is logged again if it returns later.
    static std::string s_LastError;
    std::string error;
    if (service.Flush(&error))
    {
        s_LastError.clear();
        return true;
    }
    // Tried again every turn: the same failure is logged once.
    if (error != s_LastError)
        VELTO_LOG_ERROR(("iCloud: the key-value changes are not written: " + error).c_str());
    s_LastError = error;
    return false;
}

void RuniCloudBridgeTurn()
{
    iCloudEmulation& service = iCloudEmulation::Shared();
    if (!service.IsOpen())
        return;
    // The result is ignored on purpose: a failed write does not hold back the polling and posts
    // below, and the next turn tries again.
    FlushiCloudStore();
    const CloudChanges changes = service.Poll();
    if (!changes.accountUnreadable.empty())
        VELTO_LOG_ERROR(("iCloud: the account could not be read (" + changes.accountUnreadable +
                         "); it is taken as signed in with the default token until it can be")
                            .c_str());
    if (changes.entitlementsMissing)
        Post("entitlementsMissing", "");
    if (changes.identityChanged)
        Post("ubiquityIdentityDidChange", service.GetIdentityToken());
    if (!changes.changedKeys.empty())
    {
        // The changed keys go out together in one message, as an array of strings.
        CloudValue keys;
        keys.kind = CloudValue::kArray;
        for (const std::string& key : changes.changedKeys)
            keys.elements.push_back(CloudValue::String(key));
        Post("keyValueStoreDidChange", Json(keys));
    }
    // The list is posted only while signed in; a change that comes with a sign-out is told by the
    // identity message alone.
    if (changes.documentsChanged && service.IsSignedIn())
        Post("documentStoreUpdated", DocumentsJson(changes.documents));
}

VELTO_EXPORT int32_t _iCloudSynchronize()
{
    if (s_Channel.Note("_iCloudSynchronize()"))
        return 0;
    // Called for its side effect of opening the store, which FlushiCloudStore never does itself.
    Service();
    return FlushiCloudStore() ? 1 : 0;
}

VELTO_EXPORT char* _iCloudUbiquityIdentityToken()
{
    if (s_Channel.Note("_iCloudUbiquityIdentityToken()"))
        return NewText("");
    // Signed out is told by null, which a script can tell from the empty text given while
    // recording.
    if (!Service().IsSignedIn())
        return nullptr;
    std::string token;
    // Drops the brackets and spaces of a printed data object, so "<0a1b 2c3d>" becomes "0a1b2c3d".
    for (char c : Service().GetIdentityToken())
        if (c != '<' && c != '>' && c != ' ')
            token += c;
    return NewText(token);
}

VELTO_EXPORT void _iCloudRemoveObjectForKey(const char* key)
{
    if (s_Channel.Note("_iCloudRemoveObjectForKey(" + Arg(key) + ")"))
        return;
    Service().Remove(TextOf(key));
}

VELTO_EXPORT int32_t _iCloudHasKey(const char* key)
{
    if (s_Channel.Note("_iCloudHasKey(" + Arg(key) + ")"))
        return 0;
    return Service().Find(TextOf(key)) != nullptr ? 1 : 0;
}

VELTO_EXPORT char* _iCloudStringForKey(const char* key)
{
    if (s_Channel.Note("_iCloudStringForKey(" + Arg(key) + ")"))
        return NewText("");
    const CloudValue* value = Service().Find(TextOf(key));
    // No conversion is made: a missing key and a value of another kind both give null, whereas a
    // stored empty string gives an empty text.
    return value != nullptr && value->kind == CloudValue::kString ? NewText(value->text) : nullptr;
}

VELTO_EXPORT char* _iCloudAllKeys()
{
    if (s_Channel.Note("_iCloudAllKeys()"))
        return NewText("[]");
    CloudValue keys;
    keys.kind = CloudValue::kArray;
    for (const std::string& key : Service().Keys())
        keys.elements.push_back(CloudValue::String(key));
    return NewText(Json(keys));
}

VELTO_EXPORT void _iCloudRemoveAll()
{
    if (s_Channel.Note("_iCloudRemoveAll()"))
        return;
    // Written at once, unlike the removal of a single key, which waits for the next turn.
    Service().RemoveAll();
    FlushiCloudStore();
}

VELTO_EXPORT void _iCloudSetString(const char* value, const char* key)
{
    if (s_Channel.Note("_iCloudSetString(" + Arg(value) + ", " + Arg(key) + ")"))
        return;
    // A null value is stored as an empty string and does not remove the key.
    Store(key, CloudValue::String(TextOf(value)));
}

VELTO_EXPORT char* _iCloudDictionaryForKey(const char* key)
{
    if (s_Channel.Note("_iCloudDictionaryForKey(" + Arg(key) + ")"))
        return NewText("{}");
    const CloudValue* value = Service().Find(TextOf(key));
    // The object is written out as JSON again, so the script gets equivalent text, not necessarily
    // the text it passed in.
    return value != nullptr && value->kind == CloudValue::kObject ? NewText(Json(*value)) : nullptr;
}

VELTO_EXPORT void _iCloudSetDictionary(const char* jsonText, const char* key)
{
    if (s_Channel.Note("_iCloudSetDictionary(" + Arg(jsonText) + ", " + Arg(key) + ")"))
        return;
    CloudValue value;
    // Only an object is stored; other text is dropped without a word.
    if (!ParseCloudJson(TextOf(jsonText), &value, nullptr) || value.kind != CloudValue::kObject)
        return;
    // The whole dictionary is refused, not just the null member, and what the key held before
    // stays.
    if (value.HoldsNull())
    {
        const std::string text = "iCloud: the dictionary for key " + Arg(key) +
                                 " holds a null, which the store cannot keep; nothing is stored.";
        VELTO_LOG_ERROR(text.c_str());
        return;
    }
    Store(key, value);
}

VELTO_EXPORT float _iCloudDoubleForKey(const char* key)
{
    if (s_Channel.Note("_iCloudDoubleForKey(" + Arg(key) + ")"))
        return 0.0f;
    const CloudValue* value = Service().Find(TextOf(key));
    return value != nullptr ? static_cast<float>(RealValue(*value)) : 0.0f;
}

VELTO_EXPORT void _iCloudSetDouble(double value, const char* key)
{
    if (s_Channel.Note("_iCloudSetDouble(" + ArgD(value) + ", " + Arg(key) + ")"))
        return;
    // NaN and both infinities stop here, before Store, so an earlier value under the key is kept.
    if (!std::isfinite(value))
    {
        const std::string text =
            "iCloud: " + ArgD(value) + " for key " + Arg(key) + " is not a finite number; nothing is stored.";
        VELTO_LOG_ERROR(text.c_str());
        return;
    }
    Store(key, CloudValue::Real(value));
}

VELTO_EXPORT int32_t _iCloudIntForKey(const char* key)
{
    if (s_Channel.Note("_iCloudIntForKey(" + Arg(key) + ")"))
        return 0;
    const CloudValue* value = Service().Find(TextOf(key));
    return value != nullptr ? IntegerValue(*value) : 0;
}

VELTO_EXPORT void _iCloudSetInt(int32_t value, const char* key)
{
    if (s_Channel.Note("_iCloudSetInt(" + Arg(value) + ", " + Arg(key) + ")"))
        return;
    Store(key, CloudValue::Integer(value));
}

VELTO_EXPORT int32_t _iCloudBoolForKey(const char* key)
{
    if (s_Channel.Note("_iCloudBoolForKey(" + Arg(key) + ")"))
        return 0;
    const CloudValue* value = Service().Find(TextOf(key));
    return value != nullptr && BoolValue(*value) ? 1 : 0;
}

VELTO_EXPORT void _iCloudSetBool(int32_t value, const char* key)
{
    if (s_Channel.Note("_iCloudSetBool(" + Arg(value) + ", " + Arg(key) + ")"))
        return;
    // Any non-zero number is stored as true; the call record still shows the number as passed,
    // such as 2.
    Store(key, CloudValue::Bool(value != 0));
}

VELTO_EXPORT int32_t _iCloudDocumentStoreAvailable()
{
    if (s_Channel.Note("_iCloudDocumentStoreAvailable()"))
        return 0;
    return Service().IsSignedIn() ? 1 : 0;
}

VELTO_EXPORT char* _iCloudDocumentsDirectory()
{
    if (s_Channel.Note("_iCloudDocumentsDirectory()"))
        return NewText("");
    // Signed out gives an empty path here, not null as the token native does.
    return NewText(Service().IsSignedIn() ? Service().GetDocumentsFolder() : "");
}

VELTO_EXPORT int32_t _iCloudIsFileInCloud(const char* name)
{
    if (s_Channel.Note("_iCloudIsFileInCloud(" + Arg(name) + ")"))
        return 0;
    // The name check stands first, so a bad name is logged even when signed out and a null name
    // never reaches the service.
    return CheckedName(name) && Service().IsSignedIn() && Service().IsInCloud(name) ? 1 : 0;
}

VELTO_EXPORT int32_t _iCloudIsFileDownloaded(const char* name)
{
    if (s_Channel.Note("_iCloudIsFileDownloaded(" + Arg(name) + ")"))
        return 0;
    if (!CheckedName(name) || !Service().IsSignedIn())
        return 0;
    if (Service().IsDownloaded(name))
        return 1;
    // Asking also starts the download: a file that is in the cloud but not yet local gives 0 now,
    // and a later call gives 1 once it has arrived.
    if (Service().IsInCloud(name))
        Service().StartDownload(name);
    return 0;
}

VELTO_EXPORT int32_t _iCloudAddFile(const char* name)
{
    if (s_Channel.Note("_iCloudAddFile(" + Arg(name) + ")"))
        return 0;
    if (!CheckedName(name) || !Service().IsSignedIn())
        return 0;
    // Joining is sound only after CheckedName: a name of one plain component cannot lead out of
    // the documents folder.
    const std::string local = GetSandboxDocumentsFolder() + "/" + name;
    // A missing local file is an answer, not a fault.
    struct stat info;
    if (stat(local.c_str(), &info) != 0)
        return 0;
    std::string error;
    if (Service().AddFile(local, name, &error))
        return 1;
    VELTO_LOG_ERROR(("iCloud: " + error).c_str());
    return 0;
}

VELTO_EXPORT void _iCloudEvictFile(const char* name)
{
    if (s_Channel.Note("_iCloudEvictFile(" + Arg(name) + ")"))
        return;
    if (!CheckedName(name) || !Service().IsSignedIn())
        return;
    std::string error;
    // The native returns nothing, so the log is the one place where a failed eviction shows.
    if (!Service().Evict(name, &error))
        VELTO_LOG_ERROR(("iCloud: " + error).c_str());
}
