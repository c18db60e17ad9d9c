// Bodies of VeltoEngine.SocialPlatforms.GameCenter.GameCenterPlatform and GcLeaderboard over the
// Game Center emulation (Host/services). Every request completes on the main thread: the emulation
// keeps its completions until the player loop's end-of-frame step pumps them, so data-carrying
// calls ("SetFriends", "AchievementCallbackWrapper", ...) never run script code on another
// thread, and completion signals go through the queue, one per frame. Each photo or image load
// counts its own completions, so overlapping loads do not share a counter.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Host/services/GameCenterEmulation.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Object.h"
#include "Runtime/platform/GameCenterCallbacks.h"
#include "Runtime/textures/BuiltinTextures.h"
#include "Runtime/textures/Texture2D.h"
#include "bindings/BindingRegistration.h"
#include "bindings/GameCenterBindings.h"
#include "bindings/MainThreadRelease.h"

namespace
{
const char kGameCenterNamespace[] = "VeltoEngine.SocialPlatforms.GameCenter";
const char kPlatformClass[] = "GameCenterPlatform";

// The platform state: the local player's image, the completion-banner flag and the achievement
// cache (identifier -> percent), built at the first load or report.
struct GameCenterState
{
    // A GC handle that keeps the image's script object alive between calls; 0 means none. Whoever
    // overwrites it must free the old handle first, as SetUserImage and
    // ResetGameCenterBindingState do.
    uint32_t userImageHandle = 0;
    bool showCompletionBanner = false;
    // Separate from the map being empty, because a player without any achievements gives an empty
    // but complete cache that need not be loaded again.
    bool haveAchievementCache = false;
    std::map<std::string, double> achievementCache;
};

GameCenterState& State()
{
    // Built at the first call, so no other static object depends on the order of initialisation.
    static GameCenterState s_State;
    return s_State;
}

// The sandbox's state is read at the first request of a run.
GameCenterEmulation& Service()
{
    GameCenterEmulation& service = GameCenterEmulation::Shared();
    std::string error;
    // A failed load is logged and the emulation is returned all the same, so callers need no error
    // path here. While IsLoaded stays false, the next call tries the load again.
    if (!service.IsLoaded() && !service.LoadFromSandbox(&error))
        VELTO_LOG_ERROR(error.c_str());
    return service;
}

// When set, this stands in for the runtime: calls go to the hook and the script methods do not
// run.
GameCenterScriptCallHook s_ScriptCallHook = nullptr;

MonoClass* GameCenterClass(const char* name)
{
    // The lookup result can be null, and FindMethod, ScriptRecord and NewRecordArray each test for
    // that.
    return GetScriptingEngineClassInNamespace(kGameCenterNamespace, name);
}

void LogMissingMethod(const char* methodName, const char* className)
{
    VELTO_LOG_ERROR(
        FormatString("Couldn't call method %s in class %s because it wasn't found.", methodName, className)
            .c_str());
}

MonoMethod* FindMethod(MonoClass* klass, const char* methodName, int parameterCount)
{
    if (klass == nullptr)
        return nullptr;
    MonoMethod* method = mono_class_get_method_from_name(klass, methodName, parameterCount);
    // Mono reads -1 as any number of parameters, so the second lookup goes by name alone when no
    // overload has the expected count. Null after both means the name does not exist on the class.
    return method != nullptr ? method : mono_class_get_method_from_name(klass, methodName, -1);
}

void InvokeLogged(MonoMethod* method, MonoObject* target, void** arguments)
{
    if (s_ScriptCallHook != nullptr)
        return s_ScriptCallHook(method, target, arguments, mono_method_get_name(method));
    // The exception is caught here and logged rather than passed on. A script callback that throws
    // therefore cannot cut short the completion that called it, and the remaining entries of a
    // list are still delivered.
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, target, arguments, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, 0);
}

// A static method of GameCenterPlatform, at once (main thread).
void CallPlatform(const char* methodName, void** arguments, int parameterCount)
{
    MonoMethod* method = FindMethod(GameCenterClass(kPlatformClass), methodName, parameterCount);
    // With a hook installed, a missing method is still reported to it, with a null method and the
    // name. Only without a hook does the miss become a log line.
    if (method == nullptr && s_ScriptCallHook != nullptr)
        return s_ScriptCallHook(nullptr, nullptr, arguments, methodName);
    if (method == nullptr)
        return LogMissingMethod(methodName, kPlatformClass);
    InvokeLogged(method, nullptr, arguments);
}

