/*
 * Emulates the Game Center service from a property list: Load fills the in-memory state, and
 * reports and resets change it and write it back through Save. A request works out its answer at
 * once from that state, then queues the callback with Complete; nothing reaches the caller until
 * RunCompletions is called. Signing in works the same way, so requests that need a signed-in
 * player fail until the completion of Authenticate has run. Request names listed under "failing"
 * in the file make those requests fail on purpose. Problems with saving are kept apart from
 * request results and are fetched with TakeSaveError.
 */
#include "Host/services/GameCenterEmulation.h"

#include <plist/plist.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <utility>

#include "Host/app/AtomicFile.h"
#include "Host/app/PropertyListText.h"
#include "Host/app/Sandbox.h"

namespace
{
// Returns the fallback when there is no dictionary or when ReadPropertyListString reports that it
// got no text.
std::string StringEntry(plist_t dict, const char* key, const std::string& fallback = "")
{
    std::string text;
    return ReadPropertyListString(dict != nullptr ? plist_dict_get_item(dict, key) : nullptr, &text)
               ? text
               : fallback;
}

bool BoolEntry(plist_t dict, const char* key, bool fallback)
{
    plist_t node = dict != nullptr ? plist_dict_get_item(dict, key) : nullptr;
    // Only a real boolean node counts; an integer 1 gives the fallback.
    if (node == nullptr || plist_get_node_type(node) != PLIST_BOOLEAN)
        return fallback;
    uint8_t value = 0;
    plist_get_bool_val(node, &value);
    return value != 0;
}

int64_t IntEntry(plist_t dict, const char* key, int64_t fallback)
{
    plist_t node = dict != nullptr ? plist_dict_get_item(dict, key) : nullptr;
    if (node == nullptr)
        return fallback;
    if (plist_get_node_type(node) == PLIST_UINT)
    {
        uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        // Signed values travel as their 64-bit pattern: Save casts -1 to 18446744073709551615, and
        // this cast turns it back into -1.
        return static_cast<int64_t>(bits);
    }
    if (plist_get_node_type(node) == PLIST_REAL)
    {
        double value = 0.0;
        plist_get_real_val(node, &value);
        // A real number loses its fraction towards zero, so 12.9 is read as 12.
        return static_cast<int64_t>(value);
    }
    return fallback;
}

double RealEntry(plist_t dict, const char* key, double fallback)
{
    plist_t node = dict != nullptr ? plist_dict_get_item(dict, key) : nullptr;
    if (node != nullptr && plist_get_node_type(node) == PLIST_REAL)
    {
        double value = 0.0;
        plist_get_real_val(node, &value);
        return value;
    }
    // A whole number in a hand-edited file, such as 50 for a percentage, is stored as an integer
    // node, so it is accepted through IntEntry.
    return static_cast<double>(IntEntry(dict, key, static_cast<int64_t>(fallback)));
}

// The dictionaries of an array entry, in order; other kinds of element are skipped.
template <class F> void ForEachDict(plist_t dict, const char* key, F function)
{
    plist_t array = dict != nullptr ? plist_dict_get_item(dict, key) : nullptr;
    if (array == nullptr || plist_get_node_type(array) != PLIST_ARRAY)
        return;
    const uint32_t count = plist_array_get_size(array);
    for (uint32_t i = 0; i < count; ++i)
    {
        plist_t item = plist_array_get_item(array, i);
        if (plist_get_node_type(item) == PLIST_DICT)
            function(item);
    }
}

// Elements that are not read as strings are skipped, so the result can be shorter than the array.
// A missing entry and one of another kind both give an empty list.
std::vector<std::string> StringArray(plist_t dict, const char* key)
{
    std::vector<std::string> result;
    plist_t array = dict != nullptr ? plist_dict_get_item(dict, key) : nullptr;
    if (array == nullptr || plist_get_node_type(array) != PLIST_ARRAY)
        return result;
    const uint32_t count = plist_array_get_size(array);
    for (uint32_t i = 0; i < count; ++i)
    {
        std::string text;
        if (ReadPropertyListString(plist_array_get_item(array, i), &text))
            result.push_back(text);
    }
    return result;
}

// Appending passes each string node to the array, and the caller passes the array on to a
// dictionary, so freeing the root releases them all.
plist_t NewStringArray(const std::vector<std::string>& values)
{
    plist_t array = plist_new_array();
    for (const std::string& value : values)
        plist_array_append_item(array, plist_new_string(value.c_str()));
    return array;
}

// The text of the first <string> after <key>name</key> in an XML property list, from `from` on;
// entities decoded. Empty when there is none, or when it holds a NUL byte (no reader keeps one).
std::string XmlStringAfterKey(const std::string& xml, size_t from, const char* name)
{
    const std::string key = std::string("<key>") + name + "</key>";
    const size_t at = xml.find(key, from);
    if (at == std::string::npos)
        return std::string();
    size_t open = at + key.size();
    while (open < xml.size() && isspace(static_cast<unsigned char>(xml[open])))
        ++open;
    // Whitespace is the only thing allowed between the key and its value. At the end of the text,
    // open equals the size, which compare accepts and treats as a mismatch.
    if (xml.compare(open, 8, "<string>") != 0)
        return std::string();
    open += 8;
    const size_t close = xml.find("</string>", open);
    // When there is no NUL, find returns npos, which is larger than any position, so the
    // comparison is false and the text is accepted.
    if (close == std::string::npos || xml.find('\0', open) < close)
        return std::string();
    std::string text;
    for (size_t i = open; i < close; ++i)
    {
        static const std::pair<const char*, char> kEntities[] = {
            {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool decoded = false;
        for (const auto& entity : kEntities)
        {
            const size_t length = strlen(entity.first);
            if (xml.compare(i, length, entity.first) == 0)
            {
                text += entity.second;
                // Steps over the entity so that its result is not decoded a second time:
                // "&amp;lt;" becomes "&lt;", not "<".
                i += length - 1;
                decoded = true;
                break;
            }
        }
        if (!decoded)
            text += xml[i];
    }
    return text;
}

// Whole seconds since the Unix epoch, the unit of the dates stamped on reports.
int64_t Now()
{
    return static_cast<int64_t>(time(nullptr));
}
} // namespace

// Built on the first call and kept until the program exits, which is what lets the completion in
// Authenticate hold a plain this pointer.
GameCenterEmulation& GameCenterEmulation::Shared()
{
    static GameCenterEmulation s_Shared;
    return s_Shared;
}

// Goes back to a signed-out service with a default local player. With the path cleared, Save does
// nothing until Load sets one.
void GameCenterEmulation::Reset()
{
    m_Path.clear();
    m_Loaded = false;
    m_Available = true;
    m_SignInSucceeds = true;
    m_Authenticated = false;
    m_LocalPlayer = GameCenterPlayer();
    m_LocalPlayer.playerID = "G:1";
    m_LocalPlayer.alias = "Player";
    m_Players.clear();
    m_Friends.clear();
    m_Achievements.clear();
    m_Descriptions.clear();
    m_Leaderboards.clear();
    m_Failing.clear();
    m_ReportCount = 0;
    m_SaveRefused = false;
    m_SaveRefusalTold = false;
    m_SaveError.clear();
    // Pending callbacks are dropped without being called. The mutex covers the completion queue
    // alone; the other members are changed without it.
    std::lock_guard<std::mutex> lock(m_CompletionMutex);
    m_Completions.clear();
}

bool GameCenterEmulation::LoadFromSandbox(std::string* error)
{
    return Load(GetSandboxHome() + "/Library/GameCenter.plist", error);
}

// Returns false when an existing file could not be used, but the service is still usable then with
// default or partly recovered state. Sign-in is not stored, so the player has to authenticate
// after each load.
bool GameCenterEmulation::Load(const std::string& path, std::string* error)
{
    // Comes first so that nothing of an earlier state mixes with the new one; it also clears the
    // path, which is therefore set afterwards.
    Reset();
    m_Path = path;
    m_Loaded = true;
    std::string bytes;
    std::string reason;
    const SavedFileRead read = ReadSavedFile(path, &bytes, kMaxPropertyListBytes, &reason);
    // No file yet is the normal first start: the defaults stand, and the first Save creates the
    // file.
    if (read == kSavedFileMissing)
        return true;
    if (read == kSavedFileCannotRead)
    {
        // What the file holds is unknown: it stays for the next start, and this run's state is not
        // saved over it.
        m_SaveRefused = true;
        if (error != nullptr)
            *error = "The Game Center state file could not be read (" + reason +
                     "); it is kept as it is and read again at the next start, and nothing is saved over it "
                     "in this run";
        return false;
    }
    plist_t root = nullptr;
    // Read results other than missing and cannot-read come here too, without being parsed;
    // whatever bytes were obtained are still searched for the player below.
    if (read != kSavedFileRead || ReadPropertyListDictionary(bytes, &root) != kPropertyListRead)
    {
        // Kept for whoever wants to look at it; the service starts from a fresh state but for the
        // local player, when the damage came after it, so that the player keeps their identity.
        const size_t at = bytes.find("<key>localPlayer</key>");
        // The slice stops at the first closing dict so that an identifier of another player
        // further on is not taken for the local one. If the tag is missing, npos minus at is still
        // a huge count, and substr clips it to the end of the data.
        const std::string local =
            at == std::string::npos ? std::string() : bytes.substr(at, bytes.find("</dict>", at) - at);
        const std::string playerID = XmlStringAfterKey(local, 0, "playerID");
        std::string kept = "the service starts from a fresh state";
        // The alias is recovered only together with an identifier. The underage and photo flags
        // are not searched for and keep their defaults.
        if (!playerID.empty())
        {
            m_LocalPlayer.playerID = playerID;
            const std::string alias = XmlStringAfterKey(local, 0, "alias");
            if (!alias.empty())
                m_LocalPlayer.alias = alias;
            kept = "the service starts from a fresh state with the local player " + playerID + " kept";
        }
        std::string aside;
        std::string text = "The Game Center state file '" + path + "' is unreadable";
        // After a successful move the path is free, so saving stays enabled and the next Save
        // writes a new file there.
        if (MoveDamagedFileAside(path, &aside))
            text += "; it was moved to '" + aside + "' and " + kept;
        else
        {
            // Never written over while it is not kept elsewhere.
            m_SaveRefused = true;
            text += std::string("; it could not be moved aside (") + strerror(errno) + ") and " + kept +
                    ", saving nothing over it in this run";
        }
        if (error != nullptr)
            *error = text;
        return false;
    }
    m_Available = BoolEntry(root, "available", true);
    m_SignInSucceeds = BoolEntry(root, "signInSucceeds", true);
    // The fallbacks are the values set by Reset, so a missing or partial entry still leaves a
    // usable local player.
    if (plist_t local = plist_dict_get_item(root, "localPlayer"))
    {
        m_LocalPlayer.playerID = StringEntry(local, "playerID", m_LocalPlayer.playerID);
        m_LocalPlayer.alias = StringEntry(local, "alias", m_LocalPlayer.alias);
        m_LocalPlayer.underage = BoolEntry(local, "underage", false);
        m_LocalPlayer.hasPhoto = BoolEntry(local, "photo", false);
    }
    m_Friends = StringArray(root, "friends");
    // The friend flag is not read here; LoadPlayers works it out from m_Friends for each answer.
    ForEachDict(root, "players",
                [this](plist_t item)
                {
                    GameCenterPlayer player;
                    player.playerID = StringEntry(item, "playerID");
                    player.alias = StringEntry(item, "alias");
                    player.hasPhoto = BoolEntry(item, "photo", false);
                    m_Players.push_back(player);
                });
    ForEachDict(root, "achievements",
                [this](plist_t item)
                {
                    GameCenterAchievement achievement;
                    achievement.identifier = StringEntry(item, "identifier");
                    achievement.percentComplete = RealEntry(item, "percentComplete", 0.0);
                    achievement.hidden = BoolEntry(item, "hidden", false);
                    achievement.lastReportedDate = IntEntry(item, "lastReportedDate", 0);
                    m_Achievements.push_back(achievement);
                });
    ForEachDict(root, "achievementDescriptions",
                [this](plist_t item)
                {
                    GameCenterAchievementDescription description;
                    description.identifier = StringEntry(item, "identifier");
                    description.title = StringEntry(item, "title");
                    description.achievedDescription = StringEntry(item, "achievedDescription");
                    description.unachievedDescription = StringEntry(item, "unachievedDescription");
                    description.hidden = BoolEntry(item, "hidden", false);
                    description.maximumPoints = static_cast<int>(IntEntry(item, "maximumPoints", 0));
                    description.hasImage = BoolEntry(item, "image", false);
                    m_Descriptions.push_back(description);
                });
    ForEachDict(root, "leaderboards",
                [this](plist_t item)
                {
                    Leaderboard board;
                    board.category = StringEntry(item, "category");
                    board.title = StringEntry(item, "title");
                    // Runs after the category has been read, because each score takes its category
                    // from the board that holds it. Rank and formatted value are not stored
                    // either; LoadScores computes them.
                    ForEachDict(item, "scores",
                                [&board](plist_t entry)
                                {
                                    GameCenterScore score;
                                    score.category = board.category;
                                    score.playerID = StringEntry(entry, "playerID");
                                    score.value = IntEntry(entry, "value", 0);
                                    score.date = IntEntry(entry, "date", 0);
                                    // The round trip through int64_t keeps all 64 bits, so
                                    // contexts above the signed maximum survive.
                                    score.context = static_cast<uint64_t>(IntEntry(entry, "context", 0));
                                    board.scores.push_back(score);
                                });
                    m_Leaderboards.push_back(board);
                });
    m_Failing = StringArray(root, "failing");
    // Everything kept has been copied into members by now, so the whole tree can go.
    plist_free(root);
    return true;
}

// A reader never sees half a file; a failed write keeps the previous state on disk.
void GameCenterEmulation::Save()
{
    if (m_Path.empty())
        return;
    if (m_SaveRefused)
    {
        // The refusal is announced once per load. The separate flag is needed because
        // TakeSaveError empties the message, and the next save would otherwise raise it again.
        if (!m_SaveRefusalTold)
            m_SaveError = "The Game Center state is not saved in this run: '" + m_Path +
                          "' could not be read at its start and is kept as it is";
        m_SaveRefusalTold = true;
        return;
    }
    // Each node added to a dictionary or array becomes owned by it, so the single plist_free of
    // the root releases everything built here.
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "available", plist_new_bool(m_Available));
    // The switches that steer the emulation are written back along with the player data, so a save
    // does not undo a prepared setup.
    plist_dict_set_item(root, "signInSucceeds", plist_new_bool(m_SignInSucceeds));
    plist_t local = plist_new_dict();
    plist_dict_set_item(local, "playerID", plist_new_string(m_LocalPlayer.playerID.c_str()));
    plist_dict_set_item(local, "alias", plist_new_string(m_LocalPlayer.alias.c_str()));
    plist_dict_set_item(local, "underage", plist_new_bool(m_LocalPlayer.underage));
    plist_dict_set_item(local, "photo", plist_new_bool(m_LocalPlayer.hasPhoto));
    plist_dict_set_item(root, "localPlayer", local);
    plist_dict_set_item(root, "friends", NewStringArray(m_Friends));
    plist_t players = plist_new_array();
    for (const GameCenterPlayer& player : m_Players)
    {
        plist_t item = plist_new_dict();
        plist_dict_set_item(item, "playerID", plist_new_string(player.playerID.c_str()));
        plist_dict_set_item(item, "alias", plist_new_string(player.alias.c_str()));
        plist_dict_set_item(item, "photo", plist_new_bool(player.hasPhoto));
        plist_array_append_item(players, item);
    }
    plist_dict_set_item(root, "players", players);
    plist_t achievements = plist_new_array();
    for (const GameCenterAchievement& achievement : m_Achievements)
    {
        plist_t item = plist_new_dict();
        plist_dict_set_item(item, "identifier", plist_new_string(achievement.identifier.c_str()));
        // Written as a real node even for whole percentages, so fractions such as 33.3 are kept;
        // RealEntry reads it back directly.
        plist_dict_set_item(item, "percentComplete", plist_new_real(achievement.percentComplete));
        plist_dict_set_item(item, "hidden", plist_new_bool(achievement.hidden));
        plist_dict_set_item(item, "lastReportedDate",
                            plist_new_uint(static_cast<uint64_t>(achievement.lastReportedDate)));
        plist_array_append_item(achievements, item);
    }
    plist_dict_set_item(root, "achievements", achievements);
    plist_t descriptions = plist_new_array();
    for (const GameCenterAchievementDescription& description : m_Descriptions)
    {
        plist_t item = plist_new_dict();
        plist_dict_set_item(item, "identifier", plist_new_string(description.identifier.c_str()));
        plist_dict_set_item(item, "title", plist_new_string(description.title.c_str()));
        plist_dict_set_item(item, "achievedDescription",
                            plist_new_string(description.achievedDescription.c_str()));
        plist_dict_set_item(item, "unachievedDescription",
                            plist_new_string(description.unachievedDescription.c_str()));
        plist_dict_set_item(item, "hidden", plist_new_bool(description.hidden));
        plist_dict_set_item(item, "maximumPoints",
                            plist_new_uint(static_cast<uint64_t>(description.maximumPoints)));
        plist_dict_set_item(item, "image", plist_new_bool(description.hasImage));
        plist_array_append_item(descriptions, item);
    }
    plist_dict_set_item(root, "achievementDescriptions", descriptions);
    plist_t boards = plist_new_array();
    for (const Leaderboard& board : m_Leaderboards)
    {
        plist_t item = plist_new_dict();
        plist_dict_set_item(item, "category", plist_new_string(board.category.c_str()));
        plist_dict_set_item(item, "title", plist_new_string(board.title.c_str()));
        plist_t scores = plist_new_array();
        for (const GameCenterScore& score : board.scores)
        {
            // The category is left out because the enclosing board already carries it.
            plist_t entry = plist_new_dict();
            plist_dict_set_item(entry, "playerID", plist_new_string(score.playerID.c_str()));
            plist_dict_set_item(entry, "value", plist_new_uint(static_cast<uint64_t>(score.value)));
            plist_dict_set_item(entry, "date", plist_new_uint(static_cast<uint64_t>(score.date)));
            plist_dict_set_item(entry, "context", plist_new_uint(score.context));
            plist_array_append_item(scores, entry);
        }
        plist_dict_set_item(item, "scores", scores);
        plist_array_append_item(boards, item);
    }
    plist_dict_set_item(root, "leaderboards", boards);
    plist_dict_set_item(root, "failing", NewStringArray(m_Failing));

    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    // The XML is a separate buffer, so the tree is no longer needed once it has been produced; the
    // buffer itself is released with free below.
    plist_free(root);
    if (xml == nullptr)
        return;
    std::string error;
    // A failed write only leaves a message for TakeSaveError. The request that caused the save
    // still reports success, because the state in memory did change.
    if (!WriteFileAtomically(m_Path, xml, length, &error))
        m_SaveError = "The Game Center state could not be saved: " + error;
    free(xml);
}

// The swap leaves the stored message empty, so each one is handed out once. Only the latest is
// held: a new failure replaces one that was not fetched.
std::string GameCenterEmulation::TakeSaveError()
{
    std::string error;
    error.swap(m_SaveError);
    return error;
}

// Compares the text exactly, case included, with the "failing" list from the file.
bool GameCenterEmulation::Failing(const char* request) const
{
    return std::find(m_Failing.begin(), m_Failing.end(), request) != m_Failing.end();
}

// Only queues the call, so a requester returns before its callback runs. The callbacks given to
// requests must not be empty, since calling an empty std::function throws.
void GameCenterEmulation::Complete(std::function<void()> completion)
{
    std::lock_guard<std::mutex> lock(m_CompletionMutex);
    m_Completions.push_back(std::move(completion));
}

void GameCenterEmulation::RunCompletions()
{
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(m_CompletionMutex);
        // The queue is emptied under the lock but run outside it. A callback can then start
        // another request, which takes this same non-recursive mutex; what it adds waits for the
        // next call.
        ready.swap(m_Completions);
    }
    for (std::function<void()>& completion : ready)
        completion();
}

