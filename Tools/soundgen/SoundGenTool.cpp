// soundgen: synthesises the game's sounds.
//   soundgen OUT_FOLDER
// writes OUT_FOLDER/NAME.wav for every sound, OUT_FOLDER/sounds.assets.records (an AudioClip
// each, which the content builder turns into Data/sounds.assets) and OUT_FOLDER/sounds.txt.
#include <cstdio>
#include <string>

#include "Tools/soundgen/SoundBank.h"
#include "Tools/ToolOutput.h"
#include "Tools/ToolUsage.h"

const char kUsage[] = "usage: soundgen OUT_FOLDER\n";

int main(int argc, char** argv)
{
    // A call for help ends here with status 0, before the paths are checked and before anything is
    // synthesised.
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    const std::string why = tool_usage::CheckPaths(argc, argv, 1, {"the output folder"}, 1);
    if (!why.empty())
        return tool_usage::Wrong(kUsage, why);
    const std::string folder = argv[1];
    const std::vector<soundgen::Sound> sounds = soundgen::GameSounds();
    // One slot per sound, filled by index: wavs[i] must stay the file of sounds[i], because
    // SoundRecords receives the two lists side by side.
    std::vector<std::vector<uint8_t>> wavs(sounds.size());
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        std::string error;
        if (!soundgen::EncodeWav(sounds[i], wavs[i], error))
        {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            return 1;
        }
        const std::string path = folder + "/" + sounds[i].name + ".wav";
        // Each WAV is written as soon as it is encoded, so a failure at a later sound leaves the
        // earlier files in the folder, but neither records nor manifest.
        if (!tool_output::WriteFile("soundgen", path, wavs[i].data(), wavs[i].size()))
            return 1;
    }
    const std::string records = soundgen::SoundRecords(sounds, wavs);
    const std::string manifest = soundgen::SoundManifest(sounds);
    // The || stops at the first failure: when the records cannot be written, sounds.txt is not
    // attempted.
    if (!tool_output::WriteFile("soundgen", folder + "/sounds.assets.records", records) ||
        !tool_output::WriteFile("soundgen", folder + "/sounds.txt", manifest))
        return 1;
    return 0;
}