void CallPlatformWithInt(const char* methodName, int value)
{
    // The runtime expects the address of a value-type argument. The parameter's own storage
    // serves, since the call finishes before this function returns.
    void* arguments[] = {&value};
    CallPlatform(methodName, arguments, 1);
}

void CallPlatformWithObject(const char* methodName, MonoObject* value)
{
    // A reference argument is the object pointer itself; adding an address-of, as
    // CallPlatformWithInt does, would hand script a wrong object.
    void* arguments[] = {value};
    CallPlatform(methodName, arguments, 1);
}

// The queued signals, delivered by the end-of-frame step.
void InvokeQueuedCallback(const char* methodName, int argument)
{
    // 0 is a real argument, used to signal failure, so "no argument" needs its own marker value.
    // It selects the overload without parameters.
    if (argument == kGameCenterNoArgument)
        return CallPlatform(methodName, nullptr, 0);
    CallPlatformWithInt(methodName, argument);
}

// Once a frame on the main thread: records the finalizers dropped, then the finished requests.
void PumpCompletions()
{
    // Releases go first, so a leaderboard dropped by a finalizer is already marked disposed when
    // its load completes in the same frame. The completion then skips the script calls and frees
    // the record.
    DrainMainThreadReleases();
    Service().RunCompletions();
    const std::string saveError = Service().TakeSaveError();
    if (!saveError.empty())
        VELTO_LOG_ERROR(saveError.c_str());
}

// Records: a boxed instance of the script value type, its fields set by name through the runtime
// (reference stores take the write barrier).
class ScriptRecord
{
public:
    explicit ScriptRecord(const char* className)
    {
        // If the class is not found, m_Boxed stays null: Valid() is false, Data() is null and the
        // setters do nothing. Callers test Valid() once before using the record instead of
        // checking each field. Fields that are never set keep the zero the runtime gives a new
        // object.
        m_Class = GameCenterClass(className);
        if (m_Class != nullptr)
            m_Boxed = mono_object_new(mono_domain_get(), m_Class);
    }
    bool Valid() const { return m_Boxed != nullptr; }
    MonoClass* Class() const { return m_Class; }
    MonoObject* Boxed() const { return m_Boxed; }
    // Points at the fields inside the boxed object, not at a copy, so it is of use only while that
    // object is alive.
    void* Data() const { return m_Boxed != nullptr ? mono_object_unbox(m_Boxed) : nullptr; }

    void SetString(const char* field, const std::string& value)
    {
        SetReference(field, ScriptingStringNew(value.c_str()));
    }
    void SetReference(const char* field, void* value)
    {
        // For a reference field the runtime takes the object pointer itself, whereas SetValue has
        // to pass the address of the value. An unknown field name is skipped without a message.
        if (MonoClassField* found = Field(field))
            mono_field_set_value(m_Boxed, found, value);
    }
    // The runtime copies as many bytes as the field is wide, so T must have exactly the field's
    // size. That is why callers spell out int32_t, int64_t or double instead of letting the
    // argument decide.
    template <class T> void SetValue(const char* field, T value)
    {
        if (MonoClassField* found = Field(field))
            mono_field_set_value(m_Boxed, found, &value);
    }

private:
    MonoClassField* Field(const char* name) const
    {
        return m_Boxed != nullptr ? mono_class_get_field_from_name(m_Class, name) : nullptr;
    }
    MonoClass* m_Class = nullptr;
    MonoObject* m_Boxed = nullptr;
};

// A script array of records; each element copied from a filled record with the barriers.
MonoArray* NewRecordArray(const char* className, int length)
{
    // Null when the class is missing, and SetRecordElement then ignores every store. Otherwise the
    // elements begin zeroed, so a skipped record leaves a blank entry rather than shifting the
    // rest.
    MonoClass* klass = GameCenterClass(className);
    return klass != nullptr ? mono_array_new(mono_domain_get(), klass, length) : nullptr;
}

void SetRecordElement(MonoArray* array, int index, const ScriptRecord& record)
{
    // An array of value types holds the structs inline, so the data is copied into the slot with
    // the barriers its string fields need. The index is not tested; callers size the array from
    // the same list they loop over.
    if (array != nullptr && record.Valid())
        mono_value_copy_array(array, index, record.Data(), 1);
}

MonoObject* NewTextureWrapper(int width, int height)
{
    Texture2D* texture = CreateTexture2DObject(kLoadModeCreatedFromCode, kMemTexture);
    // Null reaches the callers as a null image, which they pass on to script as it is.
    if (texture == nullptr)
        return nullptr;
    texture->InitTexture(width, height, 5, 0, 1);
    return GetOrCreateScriptingWrapper(texture);
}

