#pragma once
// A local stand-in for the Game Center service the game signs in to. Its state lives in a property
// list in the sandbox ("Library/GameCenter.plist" unless a test names another file): whether the
// service exists, whether sign-in succeeds, the local player, the other players and the friends,
// achievements and their descriptions, leaderboards and their scores, and the requests that fail.
// Requests never answer on the caller's stack: each completion is kept until RunCompletions, which
// the engine calls on its main thread. Reported scores and achievements are written back to the
// file (a temporary name renamed into place). Main thread only, except HasPendingCompletions.
//
// State file keys (all optional): "available" (bool, true), "signInSucceeds" (bool, true),
// "localPlayer" {"playerID", "alias", "underage" (bool), "photo" (bool)}, "friends" (array of
// player ids), "players" (array of {"playerID", "alias", "photo"}), "achievements" (array of
// {"identifier", "percentComplete" (real), "hidden" (bool), "lastReportedDate" (int, seconds since
// 1970)}), "achievementDescriptions" (array of {"identifier", "title", "achievedDescription",
// "unachievedDescription", "hidden", "maximumPoints", "image" (bool)}), "leaderboards" (array of
// {"category", "title", "scores": array of {"playerID", "value" (int), "date" (int)}}), "failing"
// (array of request names: "signIn", "loadFriends", "loadPlayers", "loadPhoto",
// "loadAchievements", "reportAchievement", "loadAchievementDescriptions", "loadImage",
// "reportScore", "loadScores", "loadLeaderboardTitles", "resetAchievements").
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct GameCenterPlayer
{
    std::string playerID;
    std::string alias;
    bool isFriend = false;
    bool underage = false;
    bool hasPhoto = false;
};

struct GameCenterAchievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool hidden = false;
    int64_t lastReportedDate = 0;
    bool Completed() const { return percentComplete >= 100.0; }
};

struct GameCenterAchievementDescription
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int maximumPoints = 0;
    bool hasImage = false;
};

struct GameCenterScore
{
    std::string category;
    std::string playerID;
    int64_t value = 0;
    uint64_t context = 0;
    int64_t date = 0;
    int rank = 0;
    std::string formattedValue;
};

struct GameCenterScoreQuery
{
    std::string category;
    int playerScope = 0; // 0 everyone, 1 friends only
    int timeScope = 2;   // passed through: the emulation keeps no history by day
    int rangeLocation = 1;
    int rangeLength = 10;
    std::vector<std::string> playerIDs; // when set, only these players
};

struct GameCenterScoreResult
{
    std::vector<GameCenterScore> scores;
    bool hasLocalPlayerScore = false;
    GameCenterScore localPlayerScore;
    uint32_t maxRange = 0;
    std::string title;
};

// Photos and achievement images are square images of this many pixels a side.
const int kGameCenterPhotoSize = 4;

class GameCenterEmulation
{
public:
    static GameCenterEmulation& Shared();

    // Reads the state file; a missing file is an available service with a default player and no
    // data. A file that was read and is damaged is moved aside to "<path>.unreadable" and the
    // service starts from that fresh state. A file whose open or read fails (no permission, no
    // descriptor left, a failing disk), or a damaged one that cannot be moved aside, stays where it
    // is and nothing is saved over it in this run. False in both cases, with the reason naming the
    // file in error.
    bool Load(const std::string& path, std::string* error = nullptr);
    // The sandbox's file.
    bool LoadFromSandbox(std::string* error = nullptr);
    // False until a Load (the first request of a run loads the sandbox's file).
    bool IsLoaded() const { return m_Loaded; }
    // Forgets everything and every pending completion (tests).
    void Reset();

    bool IsAvailable() const { return m_Available; }
    bool IsAuthenticated() const { return m_Authenticated; }
    const GameCenterPlayer& LocalPlayer() const { return m_LocalPlayer; }

    // Requests. The completion runs later, from RunCompletions; error is true for a failing one.
    void Authenticate(std::function<void(bool authenticated)> completion);
    void LoadFriendIDs(std::function<void(std::vector<std::string> ids, bool error)> completion);
    void LoadPlayers(const std::vector<std::string>& ids,
                     std::function<void(std::vector<GameCenterPlayer> players, bool error)> completion);
    void LoadPhoto(const std::string& playerID, std::function<void(int size, bool error)> completion);
    void LoadAchievements(std::function<void(std::vector<GameCenterAchievement>, bool error)> completion);
    void ReportAchievement(const std::string& identifier, double percent,
                           std::function<void(bool error)> completion);
    void LoadAchievementDescriptions(
        std::function<void(std::vector<GameCenterAchievementDescription>, bool error)> completion);
    void LoadAchievementImage(const std::string& identifier,
                              std::function<void(int size, bool error)> completion);
    void ReportScore(const std::string& category, int64_t value, std::function<void(bool error)> completion,
                     uint64_t context = 0);
    // (title, category) of every leaderboard, in the file's order; the first is the default one.
    void LoadLeaderboardTitles(
        std::function<void(std::vector<std::pair<std::string, std::string>> titles, bool error)> completion);
    std::string DefaultLeaderboard() const;
    void LoadScores(const GameCenterScoreQuery& query,
                    std::function<void(GameCenterScoreResult result, bool error)> completion);
    void ResetAchievements(std::function<void(bool error)> completion);

    // Number of reports that reached the service (achievements and scores), for tests.
    int GetReportCount() const { return m_ReportCount; }
    const std::vector<GameCenterAchievement>& Achievements() const { return m_Achievements; }

    // Why the state could not be saved since the last call (once for a run that saves nothing),
    // empty when it was; clears it.
    std::string TakeSaveError();

    // Runs the completions finished so far, oldest first; those they start wait for the next call.
    void RunCompletions();
    bool HasPendingCompletions();

private:
    bool Failing(const char* request) const;
    void Complete(std::function<void()> completion);
    void Save();

    std::string m_Path;
    bool m_Loaded = false;
    bool m_Available = true;
    bool m_SignInSucceeds = true;
    bool m_Authenticated = false;
    GameCenterPlayer m_LocalPlayer;
    std::vector<GameCenterPlayer> m_Players;
    std::vector<std::string> m_Friends;
    std::vector<GameCenterAchievement> m_Achievements;
    std::vector<GameCenterAchievementDescription> m_Descriptions;
    struct Leaderboard
    {
        std::string category;
        std::string title;
        std::vector<GameCenterScore> scores;
    };
    std::vector<Leaderboard> m_Leaderboards;
    std::vector<std::string> m_Failing;
    int m_ReportCount = 0;
    // The file could not be read, or could not be set aside: nothing is written over it.
    bool m_SaveRefused = false;
    bool m_SaveRefusalTold = false;
    std::string m_SaveError;

    std::mutex m_CompletionMutex;
    std::vector<std::function<void()>> m_Completions;
};
