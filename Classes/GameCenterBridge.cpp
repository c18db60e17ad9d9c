/*
 * Answers C-callable Game Center requests from an emulated service and sends outcomes back as
 * named text messages to one receiver. An exported function first hands its own call text to the
 * channel's Note; when that returns true it stops there with a neutral result, otherwise it asks
 * the service and posts from the service's callback. Larger answers travel as JSON text, while the
 * few direct getters return a number or a heap string that the caller frees. Sign-in is the hub
 * for kept state: it announces the player, resends score reports that failed earlier and refreshes
 * the achievement list. That state lives in one process-wide record which callbacks look up when
 * they run, while the poster and the recording switch live apart from it in the channel.
 */
#include "Classes/GameCenterBridge.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "Host/app/PngWriter.h"
#include "Host/app/Sandbox.h"
#include "Host/services/GameCenterEmulation.h"
#include "Host/services/JsonText.h"
#include "Runtime/core/log/Log.h"

// C linkage keeps the names unmangled, so the calling layer can bind to them exactly as spelled,
// and default visibility keeps them exported even when the library is built with hidden symbols.
// Renaming a function or changing its parameters breaks such callers without a compile error here.
#define VELTO_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
const char kReceiver[] = "GameCenterManager";
// The service callbacks used here give only a flag and no cause, so this one text stands for
// whatever went wrong.
const char kRequestFailed[] = "The requested operation could not be completed.";

// One score report that the service refused, with what is needed to send it again unchanged.
struct PendingScore
{
    int64_t score;
    uint64_t context;
    std::string leaderboardID;
};

struct BridgeState
{
    // Replaced whole at sign-in, after a successful achievement report and after a full load;
    // emptied only once a reset has succeeded.
    std::vector<GameCenterAchievement> achievements;
    // Filled by the failure callback of ReportScore and drained by AfterSignIn. It lives in memory
    // only, so unsent reports do not outlast the process.
    std::vector<PendingScore> failedScores;
    bool showCompletionBanner = false;
    // Same order as the arguments of _gameCenterConfigureChallengeBanners: locally completed,
    // locally received, remotely completed.
    bool challengeBanners[3] = {true, true, true};
};

// The record is built on first use, so it does not depend on the initialisation order of other
// globals. Callbacks call this again when they run instead of holding a reference from the time of
// the request.
BridgeState& State()
{
    static BridgeState s_State;
    return s_State;
}

// Shared by all the entry points for noting calls and posting replies. ResetGameCenterBridge
// leaves it alone, so a poster or recording mode that was set stays set.
ServiceBridgeChannel s_Channel;

using service_bridge::Arg;
using service_bridge::ArgF;

void Post(const char* method, const std::string& text)
{
    s_Channel.Post(kReceiver, method, text);
}

// Joins the imported Arg as an overload, so number and text arguments are written the same way
// when a call is spelled out for Note.
std::string Arg(int64_t value)
{
    return std::to_string(value);
}

// A separate name for unsigned values: a context above the signed 64-bit maximum would come out
// negative through Arg.
std::string ArgU(uint64_t value)
{
    return std::to_string(value);
}

// Loading happens on the first use that needs it. If it fails, the error is logged and the service
// is returned all the same, so callers must be ready for one that is not loaded; the next call
// tries the load again.
GameCenterEmulation& Service()
{
    GameCenterEmulation& service = GameCenterEmulation::Shared();
    std::string error;
    if (!service.IsLoaded() && !service.LoadFromSandbox(&error))
        VELTO_LOG_ERROR(error.c_str());
    return service;
}

// A null string is the empty one.
std::string TextOf(const char* text)
{
    return text != nullptr ? text : "";
}

// Comma-joined identifiers; empty pieces are left out.
std::vector<std::string> SplitIDs(const char* joined)
{
    std::vector<std::string> ids;
    const std::string text = TextOf(joined);
    size_t start = 0;
    while (start <= text.size())
    {
        const size_t comma = text.find(',', start);
        const std::string piece =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!piece.empty())
            ids.push_back(piece);
        if (comma == std::string::npos)
            break;
        // The comma lies inside the text, so start is at most its size, which substr still
        // accepts. A trailing comma as in "a," gives an empty last piece rather than an exception.
        start = comma + 1;
    }
    return ids;
}