// Already false while RunCompletions is working through the batch it took, even if some of those
// callbacks have yet to run.
bool GameCenterEmulation::HasPendingCompletions()
{
    std::lock_guard<std::mutex> lock(m_CompletionMutex);
    return !m_Completions.empty();
}

void GameCenterEmulation::Authenticate(std::function<void(bool)> completion)
{
    // The outcome is fixed when the request is made, but the signed-in state changes only when the
    // completion runs. A request made in between still sees the old state.
    const bool succeeds = m_Available && m_SignInSucceeds && !Failing("signIn");
    Complete(
        [this, succeeds, completion]
        {
            // Set before the callback so that the callback can go straight on to requests that
            // need a signed-in player. A failed attempt also signs out a player who was signed in.
            m_Authenticated = succeeds;
            // The flag here means success, whereas the flag in the other requests' callbacks means
            // error.
            completion(succeeds);
        });
}

// The list is copied into the completion, so a change made before it runs does not alter the
// answer. With an error the list is empty.
void GameCenterEmulation::LoadFriendIDs(std::function<void(std::vector<std::string>, bool)> completion)
{
    const bool error = !m_Authenticated || Failing("loadFriends");
    std::vector<std::string> ids = error ? std::vector<std::string>() : m_Friends;
    Complete([ids, error, completion] { completion(ids, error); });
}

