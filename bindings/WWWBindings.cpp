// Bodies of VeltoEngine.WWW and VeltoEngine.Caching. The managed WWW keeps the engine request in its
// field m_Ptr (offset from the runtime) and owns one reference from InitWWW or the cache
// constructor until DestroyWWW. A body raises before it creates anything with a destructor, or as
// its last statement; the finalizer's DestroyWWW only queues the pointer for the main thread.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <vector>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/audio/AudioClip.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/network/DownloadCache.h"
#include "Runtime/network/WWW.h"
#include "Runtime/network/WWWAudio.h"
#include "Runtime/network/WWWCached.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/serialize/AssetBundle.h"
#include "Runtime/textures/BuiltinTextures.h"
#include "Runtime/textures/ImageCodecs.h"
#include "Runtime/textures/Texture2D.h"
#include "bindings/BindingObjects.h"
#include "bindings/BindingRegistration.h"
#include "bindings/TextureBindings.h"

namespace
{
const char kDisposedMessage[] = "WWW class has already been disposed.";
const char kCachedDataMessage[] = "WWWCached data can only be accessed using the assetBundle property!";
const char kNoCrossDomainMessage[] = "No valid crossdomain policy available to allow access";
const int kLogModeError = 1;
const int kLogModeLog = 4;

// Searches the object's own class by name on each call, so no field handle is kept between calls.
// The result is null if the class has no m_Ptr, and both callers test for that.
MonoClassField* PointerField(MonoObject* self)
{
    return mono_class_get_field_from_name(mono_object_get_class(self), "m_Ptr");
}

// Returns null for a null object, for a class without the field and for a field that is zero, as
// it is after DestroyWWW. It does not raise, which lets DestroyWWW run on an object that no longer
// has a request.
WWW* GetRequest(MonoObject* self)
{
    if (self == nullptr)
        return nullptr;
    MonoClassField* field = PointerField(self);
    void* pointer = nullptr;
    if (field != nullptr)
        mono_field_get_value(self, field, &pointer);
    return static_cast<WWW*>(pointer);
}

// Only overwrites the field: the reference held by a previous pointer is not released, so the
// caller must have read it out first, as DestroyWWW does. The field is a value type, hence the
// address of the pointer is passed and not the pointer itself.
void SetRequest(MonoObject* self, WWW* request)
{
    MonoClassField* field = PointerField(self);
    void* pointer = request;
    if (field != nullptr)
        mono_field_set_value(self, field, &pointer);
}

// The entry point for the bodies that need a live request. It depends on the raise not returning,
// since the null pointer would be dereferenced right after it.
WWW& RequestOrThrow(MonoObject* self)
{
    WWW* request = GetRequest(self);
    if (request == nullptr)
        RaiseNullReferenceException("%s", kDisposedMessage);
    return *request;
}

// Type 2 is the cached request that WWW_ctor creates. The refusal is logged, not raised, so the
// calling body must return by itself when this gives true, and the script sees null or an
// unchanged texture.
bool RefuseCached(WWW& request)
{
    if (request.GetType() != 2)
        return false;
    LogMessage(kCachedDataMessage, 0, "", __LINE__, kLogModeError);
    return true;
}

// WWW

void WWW_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData, MonoArray* iHeaders)
{
    const std::string text = ScriptingStringToStdString(url);
    WWWHeaders headers;
    const int count = iHeaders != nullptr ? ScriptingArrayLength(iHeaders) : 0;
    // Names and values alternate in the array. The bound i + 1 drops a last name without a value:
    // with 5 elements the pairs (0, 1) and (2, 3) are read and element 4 is ignored.
    for (int i = 0; i + 1 < count; i += 2)
    {
        MonoString* name = GetScriptingArrayElement<MonoString*>(iHeaders, i);
        MonoString* value = GetScriptingArrayElement<MonoString*>(iHeaders, i + 1);
        headers[name != nullptr ? ScriptingStringToStdString(name) : std::string()] =
            value != nullptr ? ScriptingStringToStdString(value) : std::string();
    }
    // Keeps "no body" apart from "empty body". Without an array the request gets a null pointer
    // and length -1; an empty array gives a non-null pointer and length 0, which is why the empty
    // literal stands in for an element address that does not exist.
    const void* data = nullptr;
    int length = -1;
    if (postData != nullptr)
    {
        length = ScriptingArrayLength(postData);
        data = length > 0 ? ScriptingArrayElementAddress(postData, 0, 1) : "";
    }
    SetRequest(self, CreateWWW(text.c_str(), data, length, headers, false, false, 0, 0));
}

