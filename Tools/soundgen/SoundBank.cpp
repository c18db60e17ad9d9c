/*
 * Synthesises a game's sounds as mono float samples and turns them into WAV bytes, content records
 * and manifest lines. GameSounds starts each sound as silence, adds tones and noise into it,
 * crossfades the noise loops and finally scales everything to one peak. EncodeWav lets libsndfile
 * write into a byte vector through a set of callbacks. SoundRecords and SoundManifest both number
 * the sounds from 100 by their place in the list, so they must be given the same list in the same
 * order. The noise seeds are fixed, so repeated runs of a build give the same sounds.
 */
#include "Tools/soundgen/SoundBank.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace soundgen
{
namespace
{
const float kTau = 6.28318531f;

// A linear congruential generator that relies on uint32_t wrapping at 2^32. The same seed gives
// the same noise.
struct Noise
{
    uint32_t state = 0x12345678u;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly. Divided by 2^23 they span 0 up to just under 2, and
        // the subtraction moves that to -1 up to just under 1: 12582912 gives 1.5 - 1 = 0.5.
        return float(state >> 8) / float(1 << 23) - 1.0f;
    }
};

int Frames(float seconds)
{
    return int(std::lround(seconds * kSampleRate));
}

// The length is settled here. AddTone and AddNoise mix into these samples and drop whatever would
// run past the end, so a sound never grows.
Sound Make(const std::string& name, float seconds, bool loop = false, float pitch = 0)
{
    Sound sound;
    sound.name = name;
    sound.loop = loop;
    sound.pitch = pitch;
    sound.samples.assign(size_t(Frames(seconds)), 0.0f);
    return sound;
}

// A decaying sine from start for length seconds.
void AddTone(Sound& sound, float start, float length, float frequency, float level, float decay,
             float endFrequency = 0)
{
    const int first = Frames(start), count = Frames(length);
    float phase = 0;
    for (int i = 0; i < count && first + i < int(sound.samples.size()); ++i)
    {
        const float t = float(i) / kSampleRate;
        // A sweep runs in a straight line: from 440 to 660 over 0.15 s it stands at 550 after
        // 0.075 s. An endFrequency of 0 means a steady tone.
        const float f = endFrequency > 0 ? frequency + (endFrequency - frequency) * t / length : frequency;
        // The phase is summed step by step so that a sweep stays smooth and lands on its end
        // frequency. Taking sin(kTau * f * t) with the changing f would overshoot: the sweep from
        // 440 to 660 would end at 880.
        phase += kTau * f / kSampleRate;
        // The first 40 frames fade in from zero and the last 60 fade out, because a tone that
        // starts or stops abruptly clicks.
        const float attack = std::min(1.0f, i / 40.0f), release = std::min(1.0f, float(count - i) / 60.0f);
        sound.samples[size_t(first + i)] += level * attack * release * std::exp(-t * decay) * std::sin(phase);
    }
}

// Noise through a one-pole low-pass (0 < smoothing < 1: higher is darker) under an envelope.
template <typename Envelope>
void AddNoise(Sound& sound, float start, float length, float level, float smoothing, Envelope envelope,
              uint32_t seed)
{
    Noise noise;
    noise.state = seed;
    float low = 0;
    const int first = Frames(start), count = Frames(length);
    for (int i = 0; i < count && first + i < int(sound.samples.size()); ++i)
    {
        // Each step moves low a fraction of the way to the new noise value: 1.5% with a smoothing
        // of 0.985, 95% with 0.05. Strong smoothing also makes the noise quieter, which Normalise
        // evens out for the whole sound.
        low += (1 - smoothing) * (noise.Next() - low);
        // The envelope gets the position as a fraction from 0 to just under 1, not in seconds as
        // the decay of AddTone does.
        sound.samples[size_t(first + i)] += level * envelope(float(i) / count) * low;
    }
}

// A loop's last quarter second is faded into its start, so the join has no step.
void JoinEnds(Sound& sound)
{
    // The sound must be longer than a quarter second. The loop comes out shorter by that much, so
    // a 2.25 s sound ends as a 2 s loop.
    const size_t fade = size_t(Frames(0.25f)), n = sound.samples.size();
    std::vector<float> head(sound.samples.begin(), sound.samples.begin() + fade);
    for (size_t i = 0; i < fade; ++i)
    {
        const float w = float(i) / fade;
        // The weight climbs from 0 to nearly 1, so the last sample is almost exactly the last one
        // of the head. What followed the head becomes the new first sample, and playback runs on
        // across the join.
        sound.samples[n - fade + i] = sound.samples[n - fade + i] * (1 - w) + head[i] * w;
    }
    // The start now follows the faded end: drop the head it was mixed with.
    sound.samples.erase(sound.samples.begin(), sound.samples.begin() + fade);
}

void Normalise(Sound& sound, float peak)
{
    float top = 0;
    for (float s : sound.samples)
        top = std::max(top, std::fabs(s));
    // A silent sound is left alone, since its peak of 0 cannot be divided by. Otherwise a peak of
    // 1.6 with a target of 0.8 halves every sample.
    if (top > 0)
        for (float& s : sound.samples)
            s *= peak / top;
}

// A file in memory for libsndfile: the caller's byte vector and the current position in it. The
// vector is not owned and has to outlive the open file.
struct Buffer
{
    std::vector<uint8_t>* bytes;
    sf_count_t position = 0;
};

sf_count_t Length(void* user)
{
    return sf_count_t(static_cast<Buffer*>(user)->bytes->size());
}
// libsndfile moves back to the start to complete the WAV header once the data length is known, so
// seeking is needed even for writing.
sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    Buffer* b = static_cast<Buffer*>(user);
    b->position = whence == SEEK_SET   ? offset
                  : whence == SEEK_CUR ? b->position + offset
                                       : sf_count_t(b->bytes->size()) + offset;
    return b->position;
}
sf_count_t Read(void* data, sf_count_t count, void* user)
{
    Buffer* b = static_cast<Buffer*>(user);
    const sf_count_t available = std::max<sf_count_t>(0, sf_count_t(b->bytes->size()) - b->position);
    count = std::min(count, available);
    std::memcpy(data, b->bytes->data() + b->position, size_t(count));
    b->position += count;
    return count;
}
sf_count_t Write(const void* data, sf_count_t count, void* user)
{
    Buffer* b = static_cast<Buffer*>(user);
    // Grows the vector only when the write passes its end. With 1000 bytes, writing 4 at position
    // 4 replaces bytes in place, while writing 4 at position 998 makes it 1002 long.
    if (size_t(b->position + count) > b->bytes->size())
        b->bytes->resize(size_t(b->position + count));
    std::memcpy(b->bytes->data() + b->position, data, size_t(count));
    b->position += count;
    return count;
}
sf_count_t Tell(void* user)
{
    return static_cast<Buffer*>(user)->position;
}
} // namespace

