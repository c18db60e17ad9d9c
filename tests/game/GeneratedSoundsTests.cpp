// The sounds the build synthesises, read back with a WAV reader of the test's own: each is mono
// 16-bit at the game's rate and as long as the sound list says, the tonal ones sound at their pitch,
// the three coin variants tell apart, the three boost variants go from dark to bright, loops join
// without a step, the thunder rumbles low, the music plays a tune, the jump rises and the bite
// snaps over a growl.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Samples are scaled to the range from -1 to just under 1. An empty error means the chunks could
// be walked, but a file that is not 16-bit also ends without an error and has no samples.
struct Wav
{
    int rate = 0, channels = 0, bits = 0;
    std::vector<float> samples;
    size_t fileSize = 0;
    std::string error;
};

// Goes from the last byte to the first because WAV stores the lowest byte first: 22 56 00 00 in
// hex becomes 0x5622, or 22050. The cast to uint8_t matters where char is signed, as a byte of
// 0x80 or more would otherwise spread ones over the upper bits.
uint32_t Little(const std::string& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + i]);
    return v;
}

Wav ReadWav(const std::string& path)
{
    Wav wav;
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    wav.fileSize = b.size();
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        return wav.error = path + ": not a RIFF WAVE file", wav;
    // A chunk is a 4-byte name, a 4-byte size and then the data. Unknown chunks are stepped over,
    // so extra ones do no harm.
    for (size_t at = 12; at + 8 <= b.size();)
    {
        const std::string id = b.substr(at, 4);
        const uint32_t size = Little(b, at + 4, 4);
        if (at + 8 + size > b.size())
            return wav.error = path + ": chunk " + id + " runs past the end", wav;
        if (id == "fmt ")
        {
            // Counted from the chunk's start, its data begins at 8 with the format tag, then
            // channels at 10, rate at 12 and bits per sample at 22. This chunk must come before
            // the data chunk, which is decoded only once bits is known to be 16.
            wav.channels = int(Little(b, at + 10, 2));
            wav.rate = int(Little(b, at + 12, 4));
            wav.bits = int(Little(b, at + 22, 2));
        }
        else if (id == "data" && wav.bits == 16)
            for (size_t i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(float(int16_t(Little(b, at + 8 + i, 2))) / 32768.0f);
        // Chunks are padded to an even length and the size does not include the pad byte: a size
        // of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return wav;
}

// The pitch is in hertz, and 0 or less marks a sound without one, which the pitch test skips.
struct Listed
{
    std::string name;
    int clipID = 0;
    size_t frames = 0;
    bool loop = false;
    float pitch = 0;
};

std::vector<Listed> ReadSoundList()
{
    std::vector<Listed> sounds;
    std::ifstream in(VELTO_GENERATED_DIR "/sounds/sounds.txt");
    std::string word;
    Listed s;
    int loop = 0;
    // The leading word of each entry is read and dropped. Reading ends at the first entry that
    // does not parse, so whatever follows it is missing from the list.
    while (in >> word >> s.name >> s.clipID >> s.frames >> loop >> s.pitch)
    {
        s.loop = loop != 0;
        sounds.push_back(s);
    }
    return sounds;
}

Wav Load(const std::string& name)
{
    return ReadWav(std::string(VELTO_GENERATED_DIR "/sounds/") + name + ".wav");
}

// The magnitude of one frequency over the samples (Goertzel).
float Magnitude(const std::vector<float>& x, float frequency, int rate)
{
    // One pass with two remembered values gives the strength of a single frequency without a full
    // transform. Dividing by the sample count makes clips of different lengths comparable: a
    // steady sine of amplitude 0.8 at this frequency gives about 0.4. The samples must not be
    // empty.
    const float w = 2 * 3.14159265f * frequency / rate, c = 2 * std::cos(w);
    float s1 = 0, s2 = 0;
    for (float v : x)
    {
        const float s = v + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / float(x.size());
}
} // namespace

TEST(GeneratedSounds, EveryListedSoundIsAMono16BitClipOfItsLength)
{
    const std::vector<Listed> sounds = ReadSoundList();
    std::vector<std::string> names;
    for (const Listed& s : sounds)
        names.push_back(s.name);
    // Only presence is required here; further sounds in the list are allowed and go through the
    // same checks below.
    for (const char* expected : {"UIClick", "Tick",  "Go",        "Pickup",   "Buy",      "Thunder",  "Touch",
                                 "Hit",     "Break", "MusicLoop", "RainLoop", "WindLoop", "RideLoop", "Coin0",
                                 "Coin1",   "Coin2", "Boost0",    "Boost1",   "Boost2",   "Bite",     "Jump"})
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), expected)) << expected;
    std::ifstream in(VELTO_GENERATED_DIR "/sounds/sounds.assets.records");
    const std::string records((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const Listed& s : sounds)
    {
        SCOPED_TRACE(s.name);
        const Wav wav = Load(s.name);
        ASSERT_TRUE(wav.error.empty()) << wav.error;
        EXPECT_EQ(1, wav.channels);
        EXPECT_EQ(16, wav.bits);
        EXPECT_EQ(22050, wav.rate);
        // With one channel a frame is a single sample, so the two counts can be compared directly.
        EXPECT_EQ(s.frames, wav.samples.size());
        float peak = 0;
        for (float v : wav.samples)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.5f) << "not silent";
        EXPECT_LT(peak, 0.99f) << "not clipped";
        // The clip record holds the very file: RIFF first, as many bytes as the file.
        const size_t clip = records.find("AudioClip " + std::to_string(s.clipID) + " {");
        ASSERT_NE(std::string::npos, clip);
        const size_t end = records.find(']', clip);
        const std::string data =
            records.substr(records.find('[', clip) + 1, end - records.find('[', clip) - 1);
        EXPECT_NE(std::string::npos, data.find("82, 73, 70, 70"));
        // A list of n numbers holds n - 1 commas, so the bytes are counted without parsing them.
        EXPECT_EQ(wav.fileSize, size_t(std::count(data.begin(), data.end(), ',') + 1));
    }
}