// Results the calling layer copies and frees.
char* NewText(const std::string& text)
{
    // The copy comes from malloc, so it must be released with free and not with delete. It ends at
    // the first zero byte of the text.
    return strdup(text.c_str());
}

// Members keep the order they are set in: scripts and the call records see them so.
using Json = nlohmann::ordered_json;

std::string Dumped(const Json& json)
{
    // Compact output with non-ASCII characters left as they are. The replace handler puts U+FFFD
    // in place of invalid UTF-8; the default handler would throw, and names from the service could
    // then end a callback with an exception.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string JsonIDs(const std::vector<std::string>& ids)
{
    // A vector converts to a JSON array, so no ids give "[]" and two give ["a","b"].
    return Dumped(Json(ids));
}

// The first key assignment turns the null value into an object. alias and displayName carry the
// same text, so a script may read either.
std::string PlayerJson(const GameCenterPlayer& player)
{
    Json json;
    json["playerId"] = player.playerID;
    json["alias"] = player.alias;
    json["displayName"] = player.alias;
    json["isFriend"] = player.isFriend;
    return Dumped(json);
}

// Joins each score with its holder by player id and keeps the order of the scores. maxRange
// belongs to the whole result but is repeated in each entry, so an empty result, which is "[]",
// carries no maxRange.
std::string ScoresJson(const GameCenterScoreResult& result, const std::vector<GameCenterPlayer>& players)
{
    // Starting from an explicit array matters when there are no scores: a default Json would be
    // dumped as "null" instead of "[]".
    Json out = Json::array();
    for (const GameCenterScore& score : result.scores)
    {
        Json json;
        json["category"] = score.category;
        json["formattedValue"] = score.formattedValue;
        json["playerId"] = score.playerID;
        // Stays null when the holder is not among the players. The search does not stop at a
        // match, so the last of several equal ids wins.
        const GameCenterPlayer* known = nullptr;
        for (const GameCenterPlayer& player : players)
            if (player.playerID == score.playerID)
                known = &player;
        // For an unknown holder the alias and isFriend keys are left out altogether rather than
        // set to empty values, so readers must allow for their absence.
        if (known != nullptr)
        {
            json["alias"] = known->alias;
            json["isFriend"] = known->isFriend;
        }
        json["value"] = score.value;
        // Written as text because JSON readers that keep numbers as doubles lose exactness above
        // 2^53, and a context uses the full 64 bits.
        json["context"] = std::to_string(score.context);
        json["date"] = score.date;
        json["rank"] = score.rank;
        json["maxRange"] = result.maxRange;
        out.push_back(std::move(json));
    }
    return Dumped(out);
}

std::string AchievementsJson(const std::vector<GameCenterAchievement>& achievements)
{
    Json out = Json::array();
    for (const GameCenterAchievement& achievement : achievements)
    {
        Json json;
        json["identifier"] = achievement.identifier;
        json["hidden"] = achievement.hidden;
        json["completed"] = achievement.Completed();
        json["lastReportedDate"] = achievement.lastReportedDate;
        json["percentComplete"] = achievement.percentComplete;
        out.push_back(std::move(json));
    }
    return Dumped(out);
}

// A photo as a stored file: this host's photos are plain grey squares.
bool StorePhoto(const std::string& playerID, int size)
{
    // Four bytes per pixel, with the factors widened before they are multiplied. A size of 2 gives
    // 16 bytes, and the loop below then sets bytes 3, 7, 11 and 15, the fourth of each pixel, to
    // 0xFF so that the squares are opaque.
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4, 0x80);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0xFF;
    return WritePngFile(GameCenterPhotoPath(playerID), pixels.data(), size, size, false);
}

