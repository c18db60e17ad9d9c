#pragma once
// A sandbox home of its own for each test process, so script code that writes to Documents or tmp
// stays in a temporary folder; it goes when the process ends. Player-run tests can also seed a
// sandbox with a saved profile (for example the Game Center answer, Stat49 = 1, so that the first
// reload asks nothing).
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Host/app/Sandbox.h"
#include "tests/support/TempRoot.h"

namespace game_test
{
// The frame of the first line at or after frame `from` of a replay's expected log
// (`folder`/replays/`replay`.log) that starts with `prefix`, "Sound ID clip CLIP frame N": the event
// a check's frames are counted from, so that re-recording the replay moves them with it; -1 when
// there is none.
inline int ReplayLogFrame(const std::string& folder, const std::string& replay, const std::string& prefix,
                          int from = 0)
{
    std::ifstream in(folder + "/replays/" + replay + ".log");
    for (std::string line; std::getline(in, line);)
    {
        const size_t at = line.rfind(" frame ");
        if (line.rfind(prefix, 0) != 0 || at == std::string::npos)
            continue;
        const int frame = std::atoi(line.c_str() + at + 7);
        if (frame >= from)
            return frame;
    }
    return -1;
}

inline void EnsureSandbox()
{
    struct Folder
    {
        std::string path;
        ~Folder()
        {
            if (!path.empty())
                std::system(("rm -rf '" + path + "'").c_str());
        }
    };
    static Folder folder;
    if (!folder.path.empty() || !GetSandboxHome().empty())
        return;
    test_support::TempName pattern("velto-game-home-XXXXXX");
    if (mkdtemp(pattern) == nullptr)
        return;
    folder.path = pattern;
    SetupSandbox(folder.path);
}

// The name the profile store gives a device's binary record: the model, "_", the first five hex
// digits of the MD5 of the device identifier, ".dat". Empty when the digest cannot be made.
inline std::string ProfileFileName(const std::string& model, const std::string& deviceId)
{
    for (char c : deviceId)
        if (c == '\'' || c == '\\')
            return std::string();
    FILE* digest = popen(("printf '%s' '" + deviceId + "' | md5sum").c_str(), "r");
    if (digest == nullptr)
        return std::string();
    char hex[6] = {0};
    const size_t read = fread(hex, 1, 5, digest);
    pclose(digest);
    if (read != 5)
        return std::string();
    return model + "_" + hex + ".dat";
}

// The fields of a profile that has finished the first-run tutorial: runs that are not about the
// tutorial start from it, so that they play the ordinary run.
constexpr const char* kTutorialDone = "Stat44: 1\n";

// Writes the device's saved profile into HOME/Documents: `fields` in protoc's text form (for
// example "Stat49: 1\nCurrency: 300\n"), encoded against the `.proto` in protoFolder, with the
// device's identifier and model added. A seeded profile has finished the tutorial unless `fields`
// give Stat44. False with `error` set when it cannot be written.
inline bool SeedProfile(const std::string& home, const std::string& protoFolder, const std::string& model,
                        const std::string& deviceId, std::string fields, std::string& error)
{
    if (fields.find("Stat44:") == std::string::npos)
        fields = kTutorialDone + fields;
    const std::string name = ProfileFileName(model, deviceId);
    if (name.empty() || model.find('\'') != std::string::npos || home.find('\'') != std::string::npos ||
        protoFolder.find('\'') != std::string::npos)
    {
        error = "no profile name for the device " + model + " / " + deviceId;
        return false;
    }
    const std::string documents = home + "/Documents";
    mkdir(home.c_str(), 0755);
    mkdir(documents.c_str(), 0755);
    const std::string text = documents + "/seed.txt";
    FILE* out = fopen(text.c_str(), "w");
    if (out == nullptr)
    {
        error = "cannot write " + text;
        return false;
    }
    fprintf(out, "DeviceId: \"%s\"\nDeviceModel: \"%s\"\n%s\n", deviceId.c_str(), model.c_str(),
            fields.c_str());
    fclose(out);
    const std::string command = "/usr/bin/protoc --encode=StatProfile -I '" + protoFolder +
                                "' stat_profile.proto < '" + text + "' > '" + documents + "/" + name +
                                "' 2>&1";
    const int status = std::system(command.c_str());
    std::remove(text.c_str());
    if (status != 0)
    {
        error = "protoc could not encode the profile: " + fields;
        return false;
    }
    return true;
}

// Writes the install file of the profile store (its id and count of versions) at path, with the
// stamp that tells the store the file is where this install wrote it (its device, inode and change
// time): without it the file reads as one copied from another sandbox, and the store takes a new id.
inline bool SeedInstallId(const std::string& path, const std::string& text)
{
    FILE* out = fopen(path.c_str(), "w");
    if (out == nullptr || fputs(text.c_str(), out) < 0 || fclose(out) != 0)
        return false;
    struct statx info;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS, &info) != 0)
        return false;
    FILE* stamp = fopen((path + ".stamp").c_str(), "w");
    if (stamp == nullptr)
        return false;
    fprintf(stamp, "%u:%u %llu %lld.%09u", info.stx_dev_major, info.stx_dev_minor,
            (unsigned long long)info.stx_ino, (long long)info.stx_ctime.tv_sec, info.stx_ctime.tv_nsec);
    return fclose(stamp) == 0;
}

// The device a seeded run plays as.
constexpr const char* kSeededModel = "iPhone7,2";
constexpr const char* kSeededDevice = "replay-device";

#ifdef VELTO_GAME_PROTO_DIR
// Seeds HOME with a profile that has finished the tutorial (plus `fields`) and gives the Player
// arguments that play as its device. Empty with `error` set when the profile cannot be written.
inline std::vector<std::string> TutorialDoneArgs(const std::string& home, std::string& error,
                                                 const std::string& fields = std::string())
{
    if (!SeedProfile(home, VELTO_GAME_PROTO_DIR, kSeededModel, kSeededDevice, fields, error))
        return {};
    return {"--home", home, "--device-id", kSeededDevice};
}
#endif

// The fields of a saved profile by name, as protoc's text form gives them ("Currency" -> "15");
// empty when the file cannot be decoded. A field at its default value is absent.
// The saved profile as protoc prints it against the test's own description, line by line in the
// file's order; empty when it cannot be decoded.
inline std::vector<std::string> DecodeProfileLines(const std::string& file, const std::string& protoFolder)
{
    std::vector<std::string> lines;
    if (file.find('\'') != std::string::npos || protoFolder.find('\'') != std::string::npos)
        return lines;
    FILE* decoded = popen(("/usr/bin/protoc --decode=StatProfile -I '" + protoFolder +
                           "' stat_profile.proto < '" + file + "' 2>/dev/null")
                              .c_str(),
                          "r");
    if (decoded == nullptr)
        return lines;
    char line[4096];
    while (fgets(line, sizeof line, decoded) != nullptr)
    {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        lines.push_back(text);
    }
    pclose(decoded);
    return lines;
}

inline std::map<std::string, std::string> DecodeProfile(const std::string& file,
                                                        const std::string& protoFolder)
{
    std::map<std::string, std::string> fields;
    for (const std::string& text : DecodeProfileLines(file, protoFolder))
    {
        const size_t colon = text.find(": ");
        if (colon != std::string::npos)
            fields[text.substr(0, colon)] = text.substr(colon + 2);
    }
    return fields;
}
} // namespace game_test