void GameCenterEmulation::LoadPlayers(const std::vector<std::string>& ids,
                                      std::function<void(std::vector<GameCenterPlayer>, bool)> completion)
{
    // Signing in is not required here, unlike for the friend list.
    const bool error = Failing("loadPlayers");
    std::vector<GameCenterPlayer> players;
    if (!error)
    {
        for (const std::string& id : ids)
        {
            // An entry in m_Players with the same identifier takes precedence over the local
            // player, and among duplicates the last one wins.
            const GameCenterPlayer* found = id == m_LocalPlayer.playerID ? &m_LocalPlayer : nullptr;
            for (const GameCenterPlayer& player : m_Players)
                if (player.playerID == id)
                    found = &player;
            // Unknown ids are left out, as the service answers only for players it knows.
            if (found == nullptr)
                continue;
            // A copy, so that setting the friend flag does not touch the stored player. Answers
            // follow the order of the ids asked for, and a repeated id is answered again.
            GameCenterPlayer answer = *found;
            answer.isFriend = std::find(m_Friends.begin(), m_Friends.end(), id) != m_Friends.end();
            players.push_back(answer);
        }
    }
    Complete([players, error, completion] { completion(players, error); });
}

void GameCenterEmulation::LoadPhoto(const std::string& playerID, std::function<void(int, bool)> completion)
{
    // Follows the same precedence as LoadPlayers: a stored entry overrides the local player's
    // flag, even from true to false. An unknown player has no photo, which is reported as an
    // error.
    bool hasPhoto = playerID == m_LocalPlayer.playerID && m_LocalPlayer.hasPhoto;
    for (const GameCenterPlayer& player : m_Players)
        if (player.playerID == playerID)
            hasPhoto = player.hasPhoto;
    const bool error = !hasPhoto || Failing("loadPhoto");
    // The answer carries only a size, which is 0 on error.
    Complete([error, completion] { completion(error ? 0 : kGameCenterPhotoSize, error); });
}