// Players (the friends or the given ids), then optionally their photos.
void LoadPlayers(const std::vector<std::string>& ids, bool loadPhotos)
{
    // Nothing to ask for counts as success: a player without friends gets an empty list at once,
    // without a service call.
    if (ids.empty())
        return Post("loadPlayerDataDidLoad", "[]");
    Service().LoadPlayers(ids,
                          [loadPhotos](std::vector<GameCenterPlayer> players, bool error)
                          {
                              if (error)
                                  return Post("loadPlayerDataDidFail", kRequestFailed);
                              // Each PlayerJson result is already finished JSON text, so the array
                              // is put together by hand. Pushing those strings into a Json array
                              // would quote them a second time.
                              std::string out = "[";
                              for (size_t i = 0; i < players.size(); ++i)
                                  out += (i > 0 ? "," : "") + PlayerJson(players[i]);
                              // The players are posted before any photo is requested, so this
                              // message does not mean that the photo files exist.
                              Post("loadPlayerDataDidLoad", out + "]");
                              if (!loadPhotos)
                                  return;
                              for (const GameCenterPlayer& player : players)
                                  Service().LoadPhoto(player.playerID,
                                                      [player](int size, bool photoError)
                                                      {
                                                          // A photo that fails is passed over without a
                                                          // message; the player list has already been
                                                          // delivered.
                                                          if (!photoError)
                                                              StorePhoto(player.playerID, size);
                                                      });
                          });
}

// Two service calls in a row: the scores first, then the players who hold them. Only a failure of
// the first posts the failed message; if the players cannot be loaded, the scores are still posted
// with whatever players came back.
void RetrieveScores(const GameCenterScoreQuery& query, const char* loaded, const char* failed)
{
    // Copied into strings because the callbacks may run after this function has returned, when the
    // caller's pointers need not be valid any more.
    const std::string loadedMethod = loaded;
    const std::string failedMethod = failed;
    Service().LoadScores(query,
                         [loadedMethod, failedMethod](GameCenterScoreResult result, bool error)
                         {
                             if (error)
                                 return Post(failedMethod.c_str(), kRequestFailed);
                             std::vector<std::string> ids;
                             for (const GameCenterScore& score : result.scores)
                                 ids.push_back(score.playerID);
                             // The holders' aliases join the scores once the players are loaded.
                             Service().LoadPlayers(
                                 ids, [result, loadedMethod](std::vector<GameCenterPlayer> players, bool)
                                 { Post(loadedMethod.c_str(), ScoresJson(result, players)); });
                         });
}

// The callback captures its values by copy, since AfterSignIn passes references into a local
// vector that is gone when it returns. Both outcomes post the leaderboard id, so a failure here
// carries no error text, unlike the other requests.
void ReportScore(int64_t score, uint64_t context, const std::string& leaderboardID)
{
    Service().ReportScore(
        leaderboardID, score,
        [score, context, leaderboardID](bool error)
        {
            // Kept before the failure is posted, so the list is already up to date when the
            // receiver reacts to the message.
            if (error)
                State().failedScores.push_back(PendingScore{score, context, leaderboardID});
            Post(error ? "reportScoreDidFail" : "reportScoreDidFinish", leaderboardID);
        },
        context);
}

// Runs after a fresh sign-in and also when the player was signed in already, so each successful
// authenticate request announces the player and resends the kept scores.
void AfterSignIn()
{
    Post("playerDidAuthenticate", Service().LocalPlayer().alias);
    // Kept reports go again, once.
    std::vector<PendingScore> pending;
    // The list is emptied before the resend. A report that fails again is appended to the shared
    // list, which would disturb the loop if it ran over that list directly; this way the report
    // waits for the next sign-in.
    pending.swap(State().failedScores);
    for (const PendingScore& score : pending)
        ReportScore(score.score, score.context, score.leaderboardID);
    // Success only stores the list and posts nothing, but a failure is posted, so
    // loadAchievementsDidFail can reach a receiver that never asked for achievements.
    Service().LoadAchievements(
        [](std::vector<GameCenterAchievement> achievements, bool error)
        {
            if (error)
                return Post("loadAchievementsDidFail", kRequestFailed);
            State().achievements = achievements;
        });
}
} // namespace

void SetGameCenterBridgePoster(GameCenterBridgePoster poster)
{
    s_Channel.SetPoster(poster);
}

// Puts kept scores, achievements and banner settings back to their defaults. Requests still under
// way are not cancelled, and their callbacks write into the fresh record.
void ResetGameCenterBridge()
{
    State() = BridgeState();
}

void SetGameCenterCallRecording(bool on)
{
    s_Channel.SetRecording(on);
}

std::vector<std::string> TakeGameCenterCalls()
{
    return s_Channel.TakeCalls();
}

// Works byte by byte: "G:12/3" becomes "G12_3.png", with the colon dropped and the slash replaced.
// Dots are replaced too, and a character outside ASCII turns into one underscore per UTF-8 byte.
std::string GameCenterPhotoFileName(const std::string& playerID)
{
    // The id comes from the service: only plain name characters may reach the file name.
    std::string name;
    for (char c : playerID)
    {
        if (c == ':')
            continue;
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        name += plain ? c : '_';
    }
    return name + ".png";
}

