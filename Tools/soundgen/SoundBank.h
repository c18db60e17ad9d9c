#pragma once
// The game's synthesised sounds: short effects, the level's music loop, the weather and ride loops,
// three variants of the coin and three of the boost, the pursuer's bite and the jump, each as mono
// 16-bit samples at one rate.
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen
{
const int kSampleRate = 22050;

struct Sound
{
    std::string name;
    bool loop = false;          // the end joins the start without a click
    float pitch = 0;            // the tone a test can listen for, Hz; 0 for noises
    std::vector<float> samples; // -1..1
};

std::vector<Sound> GameSounds();

// A 16-bit PCM WAV file in memory; libsndfile writes it.
bool EncodeWav(const Sound& sound, std::vector<uint8_t>& wav, std::string& error);

// The sounds as content records, an AudioClip each (local id 100 + n) holding its WAV file.
std::string SoundRecords(const std::vector<Sound>& sounds, const std::vector<std::vector<uint8_t>>& wavs);

// One line per sound: sound NAME CLIP_ID FRAMES LOOP PITCH
std::string SoundManifest(const std::vector<Sound>& sounds);
} // namespace soundgen