void GameCenterEmulation::LoadAchievements(
    std::function<void(std::vector<GameCenterAchievement>, bool)> completion)
{
    const bool error = !m_Authenticated || Failing("loadAchievements");
    std::vector<GameCenterAchievement> achievements =
        error ? std::vector<GameCenterAchievement>() : m_Achievements;
    // Hands over a copy taken at the time of the request, so a report made before the completion
    // runs does not show up in it.
    Complete([achievements, error, completion] { completion(achievements, error); });
}

// A rejected report changes nothing: it is not counted, stored or saved.
void GameCenterEmulation::ReportAchievement(const std::string& identifier, double percent,
                                            std::function<void(bool)> completion)
{
    const bool error = !m_Authenticated || Failing("reportAchievement");
    if (!error)
    {
        // Shared with ReportScore and kept in memory only; Reset sets it back to zero.
        ++m_ReportCount;
        auto found = std::find_if(m_Achievements.begin(), m_Achievements.end(),
                                  [&identifier](const GameCenterAchievement& a)
                                  { return a.identifier == identifier; });
        if (found == m_Achievements.end())
        {
            GameCenterAchievement achievement;
            achievement.identifier = identifier;
            m_Achievements.push_back(achievement);
            // The append may move the vector's storage, so the iterator is taken again from the
            // new end.
            found = m_Achievements.end() - 1;
        }
        // The service keeps the highest progress reported.
        found->percentComplete = std::max(found->percentComplete, std::min(percent, 100.0));
        found->lastReportedDate = Now();
        Save();
    }
    Complete([error, completion] { completion(error); });
}