// Both the writer of a photo and the message that reports its place use this path, so the naming
// rule has to stay in one spot.
std::string GameCenterPhotoPath(const std::string& playerID)
{
    return GetSandboxDocumentsFolder() + "/" + GameCenterPhotoFileName(playerID);
}

// The outcome arrives only as a message: playerDidAuthenticate, or playerAuthenticationFailed with
// the reason as text.
VELTO_EXPORT void _gameCenterAuthenticateLocalPlayer()
{
    if (s_Channel.Note("_gameCenterAuthenticateLocalPlayer()"))
        return;
    if (!Service().IsAvailable())
        return Post("playerAuthenticationFailed", "Game Center is not available.");
    if (Service().IsAuthenticated())
        return AfterSignIn();
    Service().Authenticate(
        [](bool authenticated)
        {
            if (!authenticated)
                return Post("playerAuthenticationFailed", kRequestFailed);
            AfterSignIn();
        });
}

VELTO_EXPORT int32_t _gameCenterIsPlayerAuthenticated()
{
    if (s_Channel.Note("_gameCenterIsPlayerAuthenticated()"))
        return 0;
    return Service().IsAvailable() && Service().IsAuthenticated() ? 1 : 0;
}

// Gives the empty string while nobody is signed in. The Note branch allocates its result as well,
// because the caller frees whatever it gets and a literal must not be freed.
VELTO_EXPORT char* _gameCenterPlayerAlias()
{
    if (s_Channel.Note("_gameCenterPlayerAlias()"))
        return NewText("");
    return NewText(Service().IsAuthenticated() ? Service().LocalPlayer().alias : "");
}

VELTO_EXPORT char* _gameCenterPlayerIdentifier()
{
    if (s_Channel.Note("_gameCenterPlayerIdentifier()"))
        return NewText("");
    return NewText(Service().IsAuthenticated() ? Service().LocalPlayer().playerID : "");
}

VELTO_EXPORT int32_t _gameCenterIsUnderage()
{
    if (s_Channel.Note("_gameCenterIsUnderage()"))
        return 0;
    return Service().IsAuthenticated() && Service().LocalPlayer().underage ? 1 : 0;
}

// Works in two steps: the service first gives only the friends' ids, then LoadPlayers fetches the
// records. A failure in either step is posted as loadPlayerDataDidFail.
VELTO_EXPORT void _gameCenterRetrieveFriends(int32_t loadProfileImages, int32_t largeImages)
{
    if (s_Channel.Note("_gameCenterRetrieveFriends(" + Arg(loadProfileImages) + ", " + Arg(largeImages) +
                       ")"))
        return;
    const bool photos = loadProfileImages != 0;
    Service().LoadFriendIDs(
        [photos](std::vector<std::string> ids, bool error)
        {
            if (error)
                return Post("loadPlayerDataDidFail", kRequestFailed);
            LoadPlayers(ids, photos);
        });
}

VELTO_EXPORT void _gameCenterLoadPlayerData(const char* playerIds, int32_t loadProfileImages,
                                            int32_t largeImages)
{
    if (s_Channel.Note("_gameCenterLoadPlayerData(" + Arg(playerIds) + ", " + Arg(loadProfileImages) + ", " +
                       Arg(largeImages) + ")"))
        return;
    LoadPlayers(SplitIDs(playerIds), loadProfileImages != 0);
}

VELTO_EXPORT void _gameCenterLoadProfilePhotoForLocalPlayer()
{
    if (s_Channel.Note("_gameCenterLoadProfilePhotoForLocalPlayer()"))
        return;
    // A copy is captured, so the reply names the player the request was made for even if the local
    // player changes before the callback runs.
    const GameCenterPlayer local = Service().LocalPlayer();
    Service().LoadPhoto(local.playerID,
                        [local](int size, bool error)
                        {
                            // Success needs both the photo and the written file, since the message
                            // hands out the file's path. A failed write therefore takes the
                            // failure branch, whose text has the form "id, alias, reason".
                            if (!error && StorePhoto(local.playerID, size))
                                return Post("loadProfilePhotoDidLoad", GameCenterPhotoPath(local.playerID));
                            Post("loadProfilePhotoDidFail",
                                 local.playerID + ", " + local.alias + ", " + kRequestFailed);
                        });
}