TEST(GeneratedSounds, TonalSoundsPeakAtTheirPitchAndTheCoinVariantsDiffer)
{
    const std::vector<Listed> sounds = ReadSoundList();
    std::vector<float> coins;
    for (const Listed& s : sounds)
    {
        if (s.pitch <= 0)
            continue;
        SCOPED_TRACE(s.name);
        const Wav wav = Load(s.name);
        const float own = Magnitude(wav.samples, s.pitch, wav.rate);
        // A pitch of 1000 Hz is measured against 500, 700, 1400 and 2000: the octaves on both
        // sides, where a wrong octave would show, and two points in between.
        for (float ratio : {0.5f, 0.7f, 1.4f, 2.0f})
            EXPECT_GT(own, 2 * Magnitude(wav.samples, s.pitch * ratio, wav.rate))
                << "against " << s.pitch * ratio << " Hz";
        // Pitches are gathered in list order, and the loop below takes position i to be the file
        // "Coin" + i, so the list must name the coins in number order.
        if (s.name.compare(0, 4, "Coin") == 0)
            coins.push_back(s.pitch);
    }
    ASSERT_EQ(3u, coins.size());
    for (size_t i = 0; i < coins.size(); ++i)
    {
        const Wav wav = Load("Coin" + std::to_string(i));
        for (size_t j = 0; j < coins.size(); ++j)
        {
            if (j == i)
                continue;
            EXPECT_GT(Magnitude(wav.samples, coins[i], wav.rate),
                      4 * Magnitude(wav.samples, coins[j], wav.rate))
                << "variant " << i << " against the pitch of variant " << j;
        }
    }
}

// The three boost variants are rushes of noise, each clearly brighter than the one before: the mean
// step between samples against the mean level grows with the noise's upper frequencies.
TEST(GeneratedSounds, TheBoostVariantsGoFromDarkToBright)
{
    // Both sums grow with loudness, so their ratio measures only how fast the signal moves.
    // Samples that alternate between 0.5 and -0.5 step by 1 at a level of 0.5 and give 2, the
    // upper end; a slow wave gives nearly 0.
    std::vector<float> brightness;
    for (int v = 0; v < 3; ++v)
    {
        const std::vector<float> x = Load("Boost" + std::to_string(v)).samples;
        // A file that failed to load has no samples, and the ratio below would then be 0 / 0.
        ASSERT_GT(x.size(), 1000u) << v;
        double steps = 0, level = 0;
        for (size_t i = 1; i < x.size(); ++i)
        {
            steps += std::fabs(x[i] - x[i - 1]);
            level += std::fabs(x[i]);
        }
        brightness.push_back(float(steps / level));
    }
    EXPECT_GT(brightness[1], 1.5f * brightness[0]);
    EXPECT_GT(brightness[2], 1.5f * brightness[1]);
}