// The descriptions come from the loaded file and are not changed by reports, so an achievement
// created by a report has no entry here.
void GameCenterEmulation::LoadAchievementDescriptions(
    std::function<void(std::vector<GameCenterAchievementDescription>, bool)> completion)
{
    const bool error = !m_Authenticated || Failing("loadAchievementDescriptions");
    std::vector<GameCenterAchievementDescription> descriptions =
        error ? std::vector<GameCenterAchievementDescription>() : m_Descriptions;
    Complete([descriptions, error, completion] { completion(descriptions, error); });
}

void GameCenterEmulation::LoadAchievementImage(const std::string& identifier,
                                               std::function<void(int, bool)> completion)
{
    // Only the description decides whether there is an image; an achievement without one gets an
    // error. Sign-in is not checked.
    bool hasImage = false;
    for (const GameCenterAchievementDescription& description : m_Descriptions)
        if (description.identifier == identifier)
            hasImage = description.hasImage;
    const bool error = !hasImage || Failing("loadImage");
    Complete([error, completion] { completion(error ? 0 : kGameCenterPhotoSize, error); });
}

void GameCenterEmulation::ReportScore(const std::string& category, int64_t value,
                                      std::function<void(bool)> completion, uint64_t context)
{
    const bool error = !m_Authenticated || Failing("reportScore");
    if (!error)
    {
        ++m_ReportCount;
        auto board = std::find_if(m_Leaderboards.begin(), m_Leaderboards.end(),
                                  [&category](const Leaderboard& b) { return b.category == category; });
        if (board == m_Leaderboards.end())
        {
            // A category seen for the first time gets a board with an empty title, which is then
            // saved like any other. If there was no board before, it also becomes the default
            // leaderboard.
            m_Leaderboards.push_back(Leaderboard{category, "", {}});
            board = m_Leaderboards.end() - 1;
        }
        GameCenterScore score;
        score.category = category;
        score.playerID = m_LocalPlayer.playerID;
        score.value = value;
        score.context = context;
        score.date = Now();
        // All reported scores are kept, including lower ones; picking the best is left to
        // LoadScores.
        board->scores.push_back(score);
        Save();
    }
    Complete([error, completion] { completion(error); });
}