// The platform's screens: none on this host; the request is noted on the console.
VELTO_EXPORT void _gameCenterShowGameCenterViewController(int32_t state, int32_t timeScope,
                                                          const char* leaderboardId)
{
    if (s_Channel.Note("_gameCenterShowGameCenterViewController(" + Arg(state) + ", " + Arg(timeScope) +
                       ", " + Arg(leaderboardId) + ")"))
        return;
    printf("Game Center screen is not available on this host.\n");
}

VELTO_EXPORT void _gameCenterLoadLeaderboardLeaderboardTitles()
{
    if (s_Channel.Note("_gameCenterLoadLeaderboardLeaderboardTitles()"))
        return;
    Service().LoadLeaderboardTitles(
        [](std::vector<std::pair<std::string, std::string>> titles, bool error)
        {
            if (error)
                return Post("loadCategoryTitlesDidFail", kRequestFailed);
            // An object keyed by the first string of each pair. It is made explicitly so that no
            // titles give "{}" rather than "null"; a repeated key keeps its last title.
            Json out = Json::object();
            for (const auto& title : titles)
                out[title.first] = title.second;
            Post("categoriesDidLoad", Dumped(out));
        });
}

VELTO_EXPORT void _gameCenterReportScore(int64_t score, uint64_t context, const char* leaderboardId)
{
    if (s_Channel.Note("_gameCenterReportScore(" + Arg(score) + ", " + ArgU(context) + ", " +
                       Arg(leaderboardId) + ")"))
        return;
    ReportScore(score, context, TextOf(leaderboardId));
}

VELTO_EXPORT void _gameCenterShowLeaderboardWithTimeScope(int32_t timeScope)
{
    if (s_Channel.Note("_gameCenterShowLeaderboardWithTimeScope(" + Arg(timeScope) + ")"))
        return;
    printf("Game Center leaderboard screen is not available on this host.\n");
}

VELTO_EXPORT void _gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(int32_t timeScope,
                                                                          const char* leaderboardId)
{
    if (s_Channel.Note("_gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(" + Arg(timeScope) + ", " +
                       Arg(leaderboardId) + ")"))
        return;
    printf("Game Center leaderboard screen is not available on this host.\n");
}

// A null or empty leaderboard id selects the service's default one. Any non-zero friendsOnly
// becomes scope 1, while the time scope and the range go to the service unchecked.
VELTO_EXPORT void _gameCenterRetrieveScoresForLeaderboard(int32_t friendsOnly, int32_t timeScope,
                                                          int32_t rangeStart, int32_t rangeLength,
                                                          const char* leaderboardId)
{
    if (s_Channel.Note("_gameCenterRetrieveScoresForLeaderboard(" + Arg(friendsOnly) + ", " + Arg(timeScope) +
                       ", " + Arg(rangeStart) + ", " + Arg(rangeLength) + ", " + Arg(leaderboardId) + ")"))
        return;
    GameCenterScoreQuery query;
    query.category =
        leaderboardId != nullptr && *leaderboardId != '\0' ? leaderboardId : Service().DefaultLeaderboard();
    query.playerScope = friendsOnly != 0 ? 1 : 0;
    query.timeScope = timeScope;
    query.rangeLocation = rangeStart;
    query.rangeLength = rangeLength;
    RetrieveScores(query, "retrieveScoresDidLoad", "retrieveScoresDidFail");
}

VELTO_EXPORT void _gameCenterRetrieveScores(int32_t friendsOnly, int32_t timeScope, int32_t rangeStart,
                                            int32_t rangeLength)
{
    if (s_Channel.Note("_gameCenterRetrieveScores(" + Arg(friendsOnly) + ", " + Arg(timeScope) + ", " +
                       Arg(rangeStart) + ", " + Arg(rangeLength) + ")"))
        return;
    // The null id makes the called function choose the default leaderboard. That function passes
    // its own text to Note, so this request is offered to the channel a second time under the
    // other name.
    _gameCenterRetrieveScoresForLeaderboard(friendsOnly, timeScope, rangeStart, rangeLength, nullptr);
}