MonoObject* NewPlaceholderImage()
{
    // Stands in for any missing player photo, 76 by 76 pixels.
    return NewTextureWrapper(76, 76);
}

// A photo of the emulation is a texture of its size; a failed load without image the placeholder.
MonoObject* TextureForPhoto(int size, bool error)
{
    // Sizes give square images: 128 without error makes a 128 by 128 texture, while size 0 or a
    // reported error falls back to the placeholder. It therefore answers for every photo, and the
    // counting in ProcessUsers needs no separate failure path.
    return error || size <= 0 ? NewPlaceholderImage() : NewTextureWrapper(size, size);
}

void SetUserImage(MonoObject* image)
{
    GameCenterState& state = State();
    // The old handle is released before its number is overwritten, as otherwise the earlier image
    // would stay pinned for good. Passing null simply clears the slot.
    if (state.userImageHandle != 0)
        ScriptingGCHandleFree(state.userImageHandle);
    state.userImageHandle = image != nullptr ? ScriptingGCHandleNew(image) : 0;
}

ScriptRecord UserProfileRecord(const GameCenterPlayer& player, MonoObject* image)
{
    ScriptRecord record("GcUserProfileData");
    record.SetString("userName", player.alias);
    record.SetString("userID", player.playerID);
    // The flag is written as a 32-bit 0 or 1, not as a bool, to match the width of the script
    // field.
    record.SetValue<int32_t>("isFriend", player.isFriend ? 1 : 0);
    record.SetReference("image", image);
    return record;
}

ScriptRecord ScoreRecord(const GameCenterScore& score)
{
    ScriptRecord record("GcScoreData");
    record.SetString("m_Category", score.category);
    record.SetValue<int64_t>("m_Value", score.value);
    // The service counts seconds in 64 bits, but m_Date takes 32, so the cast has to come before
    // the store.
    record.SetValue<int32_t>("m_Date", static_cast<int32_t>(score.date));
    record.SetString("m_FormattedValue", score.formattedValue);
    record.SetString("m_PlayerID", score.playerID);
    record.SetValue<int32_t>("m_Rank", score.rank);
    return record;
}

// Friends (condition 1) and users (condition 0): the final signal once every photo has answered.
void TriggerPlayersCallback(int condition)
{
    // The friends signal carries a success argument while the users signal takes none, so the two
    // cannot share one call.
    if (condition == 1)
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueGameCenterCallback("TriggerUsersCallbackWrapper");
}

void ProcessUsers(const std::vector<GameCenterPlayer>& players, int condition)
{
    const bool friends = condition == 1;
    const int count = static_cast<int>(players.size());
    // The count goes out first so that script can size its list before the indexed calls. With
    // three friends the calls are ClearFriends(3), then SetFriends with index 0, 1 and 2, and
    // later SetFriendImage for the same indexes as the photos arrive.
    CallPlatformWithInt(friends ? "ClearFriends" : "ClearUsers", count);
    for (int i = 0; i < count; ++i)
    {
        // The image is left null for now: names and IDs reach script at once, and the photo
        // follows by index.
        ScriptRecord record = UserProfileRecord(players[i], nullptr);
        int index = i;
        void* arguments[] = {record.Data(), &index};
        if (record.Valid())
            CallPlatform(friends ? "SetFriends" : "SetUser", arguments, 2);
    }
    // With no players there is no photo to answer, so the final signal has to be sent from here or
    // it would never come.
    if (count == 0)
        return TriggerPlayersCallback(condition);
    // This load's own counter.
    std::shared_ptr<int> answered = std::make_shared<int>(0);
    for (int i = 0; i < count; ++i)
    {
        Service().LoadPhoto(players[i].playerID,
                            [answered, count, condition, friends, i](int size, bool error)
                            {
                                MonoObject* image = TextureForPhoto(size, error);
                                // The captured i is const inside the lambda, so a plain copy
                                // supplies the address that the argument array needs.
                                int index = i;
                                void* arguments[] = {image, &index};
                                CallPlatform(friends ? "SetFriendImage" : "SetUserImage", arguments, 2);
                                // Photos may answer in any order, since only their number counts.
                                // With three players, the third answer raises the counter to 3 and
                                // queues the signal, after that photo's own image call. The
                                // lambdas share the counter, and the last one to go frees it.
                                if (++*answered == count)
                                    TriggerPlayersCallback(condition);
                            });
    }
}