// A sound's place in this list fixes its record id, so inserting one in the middle renumbers all
// that follow.
std::vector<Sound> GameSounds()
{
    std::vector<Sound> sounds;

    Sound click = Make("UIClick", 0.05f, false, 2000);
    AddTone(click, 0, 0.05f, 2000, 0.6f, 90);
    AddNoise(
        click, 0, 0.01f, 0.4f, 0.2f, [](float t) { return 1 - t; }, 1);
    sounds.push_back(click);

    Sound tick = Make("Tick", 0.04f, false, 1500);
    AddTone(tick, 0, 0.04f, 1500, 0.7f, 80);
    sounds.push_back(tick);

    Sound go = Make("Go", 0.45f, false, 880);
    // The rising tone ends at 0.15 s, exactly where the steady 880 Hz tone sets in.
    AddTone(go, 0, 0.15f, 440, 0.5f, 4, 660);
    AddTone(go, 0.15f, 0.3f, 880, 0.7f, 5);
    sounds.push_back(go);

    Sound pickup = Make("Pickup", 0.18f, false, 1760);
    AddTone(pickup, 0, 0.06f, 1320, 0.4f, 20);
    AddTone(pickup, 0.05f, 0.13f, 1760, 0.7f, 18);
    sounds.push_back(pickup);

    Sound buy = Make("Buy", 0.4f, false, 1100);
    AddTone(buy, 0, 0.12f, 660, 0.4f, 10);
    AddTone(buy, 0.08f, 0.12f, 880, 0.4f, 10);
    AddTone(buy, 0.16f, 0.24f, 1100, 0.7f, 8);
    sounds.push_back(buy);

    Sound thunder = Make("Thunder", 2.0f);
    // The envelope reaches full level after a twentieth of the length, 0.1 s, then falls to about
    // 5% at the end. The sine term makes it swell about six times on the way, as a roll.
    AddNoise(
        thunder, 0, 2.0f, 1.0f, 0.985f,
        [](float t) { return std::min(1.0f, t * 20) * std::exp(-t * 3) * (1 + 0.5f * std::sin(t * 40)); }, 7);
    sounds.push_back(thunder);

    Sound touch = Make("Touch", 0.08f, false, 300);
    AddTone(touch, 0, 0.08f, 300, 0.8f, 35);
    sounds.push_back(touch);

    Sound hit = Make("Hit", 0.22f, false, 120);
    AddTone(hit, 0, 0.22f, 120, 0.9f, 14);
    AddNoise(
        hit, 0, 0.06f, 0.5f, 0.6f, [](float t) { return 1 - t; }, 3);
    sounds.push_back(hit);

    // A crate breaking: a dull knock of the wood, then splinters cracking away.
    Sound crack = Make("Break", 0.45f);
    AddTone(crack, 0, 0.16f, 95, 0.8f, 22, 60);
    // Each burst starts 0.065 s after the last and is quieter and darker than it: the level falls
    // from 0.8 to 0.32 while the smoothing rises from 0.15 to 0.47. Separate seeds keep them from
    // sounding like repeats.
    for (int burst = 0; burst < 5; ++burst)
        AddNoise(
            crack, burst * 0.065f, 0.09f, 0.8f - burst * 0.12f, 0.15f + burst * 0.08f,
            [](float t) { return std::exp(-t * 9); }, 11 + burst);
    sounds.push_back(crack);

    // Two bars at 120 beats a minute: a bass line on the beats, chords on the off-beats, a melody in
    // eighths, a low kick and soft hats. Every note ends inside the bar, so the loop joins on silence.
    // The notes keep clear of the effects' pitches, so an effect stands out over the music.
    Sound music = Make("MusicLoop", 4.0f, true);
    const float bass[8] = {110, 110, 146.83f, 146.83f, 130.81f, 130.81f, 98, 98};
    const float chords[4][3] = {
        {220, 277.18f, 329.63f}, {293.66f, 369.99f, 440}, {261.63f, 329.63f, 392}, {196, 246.94f, 293.66f}};
    const float melody[16] = {659.25f, 0,       554.37f, 659.25f, 739.99f, 659.25f, 587.33f, 0,
                              523.25f, 587.33f, 659.25f, 783.99f, 739.99f, 587.33f, 493.88f, 0};
    for (int beat = 0; beat < 8; ++beat)
    {
        // The bass table is played an octave up, so 110 sounds as 220 Hz. Eight beats of 0.5 s
        // fill the 4 s, and the last bass note ends at 3.92 s.
        AddTone(music, beat * 0.5f, 0.42f, bass[beat] * 2, 0.5f, 4);
        for (float note : chords[beat / 2])
            AddTone(music, beat * 0.5f + 0.25f, 0.2f, note, 0.09f, 9);
        if (beat % 2 == 0)
            AddTone(music, beat * 0.5f, 0.18f, 60, 0.6f, 25, 40);
    }
    for (int eighth = 0; eighth < 16; ++eighth)
    {
        // The hat falls halfway between two eighths. It comes before the test for a rest, so the
        // hats go on where the melody pauses.
        AddNoise(
            music, eighth * 0.25f + 0.125f, 0.03f, 0.08f, 0.05f, [](float t) { return 1 - t; },
            40 + uint32_t(eighth));
        const float note = melody[eighth];
        if (note <= 0)
            continue;
        AddTone(music, eighth * 0.25f, 0.23f, note, 0.3f, 5);
    }
    sounds.push_back(music);

    Sound rain = Make("RainLoop", 2.25f, true);
    AddNoise(
        rain, 0, 2.25f, 0.8f, 0.3f, [](float) { return 1.0f; }, 21);
    JoinEnds(rain);
    sounds.push_back(rain);

    Sound wind = Make("WindLoop", 2.25f, true);
    AddNoise(
        wind, 0, 2.25f, 1.0f, 0.97f, [](float t) { return 0.7f + 0.3f * std::sin(t * kTau); }, 22);
    JoinEnds(wind);
    sounds.push_back(wind);

    // Whole cycles of 90 Hz and its harmonics in one second: the loop joins in phase.
    Sound ride = Make("RideLoop", 1.0f, true, 90);
    // Written directly because the fades in AddTone would leave a dip at every repeat. The length
    // must hold whole cycles of all three frequencies: 0.995 s would hold 89.55 cycles of 90 Hz
    // and jump at the join.
    for (size_t i = 0; i < ride.samples.size(); ++i)
    {
        const float t = float(i) / kSampleRate;
        ride.samples[i] = 0.6f * std::sin(kTau * 90 * t) + 0.25f * std::sin(kTau * 180 * t) +
                          0.1f * std::sin(kTau * 270 * t);
    }
    sounds.push_back(ride);

    // The coin's chime in three pitches a fourth and a fifth apart: a bell-like strike with its
    // inharmonic partial, and a quieter third above it.
    const float coins[3] = {1046.5f, 1396.9f, 1568.0f};
    for (int v = 0; v < 3; ++v)
    {
        Sound coin = Make("Coin" + std::to_string(v), 0.25f, false, coins[v]);
        AddTone(coin, 0, 0.25f, coins[v], 0.7f, 12);
        AddTone(coin, 0, 0.08f, coins[v] * 2.76f, 0.15f, 40);
        AddTone(coin, 0.06f, 0.19f, coins[v] * 1.25f, 0.3f, 16);
        sounds.push_back(coin);
    }

    // The boost in three variants: a rush of noise swelling and fading, from dark to bright, so that
    // layered they still tell apart. The game sets their pitch, so none is tonal.
    const float rushes[3] = {0.95f, 0.8f, 0.4f};
    for (int v = 0; v < 3; ++v)
    {
        Sound boost = Make("Boost" + std::to_string(v), 0.4f);
        AddNoise(
            boost, 0, 0.4f, 1.0f, rushes[v], [](float t) { return std::sin(t * 3.14159265f); }, 31 + v);
        sounds.push_back(boost);
    }

    // The pursuer's bite: two snaps of the jaw over a short growl.
    Sound bite = Make("Bite", 0.3f);
    for (int snap = 0; snap < 2; ++snap)
        AddNoise(
            bite, snap * 0.08f, 0.035f, 1.0f, 0.1f, [](float t) { return 1 - t; }, 51 + uint32_t(snap));
    Noise wobble;
    wobble.state = 53;
    for (int i = 0; i < Frames(0.28f); ++i)
    {
        const float t = float(i) / kSampleRate;
        // The inner sine swings the pitch 23 times a second by up to 2 * 23 = 46 Hz, so the growl
        // wavers between 94 and 186 Hz. The unfiltered noise on top roughens it.
        const float growl = std::sin(kTau * 140 * t + 2 * std::sin(kTau * 23 * t)) + 0.3f * wobble.Next();
        bite.samples[size_t(i)] += 0.45f * std::min(1.0f, t * 60) * std::exp(-t * 9) * growl;
    }
    sounds.push_back(bite);

    // A jump: a quick rising swoop with a breath of air.
    Sound jump = Make("Jump", 0.22f);
    AddTone(jump, 0, 0.2f, 320, 0.8f, 10, 820);
    AddNoise(
        jump, 0, 0.15f, 0.25f, 0.6f, [](float t) { return std::sin(t * 3.14159265f); }, 61);
    sounds.push_back(jump);

    // Runs last, once all layers are in, because their sum can exceed 1. The levels above
    // therefore only balance the layers within one sound.
    for (Sound& sound : sounds)
        Normalise(sound, 0.8f);
    return sounds;
}