// Filters the board's scores, reduces them to one per player, ranks them and then cuts out the
// requested range. An unknown category is not an error: it gives an empty result.
void GameCenterEmulation::LoadScores(const GameCenterScoreQuery& query,
                                     std::function<void(GameCenterScoreResult, bool)> completion)
{
    const bool error = !m_Authenticated || Failing("loadScores");
    GameCenterScoreResult result;
    auto board = std::find_if(m_Leaderboards.begin(), m_Leaderboards.end(),
                              [&query](const Leaderboard& b) { return b.category == query.category; });
    if (!error && board != m_Leaderboards.end())
    {
        result.title = board->title;
        // Each player's best score, ranked from the highest value; ties keep the earlier date.
        std::vector<GameCenterScore> best;
        for (const GameCenterScore& score : board->scores)
        {
            // Both filters must pass. An empty id list admits everyone, and a playerScope of 1
            // narrows the scores to the local player and friends.
            const bool wanted =
                (query.playerIDs.empty() || std::find(query.playerIDs.begin(), query.playerIDs.end(),
                                                      score.playerID) != query.playerIDs.end()) &&
                (query.playerScope != 1 || score.playerID == m_LocalPlayer.playerID ||
                 std::find(m_Friends.begin(), m_Friends.end(), score.playerID) != m_Friends.end());
            if (!wanted)
                continue;
            auto existing =
                std::find_if(best.begin(), best.end(),
                             [&score](const GameCenterScore& s) { return s.playerID == score.playerID; });
            if (existing == best.end())
                best.push_back(score);
            else if (score.value > existing->value)
                *existing = score;
        }
        // Equal values are ordered by date, and the stable sort leaves entries that also share a
        // date in the order they were found.
        std::stable_sort(best.begin(), best.end(),
                         [](const GameCenterScore& a, const GameCenterScore& b)
                         { return a.value != b.value ? a.value > b.value : a.date < b.date; });
        for (size_t i = 0; i < best.size(); ++i)
        {
            // Ranks count within the filtered players, not the whole board, and ties get different
            // ranks: 300, 200 and 200 become 1, 2 and 3.
            best[i].rank = static_cast<int>(i) + 1;
            best[i].formattedValue = std::to_string(best[i].value);
            // Done before the range is cut, so the local player's score is returned even when it
            // lies outside the requested part.
            if (best[i].playerID == m_LocalPlayer.playerID)
            {
                result.hasLocalPlayerScore = true;
                result.localPlayerScore = best[i];
            }
        }
        // The number of ranked players, not the number of scores returned, so a caller can tell
        // how far it may page.
        result.maxRange = static_cast<uint32_t>(best.size());
        // Positions start at 1, and anything lower is treated as 1. A location of 2 with length 3
        // gives first = 1 and returns indexes 1 to 3, which are ranks 2 to 4.
        const int first = std::max(query.rangeLocation, 1) - 1;
        const int length = std::max(query.rangeLength, 0);
        for (int i = first; i < static_cast<int>(best.size()) && i < first + length; ++i)
            result.scores.push_back(best[i]);
    }
    Complete([result, error, completion] { completion(result, error); });
}

void GameCenterEmulation::ResetAchievements(std::function<void(bool)> completion)
{
    const bool error = !m_Authenticated || Failing("resetAchievements");
    if (!error)
    {
        // Removes the progress only; the descriptions stay, and so does the report count.
        m_Achievements.clear();
        Save();
    }
    Complete([error, completion] { completion(error); });
}

void GameCenterEmulation::LoadLeaderboardTitles(
    std::function<void(std::vector<std::pair<std::string, std::string>>, bool)> completion)
{
    const bool error = !m_Authenticated || Failing("loadLeaderboardTitles");
    std::vector<std::pair<std::string, std::string>> titles;
    if (!error)
        for (const Leaderboard& board : m_Leaderboards)
            titles.emplace_back(board.title, board.category);
    Complete([titles, error, completion] { completion(titles, error); });
}

// Answers directly instead of through the completion queue, and without a sign-in check. The first
// board in stored order is the default, and the result is empty when there is none.
std::string GameCenterEmulation::DefaultLeaderboard() const
{
    return m_Leaderboards.empty() ? std::string() : m_Leaderboards.front().category;
}