void WWW_ctor(MonoObject* self, MonoString* url, int version, uint32_t crc)
{
    const std::string text = ScriptingStringToStdString(url);
    SetRequest(self, new WWWCached(text.c_str(), version, crc));
}

void WWW_DestroyWWW(MonoObject* self, MonoBoolean cancel)
{
    WWW* request = GetRequest(self);
    if (request == nullptr)
        return;
    // Cleared before the reference is given up, so a second call, for example from the finalizer
    // after an explicit dispose, finds null and returns. The reference is thus dropped once.
    SetRequest(self, nullptr);
    // Cancelling is tied to the main thread; on any other thread the flag has no effect and the
    // request is merely handed over for release.
    if (cancel != 0 && CurrentThreadIsMainThread())
        request->Cancel();
    // Finalizers run on their own thread: the last release must happen on the main thread.
    ReleaseWWWOnMainThread(request);
}

MonoBoolean WWW_enforceWebSecurityRestrictions()
{
    return 0;
}

MonoString* WWW_get_responseHeadersString(MonoObject* self)
{
    return ScriptingStringNewFromStdString(RequestOrThrow(self).GetResponseHeaders());
}

namespace
{
// A body size as scripts see it; a body past what a byte array holds never ends a download well.
int ScriptSize(size_t size)
{
    // A plain cast would turn sizes above the int range negative. A size of 3,000,000,000 is
    // reported as 2,147,483,647 instead.
    return size > 0x7FFFFFFF ? 0x7FFFFFFF : int(size);
}
} // namespace

// The order of the tests decides what the script sees: a disposed object raises, a cached request
// gives null, a missing permission raises even while the download is still running, and only then
// does missing data give an empty array.
MonoArray* WWW_get_bytes(MonoObject* self)
{
    WWW& request = RequestOrThrow(self);
    if (RefuseCached(request))
        return nullptr;
    if (!request.HasCrossDomainPermission())
        RaiseSecurityException("%s", kNoCrossDomainMessage);
    if (!request.IsDataAvailable())
        return NewScriptingArray(mono_get_byte_class(), 0);
    const uint8_t* data = request.GetData();
    // Must come before the cast to int below, which could not hold such a size.
    if (data != nullptr && request.GetSize() > 0x7FFFFFFF)
        RaiseVeltoException("The download of %zu bytes is larger than a byte array can hold",
                            request.GetSize());
    const int size = data != nullptr ? int(request.GetSize()) : 0;
    MonoArray* bytes = NewScriptingArray(mono_get_byte_class(), size);
    if (size > 0)
        memcpy(ScriptingArrayElementAddress(bytes, 0, 1), data, size_t(size));
    return bytes;
}

// UTF-16 units of a strictly valid UTF-8 text (no overlong forms, surrogates or values past
// U+10FFFF); -1 for any other bytes, which the managed decoder's replacement rules then handle.
int64_t CountUtf8Units(const uint8_t* bytes, size_t size)
{
    int64_t units = 0;
    size_t i = 0;
    while (i < size)
    {
        const uint8_t lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            ++units;
            continue;
        }
        size_t length;
        // The range allowed for the second byte. Some lead bytes narrow it: E0 needs at least A0
        // and F0 at least 90, or the form would be overlong; ED stops at 9F because ED A0 80 would
        // be the surrogate U+D800; F4 stops at 8F because F4 90 80 80 would be U+110000.
        uint8_t low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return -1;
        // The length test comes first, so a sequence cut off at the end of the data is refused
        // before any byte past the end is read.
        if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return -1;
        for (size_t k = 2; k < length; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return -1;
        }
        i += length;
        // Four-byte sequences encode values above U+FFFF, which take a surrogate pair in UTF-16.
        units += length == 4 ? 2 : 1;
    }
    return units;
}