// The caller chooses only the players and the leaderboard; time scope and range are fixed here. It
// has its own pair of reply messages, so receivers can tell it from the range request above.
VELTO_EXPORT void _gameCenterRetrieveScoresForPlayerIds(const char* playerIds, const char* leaderboardId)
{
    if (s_Channel.Note("_gameCenterRetrieveScoresForPlayerIds(" + Arg(playerIds) + ", " + Arg(leaderboardId) +
                       ")"))
        return;
    GameCenterScoreQuery query;
    query.category =
        leaderboardId != nullptr && *leaderboardId != '\0' ? leaderboardId : Service().DefaultLeaderboard();
    query.timeScope = 2;
    query.rangeLocation = 1;
    query.rangeLength = 100;
    query.playerIDs = SplitIDs(playerIds);
    // An empty list would mean everyone: ask for nobody instead.
    if (query.playerIDs.empty())
        return Post("retrieveScoresForPlayerIdDidLoad", "[]");
    RetrieveScores(query, "retrieveScoresForPlayerIdDidLoad", "retrieveScoresForPlayerIdDidFail");
}

VELTO_EXPORT void _gameCenterRetrieveScoresForPlayerIdAndLeaderboard(const char* playerId,
                                                                     const char* leaderboardId)
{
    if (s_Channel.Note("_gameCenterRetrieveScoresForPlayerIdAndLeaderboard(" + Arg(playerId) + ", " +
                       Arg(leaderboardId) + ")"))
        return;
    // The single id goes through the same comma splitting as a list, so an empty or null one is
    // answered with "[]". Replies use the same messages as the list request.
    _gameCenterRetrieveScoresForPlayerIds(playerId, leaderboardId);
}

VELTO_EXPORT void _gameCenterRetrieveScoresForPlayerId(const char* playerId)
{
    if (s_Channel.Note("_gameCenterRetrieveScoresForPlayerId(" + Arg(playerId) + ")"))
        return;
    _gameCenterRetrieveScoresForPlayerIds(playerId, nullptr);
}

VELTO_EXPORT void _gameCenterReportAchievement(const char* achievementId, float percentComplete)
{
    if (s_Channel.Note("_gameCenterReportAchievement(" + Arg(achievementId) + ", " + ArgF(percentComplete) +
                       ")"))
        return;
    // Copied because the callback needs the identifier later, when the caller's buffer may be
    // gone.
    const std::string identifier = TextOf(achievementId);
    Service().ReportAchievement(identifier, percentComplete,
                                [identifier](bool error)
                                {
                                    if (error)
                                        return Post("reportAchievementDidFail", kRequestFailed);
                                    // The service's whole list is taken over instead of patching
                                    // one entry, and before the message is posted, so the kept
                                    // list is current when the receiver reacts.
                                    State().achievements = Service().Achievements();
                                    Post("reportAchievementDidFinish", identifier);
                                });
}

VELTO_EXPORT void _gameCenterGetAchievements()
{
    if (s_Channel.Note("_gameCenterGetAchievements()"))
        return;
    // Answered from the service, not from the list kept at sign-in, which may not have come in yet.
    Service().LoadAchievements(
        [](std::vector<GameCenterAchievement> achievements, bool error)
        {
            if (error)
                return Post("loadAchievementsDidFail", kRequestFailed);
            State().achievements = achievements;
            Post("achievementsDidLoad", AchievementsJson(achievements));
        });
}

VELTO_EXPORT void _gameCenterResetAchievements()
{
    if (s_Channel.Note("_gameCenterResetAchievements()"))
        return;
    Service().ResetAchievements(
        [](bool error)
        {
            if (error)
                return Post("resetAchievementsDidFail", kRequestFailed);
            // Cleared only on success; after a failed reset the kept list remains as it was.
            State().achievements.clear();
            Post("resetAchievementsDidFinish", "");
        });
}

VELTO_EXPORT void _gameCenterShowAchievements()
{
    if (s_Channel.Note("_gameCenterShowAchievements()"))
        return;
    printf("Game Center achievements screen is not available on this host.\n");
}