bool EncodeWav(const Sound& sound, std::vector<uint8_t>& wav, std::string& error)
{
    wav.clear();
    // The buffer has to outlive the open file, since libsndfile keeps its address for the
    // callbacks until sf_close.
    Buffer buffer{&wav};
    SF_VIRTUAL_IO io = {Length, Seek, Read, Write, Tell};
    SF_INFO info = {};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &buffer);
    if (file == nullptr)
    {
        // Without a file handle, sf_strerror(nullptr) gives the reason for the last failed open.
        error = sound.name + ": " + sf_strerror(nullptr);
        return false;
    }
    const sf_count_t written = sf_writef_float(file, sound.samples.data(), sf_count_t(sound.samples.size()));
    // Closed before the count is checked, so the handle is released on both paths and the header
    // is complete when the function succeeds.
    sf_close(file);
    if (written != sf_count_t(sound.samples.size()))
    {
        error = sound.name + ": only " + std::to_string(written) + " frames were written";
        return false;
    }
    return true;
}

// Needs a WAV for each sound at the same index. The bytes are written out as decimal numbers, 32
// to a line.
std::string SoundRecords(const std::vector<Sound>& sounds, const std::vector<std::vector<uint8_t>>& wavs)
{
    std::string out =
        "# Made by soundgen: the game's synthesised sounds, an AudioClip each holding a WAV file.\n";
    char number[8];
    for (size_t n = 0; n < sounds.size(); ++n)
    {
        out += "\nAudioClip " + std::to_string(100 + n) + " {\n";
        out += "    m_Name = \"" + sounds[n].name + "\"\n";
        out += "    m_Type = 20\n    m_3D = false\n    m_Stream = 0\n    m_AudioData = [";
        for (size_t i = 0; i < wavs[n].size(); ++i)
        {
            // The first byte opens a line without a comma, every 32nd after it ends the previous
            // line with one, and the rest are set apart by a comma and a space.
            out += i % 32 == 0 ? (i == 0 ? "\n        " : ",\n        ") : ", ";
            std::snprintf(number, sizeof(number), "%u", wavs[n][i]);
            out += number;
        }
        out += "]\n}\n";
    }
    return out;
}

std::string SoundManifest(const std::vector<Sound>& sounds)
{
    std::string out;
    char line[160];
    for (size_t n = 0; n < sounds.size(); ++n)
    {
        // The id has to follow the same rule as in SoundRecords: Tick, second in the list, is 101
        // in both. The sample count is taken after JoinEnds, so it is the length of the finished
        // loop.
        std::snprintf(line, sizeof(line), "sound %s %zu %zu %d %g\n", sounds[n].name.c_str(), 100 + n,
                      sounds[n].samples.size(), sounds[n].loop ? 1 : 0, double(sounds[n].pitch));
        out += line;
    }
    return out;
}
} // namespace soundgen