void LoadUsers(const std::vector<std::string>& ids, int condition)
{
    // An empty list skips the service and signals straight away. Nothing is cleared here, so a
    // caller that wants script's list emptied must do so first, as the friends load does.
    if (ids.empty())
        return TriggerPlayersCallback(condition);
    Service().LoadPlayers(ids,
                          [condition](std::vector<GameCenterPlayer> players, bool error)
                          {
                              // A failed load sends the same final signal as a finished one, so
                              // script does not wait for ever, but its list stays as it was.
                              if (error)
                                  return TriggerPlayersCallback(condition);
                              ProcessUsers(players, condition);
                          });
}

std::vector<std::string> StringsOf(MonoArray* array)
{
    std::vector<std::string> result;
    const int count = array != nullptr ? ScriptingArrayLength(array) : 0;
    for (int i = 0; i < count; ++i)
    {
        MonoString* text = reinterpret_cast<MonoString*>(GetScriptingArrayObjectElement(array, i));
        // Null entries are dropped, so the result can be shorter than the script array and its
        // indexes need not match. A null array gives an empty list.
        if (text != nullptr)
            result.push_back(ScriptingStringToStdString(text));
    }
    return result;
}

void FillAchievementCache(const std::vector<GameCenterAchievement>& achievements)
{
    GameCenterState& state = State();
    // The earlier content goes first, so achievements the service no longer reports do not linger.
    // The flag is set even for an empty list.
    state.achievementCache.clear();
    for (const GameCenterAchievement& achievement : achievements)
        state.achievementCache[achievement.identifier] = achievement.percentComplete;
    state.haveAchievementCache = true;
}

void ReportAchievementToService(const std::string& identifier, double percent)
{
    Service().ReportAchievement(identifier, percent,
                                [](bool error)
                                { QueueGameCenterCallback("ProgressCallbackWrapper", error ? 0 : 1); });
}

// One report, one signal: a cache hit that sends nothing queues 0 and loads nothing again.
void ReportProgressWithCache(const std::string& identifier, double percent)
{
    GameCenterState& state = State();
    auto found = state.achievementCache.find(identifier);
    if (found != state.achievementCache.end())
    {
        // Only a real rise is sent. With 40 cached, a report of 40 or 30 queues 0, while 55 is
        // stored and sent; once 100 is cached, nothing more goes out. The negated comparison also
        // stops a NaN, which a plain "less or equal" test would let through.
        if (found->second >= 100.0 || !(percent > found->second))
            return QueueGameCenterCallback("ProgressCallbackWrapper", 0);
        // The cache is raised before the service answers, so repeating the same percent in the
        // meantime is not sent twice.
        found->second = percent;
        return ReportAchievementToService(identifier, percent);
    }
    // An identifier the cache does not know is sent whatever its percent, even 0, and later
    // reports are compared with this value.
    state.achievementCache[identifier] = percent;
    ReportAchievementToService(identifier, percent);
}

// The script-facing leaderboard record: it holds the managed object by a GC handle until its load
// completes, so neither Dispose nor a collection frees what the completion uses.
struct LeaderboardRecord
{
    // Non-zero while a load runs. It is taken in StartLeaderboardLoad and given back in
    // CompleteLeaderboardLoad.
    uint32_t objectHandle = 0;
    // While this is true the running load's completion still uses the record, so nobody else may
    // delete it.
    bool loading = false;
    // Set when the script object let go of the record in mid-load. The completion then calls no
    // script and deletes the record itself.
    bool disposed = false;
};

// The field is looked up by name, so the C# class may order its fields freely but must keep this
// name. Null means no object or no such field.
MonoClassField* LeaderboardField(MonoObject* self)
{
    return self != nullptr
               ? mono_class_get_field_from_name(mono_object_get_class(self), "m_InternalLeaderboard")
               : nullptr;
}

LeaderboardRecord* GetLeaderboardRecord(MonoObject* self)
{
    MonoClassField* field = LeaderboardField(self);
    // Starts as null, so a missing field reads the same as an empty one.
    void* pointer = nullptr;
    if (field != nullptr)
        mono_field_get_value(self, field, &pointer);
    return static_cast<LeaderboardRecord*>(pointer);
}

void SetLeaderboardRecord(MonoObject* self, LeaderboardRecord* record)
{
    if (MonoClassField* field = LeaderboardField(self))
    {
        // The script field holds a pointer-sized value, not an object reference, so the runtime
        // needs the address of the pointer.
        void* pointer = record;
        mono_field_set_value(self, field, &pointer);
    }
}

// On the main thread: freed now unless a load still runs, whose completion frees it.
void ReleaseLeaderboardRecord(void* pointer)
{
    LeaderboardRecord* record = static_cast<LeaderboardRecord*>(pointer);
    // Both outcomes leave exactly one owner: a record in mid-load passes to its completion, and an
    // idle one ends here. Testing loading on the main thread, where completions also run, keeps
    // the two from overlapping.
    if (record->loading)
        record->disposed = true;
    else
        delete record;
}