// Call it only with bytes that CountUtf8Units accepted and with room for the units it counted:
// neither the input nor the output is checked here, and no terminator is written. The bytes E2 82
// AC give 0x2000 | 0x80 | 0x2C = 0x20AC.
void DecodeUtf8(const uint8_t* bytes, size_t size, uint16_t* out)
{
    size_t i = 0;
    while (i < size)
    {
        const uint8_t lead = bytes[i];
        if (lead < 0x80)
        {
            *out++ = lead;
            ++i;
        }
        else if (lead < 0xE0)
        {
            *out++ = uint16_t(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
        }
        else if (lead < 0xF0)
        {
            *out++ = uint16_t(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
            i += 3;
        }
        else
        {
            // For F0 9F 98 80 the value is 0x1F600. Less 0x10000 this is 0xF600, whose upper bits
            // 0x3D give the first unit D83D and whose lower ten bits 0x200 give the second, DE00.
            const uint32_t value = ((lead & 0x07u) << 18) | ((bytes[i + 1] & 0x3Fu) << 12) |
                                   ((bytes[i + 2] & 0x3Fu) << 6) | (bytes[i + 3] & 0x3Fu);
            *out++ = uint16_t(0xD800 + ((value - 0x10000) >> 10));
            *out++ = uint16_t(0xDC00 + ((value - 0x10000) & 0x3FF));
            i += 4;
        }
    }
}

// The finished body as UTF-8 text, decoded from the request's own bytes without a managed copy
// of them first. Null where the managed path must answer: a cached request, no permission, no
// data yet, or bytes that are not valid UTF-8.
MonoString* WWW_GetUtf8Text(MonoObject* self)
{
    WWW& request = RequestOrThrow(self);
    if (request.GetType() == 2 || !request.HasCrossDomainPermission() || !request.IsDataAvailable())
        return nullptr;
    const uint8_t* data = request.GetData();
    const size_t size = data != nullptr ? request.GetSize() : 0;
    const int64_t units = CountUtf8Units(data, size);
    // The upper bound keeps the count within int32_t and the characters, at two bytes each, below
    // 2 GB.
    if (units < 0 || units > 0x3FFFFFFF)
        return nullptr;
    MonoString* text = mono_string_new_size(mono_domain_get(), int32_t(units));
    if (text == nullptr)
        return nullptr;
    DecodeUtf8(data, size, reinterpret_cast<uint16_t*>(mono_string_chars(text)));
    return text;
}

int WWW_get_size(MonoObject* self)
{
    WWW& request = RequestOrThrow(self);
    // Reads 0 until the data is available, whereas WWW_get_bytesDownloaded reports the current
    // size at any time.
    return request.IsDataAvailable() ? ScriptSize(request.GetSize()) : 0;
}

int WWW_get_bytesDownloaded(MonoObject* self)
{
    return ScriptSize(RequestOrThrow(self).GetSize());
}

MonoString* WWW_get_error(MonoObject* self)
{
    const char* error = RequestOrThrow(self).GetError();
    return error != nullptr ? ScriptingStringNew(error) : nullptr;
}

MonoBoolean WWW_get_isDone(MonoObject* self)
{
    return RequestOrThrow(self).IsDownloadFinished() ? 1 : 0;
}

float WWW_get_progress(MonoObject* self)
{
    return RequestOrThrow(self).GetProgress();
}

float WWW_get_uploadProgress(MonoObject* self)
{
    return RequestOrThrow(self).GetUploadProgress();
}

MonoString* WWW_get_url(MonoObject* self)
{
    return ScriptingStringNewFromStdString(RequestOrThrow(self).GetUrl());
}

MonoObject* WWW_get_assetBundle(MonoObject* self)
{
    return GetOrCreateScriptingWrapper(ExtractAssetBundleFromWWW(RequestOrThrow(self)));
}

int WWW_get_threadPriority(MonoObject* self)
{
    return RequestOrThrow(self).GetThreadPriority();
}

void WWW_set_threadPriority(MonoObject* self, int priority)
{
    RequestOrThrow(self).SetThreadPriority(priority);
}

MonoObject* WWW_GetTexture(MonoObject* self, MonoBoolean markNonReadable)
{
    WWW& request = RequestOrThrow(self);
    // Tested before the texture is created, so a refused request leaves no unused object behind.
    if (RefuseCached(request))
        return nullptr;
    Texture2D* texture = CreateTexture2DObject(kLoadModeCreatedFromCode, kMemTexture);
    if (texture == nullptr)
        return nullptr;
    if (request.IsDataAvailable())
    {
        LoadImageIntoTexture(*texture, request.GetData(), request.GetSize(), false, markNonReadable != 0);
        // A missing permission does not raise here. The image is still shown, but its pixels are
        // locked, and screen reading is switched off as well, because a drawn texture could
        // otherwise be read back from the screen.
        if (!request.HasCrossDomainPermission())
        {
            texture->SetReadAllowed(false);
            SetScreenReadAllowed(false);
        }
    }
    else
        LoadImageIntoTexture(*texture, nullptr, 0, false, markNonReadable != 0);
    return GetOrCreateScriptingWrapper(texture);
}

MonoObject* WWW_GetAudioClip(MonoObject* self, MonoBoolean threeD, MonoBoolean stream, int audioType)
{
    // Without an audio module the answer is null before the request is even looked at, so a
    // disposed object does not raise in that case.
    if (GetIAudio() == nullptr)
        return nullptr;
    WWW& request = RequestOrThrow(self);
    if (RefuseCached(request))
        return nullptr;
    return GetOrCreateScriptingWrapper(CreateAudioClipFromWWW(request, threeD != 0, stream != 0, audioType));
}

MonoObject* WWW_get_oggVorbis(MonoObject* self)
{
    if (GetIAudio() == nullptr)
        return nullptr;
    // The platform's answer for "ogg" (the streamable test of the bare extension); this one
    // decodes whole Ogg files, so it does not refuse them.
    if (AudioClip::IsStreamableAudioURL("ogg"))
    {
        LogMessage("Streaming of 'ogg' on this platform is not supported", 0, "", __LINE__, kLogModeError);
        return nullptr;
    }
    WWW& request = RequestOrThrow(self);
    if (RefuseCached(request))
        return nullptr;
    return GetOrCreateScriptingWrapper(CreateAudioClipOGGFromWWW(request));
}

void WWW_LoadImageIntoTexture(MonoObject* self, MonoObject* tex)
{
    WWW& request = RequestOrThrow(self);
    if (RefuseCached(request) || !request.IsDataAvailable())
        return;
    // Resolved only once there is data, so an invalid texture argument raises no exception while
    // the download is unfinished.
    Texture2D* texture = ToNativeOrThrow<Texture2D>(tex);
    // The compressed formats (codes 10 to 12) ask the decoder to compress.
    const int format = texture->GetTextureFormat();
    LoadImageIntoTexture(*texture, request.GetData(), request.GetSize(), format >= 10 && format <= 12, false);
}

void WWW_LoadVeltoWeb(MonoObject* self)
{
    WWW& request = RequestOrThrow(self);
    if (!request.IsDataAvailable())
        return;
    if (!request.HasCrossDomainPermission())
        RaiseSecurityException("%s", kNoCrossDomainMessage);
    LogMessage(
        FormatString("Requested loading velto web file %s. This will only be loaded in the web player.",
                     request.GetUrl().c_str())
            .c_str(),
        0, "", __LINE__, kLogModeLog);
}

MonoString* WWW_GetURL(MonoString* url)
{
    MonoString* result;
    {
        const std::string text = ScriptingStringToStdString(url);
        WWW* request = CreateWWW(text.c_str(), nullptr, -1, WWWHeaders(), false, false, 0, 0);
        if (request == nullptr)
            return ScriptingStringNew("");
        if (request->IsDataAvailable() && request->GetData() != nullptr)
            result = ScriptingStringNewWithLength(reinterpret_cast<const char*>(request->GetData()),
                                                  int(request->GetSize()));
        else
            result = ScriptingStringNew("");
        // The request was never stored in a managed object, so its reference is dropped here. The
        // string has to be built before this, as it is read from the request's own buffer.
        request->Release();
    }
    return result;
}

// Caching

DownloadCache& CurrentCache()
{
    return GetDownloadCacheManager().GetCurrentCache();
}

MonoBoolean Caching_CleanCache()
{
    return CurrentCache().Clean() ? 1 : 0;
}

MonoBoolean Caching_CleanNamedCache(MonoString* name)
{
    return DeleteCacheFolder(ScriptingStringToStdString(name)) ? 1 : 0;
}

MonoBoolean Caching_DeleteFromCache(MonoString*)
{
    return 0;
}

int Caching_GetVersionFromCache(MonoString*)
{
    return -1;
}

MonoBoolean Caching_IsVersionCached(MonoString* url, int version)
{
    return CurrentCache().IsVersionCached(ScriptingStringToStdString(url), version) ? 1 : 0;
}

MonoBoolean Caching_MarkAsUsed(MonoString* url, int version)
{
    return CurrentCache().MarkAsUsed(ScriptingStringToStdString(url), version) ? 1 : 0;
}

int64_t Caching_get_spaceFree()
{
    return int64_t(CurrentCache().GetFreeSpace());
}

int64_t Caching_get_spaceOccupied()
{
    return int64_t(CurrentCache().GetUsedSpace());
}

int64_t Caching_get_maximumAvailableDiskSpace()
{
    return int64_t(CurrentCache().GetMaximumDiskSpace());
}

void Caching_set_maximumAvailableDiskSpace(int64_t value)
{
    CurrentCache().SetMaximumDiskSpace(uint64_t(value));
}

int Caching_get_expirationDelay()
{
    return CurrentCache().GetExpirationDelay();
}

void Caching_set_expirationDelay(int seconds)
{
    CurrentCache().SetExpirationDelay(seconds);
}

MonoBoolean Caching_get_enabled()
{
    return GetDownloadCacheManager().IsEnabled() ? 1 : 0;
}

void Caching_set_enabled(MonoBoolean enabled)
{
    GetDownloadCacheManager().SetEnabled(enabled != 0);
}

MonoBoolean Caching_get_ready()
{
    return CurrentCache().IsReady() ? 1 : 0;
}

void Caching_SetNoBackupFlag(MonoString* url, int version)
{
    CurrentCache().SetNoBackupFlag(ScriptingStringToStdString(url), version);
}

void Caching_ResetNoBackupFlag(MonoString* url, int version)
{
    CurrentCache().ResetNoBackupFlag(ScriptingStringToStdString(url), version);
}

// CacheIndex holds a reference: its elements are written field by field, the name through the
// collector's barrier.
MonoArray* Caching_get_index()
{
    MonoClass* klass = GetScriptingEngineClass("CacheIndex");
    if (klass == nullptr)
        return nullptr;
    MonoClassField* nameField = mono_class_get_field_from_name(klass, "name");
    MonoClassField* usedField = mono_class_get_field_from_name(klass, "bytesUsed");
    MonoClassField* expiresField = mono_class_get_field_from_name(klass, "expires");
    if (nameField == nullptr || usedField == nullptr || expiresField == nullptr)
        return nullptr;
    // A copy of the list, so the array length and the loop below work from the same records.
    const std::vector<DownloadCacheManager::CacheRecord> records = GetDownloadCacheManager().ListCaches();
    MonoArray* array = NewScriptingArray(klass, int(records.size()));
    if (array == nullptr)
        return nullptr;
    // The stride is asked from the array's class, so it includes any padding the runtime places
    // between elements.
    const int elementSize =
        mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    // Value-type field offsets count the object header.
    const int header = int(sizeof(MonoObject));
    for (size_t i = 0; i < records.size(); ++i)
    {
        char* element = static_cast<char*>(ScriptingArrayElementAddress(array, int(i), elementSize));
        const int32_t used = int32_t(uint32_t(records[i].usedSpace));
        const int32_t expires = int32_t(records[i].expirationDeadline);
        memcpy(element + mono_field_get_offset(usedField) - header, &used, sizeof(used));
        memcpy(element + mono_field_get_offset(expiresField) - header, &expires, sizeof(expires));
        mono_gc_wbarrier_generic_store(
            element + mono_field_get_offset(nameField) - header,
            reinterpret_cast<MonoObject*>(ScriptingStringNewFromStdString(records[i].name)));
    }
    return array;
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(Caching)

VELTO_DEFINE_ICALL_GROUP(Web)