VELTO_EXPORT void _gameCenterRetrieveAchievementMetadata()
{
    if (s_Channel.Note("_gameCenterRetrieveAchievementMetadata()"))
        return;
    // Fetches the fixed texts and points of the achievements, which is a separate request from the
    // player's progress sent by AchievementsJson. The two lists can be matched through identifier.
    Service().LoadAchievementDescriptions(
        [](std::vector<GameCenterAchievementDescription> descriptions, bool error)
        {
            if (error)
                return Post("retrieveAchievementsMetaDataDidFail", kRequestFailed);
            Json out = Json::array();
            for (const GameCenterAchievementDescription& d : descriptions)
            {
                Json json;
                json["identifier"] = d.identifier;
                json["achievedDescription"] = d.achievedDescription;
                json["unachievedDescription"] = d.unachievedDescription;
                json["title"] = d.title;
                json["hidden"] = d.hidden;
                json["maximumPoints"] = d.maximumPoints;
                out.push_back(std::move(json));
            }
            Post("achievementMetadataDidLoad", Dumped(out));
        });
}

VELTO_EXPORT void _gameCenterShowCompletionBannerForAchievements()
{
    if (s_Channel.Note("_gameCenterShowCompletionBannerForAchievements()"))
        return;
    State().showCompletionBanner = true;
}

VELTO_EXPORT void _gameCenterConfigureChallengeBanners(int32_t locallyCompleted, int32_t locallyReceived,
                                                       int32_t remotelyCompleted)
{
    if (s_Channel.Note("_gameCenterConfigureChallengeBanners(" + Arg(locallyCompleted) + ", " +
                       Arg(locallyReceived) + ", " + Arg(remotelyCompleted) + ")"))
        return;
    State().challengeBanners[0] = locallyCompleted != 0;
    State().challengeBanners[1] = locallyReceived != 0;
    State().challengeBanners[2] = remotelyCompleted != 0;
}

// The emulation keeps no challenges: none are received, and issued ones reach their players.
VELTO_EXPORT void _gameCenterLoadReceivedChallenges()
{
    if (s_Channel.Note("_gameCenterLoadReceivedChallenges()"))
        return;
    // Being signed out is a failure, not an empty list, so a script can tell it apart from having
    // no challenges.
    if (!Service().IsAuthenticated())
        return Post("challengesFailedToLoad", kRequestFailed);
    Post("challengesLoaded", "[]");
}

// The reply is posted before this function returns, so a receiver may be called while the caller
// is still inside it. It depends only on the sign-in and the ids: "a,b" is answered with
// ["a","b"], and no ids with challengeNotIssued and an empty text.
VELTO_EXPORT void _gameCenterIssueScoreChallenge(int64_t score, int64_t context, const char* leaderboardId,
                                                 const char* playerIds, const char* message)
{
    if (s_Channel.Note("_gameCenterIssueScoreChallenge(" + Arg(score) + ", " + Arg(context) + ", " +
                       Arg(leaderboardId) + ", " + Arg(playerIds) + ", " + Arg(message) + ")"))
        return;
    const std::vector<std::string> ids = SplitIDs(playerIds);
    if (!Service().IsAuthenticated() || ids.empty())
        return Post("challengeNotIssued", "");
    Post("challengeIssuedSuccessfully", JsonIDs(ids));
}

VELTO_EXPORT void _gameCenterSelectChallengeablePlayerIDsForAchievement(const char* achievementId,
                                                                        const char* playerIds)
{
    if (s_Channel.Note("_gameCenterSelectChallengeablePlayerIDsForAchievement(" + Arg(achievementId) + ", " +
                       Arg(playerIds) + ")"))
        return;
    if (!Service().IsAuthenticated())
        return Post("selectChallengeablePlayerIDsDidFail", kRequestFailed);
    // All the given ids are returned as selectable. Unlike issuing a challenge, an empty list is a
    // success here and gives "[]".
    Post("selectChallengeablePlayerIDsDidFinish", JsonIDs(SplitIDs(playerIds)));
}

VELTO_EXPORT void _gameCenterIssueAchievementChallenge(const char* achievementId, const char* playerIds,
                                                       const char* message)
{
    if (s_Channel.Note("_gameCenterIssueAchievementChallenge(" + Arg(achievementId) + ", " + Arg(playerIds) +
                       ", " + Arg(message) + ")"))
        return;
    // The score request's reply depends only on the sign-in and the player ids, so placeholders
    // serve for the rest. Should that function begin to use its score, leaderboard or message,
    // this call would need real values.
    _gameCenterIssueScoreChallenge(0, 0, nullptr, playerIds, nullptr);
}