// The record leaves the object; a finalizer's call is finished on the main thread.
void DetachLeaderboardRecord(MonoObject* self)
{
    LeaderboardRecord* record = GetLeaderboardRecord(self);
    if (record == nullptr)
        return;
    // The field is emptied before the release is handed over. A second Dispose, or a finalizer
    // after Dispose, then finds null and returns, so the record is not released twice.
    SetLeaderboardRecord(self, nullptr);
    ReleaseOnMainThread(&ReleaseLeaderboardRecord, record);
}

// A service date (seconds since 1970) as the log lines show dates: "2014-03-01 12:00:00 +0000".
std::string DateText(int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts = {};
    char text[40] = "";
    // The time is broken down in UTC, which makes the fixed +0000 true: 1393675200 prints as
    // 2014-03-01 12:00:00 +0000. If the conversion fails or the text does not fit, the bare number
    // is shown instead.
    if (gmtime_r(&time, &parts) == nullptr ||
        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &parts) == 0)
        return std::to_string(seconds);
    return text;
}

MonoArray* ScoreArray(const std::vector<GameCenterScore>& scores)
{
    MonoArray* array = NewRecordArray("GcScoreData", static_cast<int>(scores.size()));
    for (size_t i = 0; i < scores.size(); ++i)
    {
        // The log line is written for each score even when the script class is missing and the
        // array is null.
        ConsolePrintf("Nr %d: %s - %s - %s\n", static_cast<int>(i), scores[i].playerID.c_str(),
                      scores[i].formattedValue.c_str(), DateText(scores[i].date).c_str());
        SetRecordElement(array, static_cast<int>(i), ScoreRecord(scores[i]));
    }
    return array;
}

void CallLeaderboard(MonoObject* board, const char* methodName, void** arguments)
{
    // The method is looked up on the object's own class, and its parameter count is fixed at one,
    // which fits the four setters called from CompleteLeaderboardLoad.
    MonoMethod* method = FindMethod(board != nullptr ? mono_object_get_class(board) : nullptr, methodName, 1);
    if (method == nullptr && s_ScriptCallHook != nullptr)
        return s_ScriptCallHook(nullptr, board, arguments, methodName);
    if (method == nullptr)
        return LogMissingMethod(methodName, "GcLeaderboard");
    InvokeLogged(method, board, arguments);
}

void CompleteLeaderboardLoad(LeaderboardRecord* record, const GameCenterScoreResult& result, bool error)
{
    // Cleared before any script call, so a board asked from within SetScores already reports that
    // it is no longer loading.
    record->loading = false;
    MonoObject* board = ScriptingGCHandleGetTarget(record->objectHandle);
    // A disposed record or a vanished object gets neither data nor a signal; control goes straight
    // to the release below.
    if (!record->disposed && board != nullptr)
    {
        if (error)
        {
            ConsolePrintf("Failed to load scores %s\n", "The requested operation could not be completed.");
            QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
        }
        else
        {
            void* scores[] = {ScoreArray(result.scores)};
            CallLeaderboard(board, "SetScores", scores);
            if (result.hasLocalPlayerScore)
            {
                ScriptRecord local = ScoreRecord(result.localPlayerScore);
                void* arguments[] = {local.Data()};
                if (local.Valid())
                    CallLeaderboard(board, "SetLocalScore", arguments);
            }
            // A value-type parameter is passed by the address of its value, never boxed.
            uint32_t maxRange = result.maxRange;
            void* range[] = {&maxRange};
            CallLeaderboard(board, "SetMaxRange", range);
            void* title[] = {ScriptingStringNew(result.title.c_str())};
            CallLeaderboard(board, "SetTitle", title);
            // Queued after the direct calls, so scores, local score, range and title are all in
            // place when script hears of success.
            QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
        }
    }
    // Runs on success, failure and disposal alike. Without it the handle would keep the board from
    // ever being collected.
    ScriptingGCHandleFree(record->objectHandle);
    record->objectHandle = 0;
    // A record that was not disposed stays with its object, idle, until Dispose or the next load
    // detaches it.
    if (record->disposed)
        delete record;
}