TEST(GeneratedSounds, LoopsJoinWithoutAStepAndTheThunderRumblesLow)
{
    int loops = 0;
    for (const Listed& s : ReadSoundList())
    {
        if (!s.loop)
            continue;
        ++loops;
        SCOPED_TRACE(s.name);
        const std::vector<float> x = Load(s.name).samples;
        ASSERT_GT(x.size(), 1000u);
        float largest = 0, typical = 0;
        for (size_t i = 1; i < x.size(); ++i)
        {
            largest = std::max(largest, std::fabs(x[i] - x[i - 1]));
            typical += std::fabs(x[i] - x[i - 1]);
        }
        typical /= float(x.size() - 1);
        // When the clip repeats, its last sample is followed by its first, so this is the step
        // heard at the join.
        const float join = std::fabs(x.front() - x.back());
        // The join may be up to three times the average step. The floor of 0.01 keeps very smooth
        // loops from failing over a tiny step: an average of 0.002 would allow only 0.006.
        EXPECT_LE(join, std::max(3 * typical, 0.01f))
            << "the join steps by " << join << ", largest step " << largest;
    }
    // Makes sure the loop flags were read at all; with none set, the checks above would pass
    // without running.
    EXPECT_EQ(4, loops) << "music, rain, wind and ride";

    const Wav thunder = Load("Thunder");
    float low = 0, high = 0;
    // Four probes on each side let the sums be compared without weighting. The highest, 8000 Hz,
    // stays below half the sample rate of 22050.
    for (float f : {40.0f, 70.0f, 100.0f, 150.0f})
        low += Magnitude(thunder.samples, f, thunder.rate);
    for (float f : {2500.0f, 4000.0f, 6000.0f, 8000.0f})
        high += Magnitude(thunder.samples, f, thunder.rate);
    EXPECT_GT(low, 5 * high);
}

// The music loop is a tune: over its eighths the loudest of the scale's notes changes often and
// takes several pitches. The jump rises; the bite opens with a bright snap over a low growl.
TEST(GeneratedSounds, TheMusicPlaysATuneTheJumpRisesAndTheBiteSnaps)
{
    const Wav music = Load("MusicLoop");
    const float scale[] = {493.88f, 523.25f, 554.37f, 587.33f, 659.25f, 739.99f, 783.99f};
    // A quarter of a second, 5512 samples at 22050, so the 16 slots cover about four seconds from
    // the start.
    const size_t eighth = size_t(music.rate / 4);
    ASSERT_GE(music.samples.size(), 16 * eighth);
    std::vector<int> loudest;
    for (size_t slot = 0; slot < 16; ++slot)
    {
        // Only the first half of each slot is measured, so sound in the second half does not
        // affect which note is chosen.
        const std::vector<float> window(music.samples.begin() + long(slot * eighth),
                                        music.samples.begin() + long(slot * eighth + eighth / 2));
        int best = 0;
        for (int n = 1; n < 7; ++n)
            if (Magnitude(window, scale[n], music.rate) > Magnitude(window, scale[best], music.rate))
                best = n;
        loudest.push_back(best);
    }
    // Sorting a copy is needed because unique merges only neighbouring equals, while loudest keeps
    // its time order for counting the changes below.
    std::vector<int> pitches = loudest;
    std::sort(pitches.begin(), pitches.end());
    EXPECT_GE(std::unique(pitches.begin(), pitches.end()) - pitches.begin(), 5) << "a melody, not one tone";
    int changes = 0;
    for (size_t i = 1; i < loudest.size(); ++i)
        changes += loudest[i] != loudest[i - 1];
    // Sixteen slots have 15 places to change, and at least 8 of them must.
    EXPECT_GE(changes, 8);

    const Wav jump = Load("Jump");
    const size_t third = jump.samples.size() / 3;
    const std::vector<float> early(jump.samples.begin(), jump.samples.begin() + long(third));
    const std::vector<float> late(jump.samples.end() - long(third), jump.samples.end());
    // Both comparisons are needed: a clip that merely fades would be stronger early at both
    // frequencies and fail the second.
    EXPECT_GT(Magnitude(early, 380, jump.rate), 2 * Magnitude(late, 380, jump.rate));
    EXPECT_GT(Magnitude(late, 760, jump.rate), 2 * Magnitude(early, 760, jump.rate));

    const Wav bite = Load("Bite");
    // A fiftieth of a second, 441 samples at 22050.
    const std::vector<float> snap(bite.samples.begin(), bite.samples.begin() + long(bite.rate / 50));
    double steps = 0, level = 0;
    for (size_t i = 1; i < snap.size(); ++i)
    {
        steps += std::fabs(snap[i] - snap[i - 1]);
        level += std::fabs(snap[i]);
    }
    // The same brightness ratio as for the boost variants. A pure 140 Hz tone would give only
    // about 0.04, so the growl by itself cannot reach 0.5.
    EXPECT_GT(steps / level, 0.5) << "a bright snap first";
    // Measured over the whole clip, unlike the snap, which is looked for only at the start.
    EXPECT_GT(Magnitude(bite.samples, 140, bite.rate), 4 * Magnitude(bite.samples, 1000, bite.rate))
        << "over a growl";
}