void StartLeaderboardLoad(MonoObject* self, const GameCenterScoreQuery& query)
{
    if (self == nullptr)
        return;
    // A board has one record at a time. If an earlier load still runs, its record is marked
    // disposed on release, and its late result is dropped instead of overwriting the new one.
    DetachLeaderboardRecord(self);
    LeaderboardRecord* record = new LeaderboardRecord();
    record->objectHandle = ScriptingGCHandleNew(self);
    // Handle, flag and field are all set before the request goes out, because the completion
    // depends on them. The lambda holds a bare pointer, which stays valid since a loading record
    // is only marked, never deleted.
    record->loading = true;
    SetLeaderboardRecord(self, record);
    Service().LoadScores(query, [record](GameCenterScoreResult result, bool error)
                         { CompleteLeaderboardLoad(record, result, error); });
}

// GameCenterPlatform bodies.
void GameCenterPlatform_Internal_Authenticate()
{
    if (!Service().IsAvailable())
        return CallPlatformWithInt("AuthenticateCallbackWrapper", 0);
    // These two answers are known already, so they are delivered within this call. A real sign-in
    // answers later through the queue.
    if (Service().IsAuthenticated())
        return CallPlatformWithInt("AuthenticateCallbackWrapper", 1);
    Service().Authenticate(
        [](bool authenticated)
        {
            if (!authenticated)
                return QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
            // The photo is fetched before success is announced, so that the user image is ready
            // when script reacts. A failed photo does not fail the sign-in: the placeholder is
            // stored and 1 is still queued.
            Service().LoadPhoto(Service().LocalPlayer().playerID,
                                [](int size, bool error)
                                {
                                    SetUserImage(TextureForPhoto(size, error));
                                    QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
                                });
        });
}

MonoBoolean GameCenterPlatform_Internal_Authenticated()
{
    return Service().IsAvailable() && Service().IsAuthenticated() ? 1 : 0;
}

MonoString* GameCenterPlatform_Internal_UserName()
{
    // Without a signed-in player script gets an empty string rather than null, and LocalPlayer is
    // not consulted.
    return ScriptingStringNew(
        Service().IsAvailable() && Service().IsAuthenticated() ? Service().LocalPlayer().alias.c_str() : "");
}

MonoString* GameCenterPlatform_Internal_UserID()
{
    return ScriptingStringNew(Service().IsAvailable() && Service().IsAuthenticated()
                                  ? Service().LocalPlayer().playerID.c_str()
                                  : "");
}

MonoBoolean GameCenterPlatform_Internal_Underage()
{
    return Service().IsAvailable() && Service().IsAuthenticated() && Service().LocalPlayer().underage ? 1 : 0;
}

MonoObject* GameCenterPlatform_Internal_UserImage()
{
    GameCenterState& state = State();
    MonoObject* stored =
        state.userImageHandle != 0 ? ScriptingGCHandleGetTarget(state.userImageHandle) : nullptr;
    // A stored image is returned only while the player is signed in. Otherwise a new placeholder
    // is made and stored in its place, so calls made while signed out return a different object
    // each time.
    if (Service().IsAuthenticated() && stored != nullptr)
        return stored;
    MonoObject* placeholder = NewPlaceholderImage();
    SetUserImage(placeholder);
    return placeholder;
}

void GameCenterPlatform_Internal_LoadFriends()
{
    // Signalled as failure at once, without clearing the friends list.
    if (!Service().IsAvailable() || !Service().IsAuthenticated())
        return CallPlatformWithInt("TriggerFriendsCallbackWrapper", 0);
    // A failed friends load counts as an empty list: the scripts' list is cleared, then signalled.
    Service().LoadFriendIDs(
        [](std::vector<std::string> ids, bool)
        {
            // LoadUsers signals an empty list without clearing, so the clearing is done here. For
            // a list with entries ProcessUsers does it, with the right count.
            if (ids.empty())
                CallPlatformWithInt("ClearFriends", 0);
            LoadUsers(ids, 1);
        });
}

void GameCenterPlatform_Internal_LoadUsers(MonoArray* userIds)
{
    // Condition 0 selects the users' methods along the shared path. Null or empty input leads
    // directly to the final signal.
    LoadUsers(StringsOf(userIds), 0);
}

void GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    Service().LoadAchievementDescriptions(
        [](std::vector<GameCenterAchievementDescription> descriptions, bool error)
        {
            if (error)
            {
                ConsolePrintf("Failed to load achievement descriptions %s\n",
                              "The requested operation could not be completed.");
                // Both go through the queue, which keeps their order: the list is emptied in one
                // frame and the final signal follows in a later one. A direct call for only one of
                // them could change that order.
                QueueGameCenterCallback("ClearAchievementDescriptions", 0);
                return QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
            }
            const int count = static_cast<int>(descriptions.size());
            CallPlatformWithInt("ClearAchievementDescriptions", count);
            // No descriptions means no images to wait for, so the signal is sent here, as in
            // ProcessUsers.
            if (count == 0)
                return QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
            std::shared_ptr<int> answered = std::make_shared<int>(0);
            for (int i = 0; i < count; ++i)
            {
                const GameCenterAchievementDescription& description = descriptions[i];
                ScriptRecord record("GcAchievementDescriptionData");
                record.SetString("m_Identifier", description.identifier);
                record.SetString("m_Title", description.title);
                record.SetString("m_AchievedDescription", description.achievedDescription);
                record.SetString("m_UnachievedDescription", description.unachievedDescription);
                record.SetValue<int32_t>("m_Hidden", description.hidden ? 1 : 0);
                record.SetValue<int32_t>("m_Points", description.maximumPoints);
                int index = i;
                void* arguments[] = {record.Data(), &index};
                // The entry is handed over before its image is requested, so the later image call
                // finds an existing entry at that index.
                if (record.Valid())
                    CallPlatform("SetAchievementDescription", arguments, 2);
                Service().LoadAchievementImage(
                    description.identifier,
                    [answered, count, i](int size, bool imageError)
                    {
                        // Unlike player photos, a failed achievement image gets no placeholder:
                        // script simply receives no image for that index. The answer is still
                        // counted below, as one failure would otherwise hold back the final
                        // signal.
                        if (!imageError)
                        {
                            int imageIndex = i;
                            void* imageArguments[] = {NewTextureWrapper(size, size), &imageIndex};
                            CallPlatform("SetAchievementDescriptionImage", imageArguments, 2);
                        }
                        if (++*answered == count)
                            QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                    });
            }
        });
}

void GameCenterPlatform_Internal_LoadAchievements()
{
    Service().LoadAchievements(
        [](std::vector<GameCenterAchievement> achievements, bool error)
        {
            if (error)
            {
                ConsolePrintf("Failed to load achievements %s\n",
                              "The requested operation could not be completed.");
                // Script receives an empty array, so it gets an answer even on failure. The cache
                // is left alone, and earlier percentages stay in use.
                return CallPlatformWithObject(
                    "AchievementCallbackWrapper",
                    reinterpret_cast<MonoObject*>(NewRecordArray("GcAchievementData", 0)));
            }
            // Each successful load renews the cache, so later progress reports are compared with
            // what the service holds now.
            FillAchievementCache(achievements);
            MonoArray* array = NewRecordArray("GcAchievementData", static_cast<int>(achievements.size()));
            for (size_t i = 0; i < achievements.size(); ++i)
            {
                const GameCenterAchievement& achievement = achievements[i];
                ConsolePrintf("Nr %d: %s - %d - %s\n", static_cast<int>(i), achievement.identifier.c_str(),
                              achievement.Completed() ? 1 : 0,
                              DateText(achievement.lastReportedDate).c_str());
                ScriptRecord record("GcAchievementData");
                record.SetString("m_Identifier", achievement.identifier);
                record.SetValue<double>("m_PercentCompleted", achievement.percentComplete);
                record.SetValue<int32_t>("m_Completed", achievement.Completed() ? 1 : 0);
                record.SetValue<int32_t>("m_Hidden", achievement.hidden ? 1 : 0);
                record.SetValue<int32_t>("m_LastReportedDate",
                                         static_cast<int32_t>(achievement.lastReportedDate));
                // An invalid record is skipped and leaves its slot zeroed, so the array keeps the
                // service's order and length.
                SetRecordElement(array, static_cast<int>(i), record);
            }
            CallPlatformWithObject("AchievementCallbackWrapper", reinterpret_cast<MonoObject*>(array));
        });
}

void GameCenterPlatform_Internal_ReportProgress(MonoString* id, double progress)
{
    // Copied into a native string because the completion runs in a later step, and a captured
    // script string would be unknown to the collector.
    const std::string identifier = ScriptingStringToStdString(id);
    if (State().haveAchievementCache)
        return ReportProgressWithCache(identifier, progress);
    Service().LoadAchievements(
        [identifier, progress](std::vector<GameCenterAchievement> achievements, bool error)
        {
            if (error)
                return;
            // Several reports can be waiting on their own loads. If 30 and then 50 are reported
            // for one achievement before any cache exists, the first completion fills the cache
            // and stores 30; the second must not refill it, or that 30 would be lost, and goes on
            // to compare 50 with 30.
            if (!State().haveAchievementCache)
                FillAchievementCache(achievements);
            ReportProgressWithCache(identifier, progress);
        });
}

void GameCenterPlatform_Internal_ReportScore(int64_t score, MonoString* category)
{
    // Script gives the score first and the category second, while the service takes them the other
    // way round.
    Service().ReportScore(ScriptingStringToStdString(category), score,
                          [](bool error) { QueueGameCenterCallback("ScoreCallbackWrapper", error ? 0 : 1); });
}

void GameCenterPlatform_Internal_LoadScores(MonoString* category)
{
    GameCenterScoreQuery query;
    query.category = ScriptingStringToStdString(category);
    query.timeScope = 2;
    query.rangeLocation = 1;
    // One score starting at place 1 is requested, whatever the category holds.
    query.rangeLength = 1;
    Service().LoadScores(
        query,
        [](GameCenterScoreResult result, bool error)
        {
            if (error)
                ConsolePrintf("Failed to load scores %s\n",
                              "The requested operation could not be completed.");
            // On failure the callback still receives an array, just an empty one. The array itself
            // is the answer here, so no separate signal is queued.
            MonoArray* array = ScoreArray(error ? std::vector<GameCenterScore>() : result.scores);
            CallPlatformWithObject("ScoreLoaderCallbackWrapper", reinterpret_cast<MonoObject*>(array));
        });
}

// The system's screens: this host has none to present; the request is noted on the console.
void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    ConsolePrintf("Game Center achievements screen is not available on this host.\n");
}

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    ConsolePrintf("Game Center leaderboard screen is not available on this host.\n");
}

void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(MonoString*, int)
{
    ConsolePrintf("Game Center leaderboard screen is not available on this host.\n");
}

void GameCenterPlatform_Internal_ResetAllAchievements()
{
    // Completion is signalled through the queue, with 1 for success and 0 for failure.
    Service().ResetAchievements(
        [](bool error) { QueueGameCenterCallback("TriggerResetAchievementCallback", error ? 0 : 1); });
}

void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(MonoBoolean value)
{
    State().showCompletionBanner = value != 0;
}

// GcLeaderboard bodies.
void GcLeaderboard_Internal_LoadScores(MonoObject* self, MonoString* category, int from, int count,
                                       int playerScope, int timeScope)
{
    GameCenterScoreQuery query;
    query.category = ScriptingStringToStdString(category);
    // The range is passed on as a start and a length, not as a first and last place: from 11 with
    // count 10 covers places 11 to 20.
    query.rangeLocation = from;
    query.rangeLength = count;
    query.playerScope = playerScope;
    query.timeScope = timeScope;
    StartLeaderboardLoad(self, query);
}

void GcLeaderboard_Internal_LoadScoresWithUsers(MonoObject* self, MonoString* category, int timeScope,
                                                MonoArray* userIDs)
{
    GameCenterScoreQuery query;
    query.category = ScriptingStringToStdString(category);
    query.timeScope = timeScope;
    query.playerScope = 0;
    query.rangeLocation = 1;
    query.rangeLength = 10;
    // The named players narrow the query, while the range stays fixed at ten entries from place 1.
    // Null IDs have already been dropped by StringsOf.
    query.playerIDs = StringsOf(userIDs);
    StartLeaderboardLoad(self, query);
}

MonoBoolean GcLeaderboard_Loading(MonoObject* self)
{
    LeaderboardRecord* record = GetLeaderboardRecord(self);
    // A board that never loaded has no record and reports 0. So does a disposed one, even if its
    // request is still running, because the field was emptied.
    return record != nullptr && record->loading ? 1 : 0;
}

void GcLeaderboard_Dispose(MonoObject* self)
{
    // May be called repeatedly and during a load; after the first call there is no record left to
    // detach.
    DetachLeaderboardRecord(self);
}
} // namespace

VELTO_DEFINE_ICALL_GROUP(GameCenter)

void InstallGameCenterBindings()
{
    // The two halves belong together: the pump runs finished requests, which queue signals, and
    // the invoker turns each queued signal into a script call. Both must be installed before the
    // first request can reach script.
    SetGameCenterCallbackInvoker(&InvokeQueuedCallback);
    SetGameCenterCompletionPump(&PumpCompletions);
}

void ResetGameCenterBindingState()
{
    GameCenterState& state = State();
    // The handle is freed before the state is replaced, because the assignment would forget its
    // number and leave the image pinned. The cache flag falls back too, so the next report loads
    // the achievements afresh.
    if (state.userImageHandle != 0)
        ScriptingGCHandleFree(state.userImageHandle);
    state = GameCenterState();
}

void SetGameCenterScriptCallHook(GameCenterScriptCallHook hook)
{
    // Null brings back real script calls. ResetGameCenterBindingState does not touch the hook, so
    // whoever sets it must also remove it.
    s_ScriptCallHook = hook;
}
