// Recording into user sounds, and the small reverb that the reverb DSP and the zones share.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Host/audiokit/AudioKitInternal.h"

namespace audiokit
{
namespace
{
// Writes one sample as the bytes of the format. The caller leaves room for BytesPerSample(format)
// bytes at `at`; an unlisted format writes nothing.
void StoreRecordSample(uint8_t* at, int format, float value)
{
    // The clamp comes first because the rounded products below must fit their integer types.
    const float v = std::max(-1.0F, std::min(1.0F, value));
    switch (format)
    {
    case kFormatPCM8:
        at[0] = uint8_t(int(std::lround(v * 127.0F)) + 128);
        break;
    case kFormatPCM16:
    {
        const int16_t s = int16_t(std::lround(v * 32767.0F));
        memcpy(at, &s, 2);
        break;
    }
    case kFormatPCM24:
    {
        // Stored low byte first: 1.0 becomes 0x7FFFFF, written as FF FF 7F.
        const int32_t s = int32_t(std::lround(v * 8388607.0F));
        at[0] = uint8_t(s);
        at[1] = uint8_t(s >> 8);
        at[2] = uint8_t(s >> 16);
        break;
    }
    case kFormatPCM32:
    {
        // Scaled as a double: a float cannot hold 2147483647 and would round it up to 2147483648,
        // one more than int32_t takes.
        const int32_t s = int32_t(std::lround(double(v) * 2147483647.0));
        memcpy(at, &s, 4);
        break;
    }
    case kFormatPCMFloat:
        memcpy(at, &v, 4);
        break;
    default:
        break;
    }
}

// Comb and all-pass lengths in samples at 44100 Hz; the right side is spread a little.
const int kCombLengths[4] = {1116, 1188, 1277, 1356};
const int kAllPassLengths[2] = {556, 441};
// Added to the right side's lengths only, so the first comb is 1116 samples on the left and 1139
// on the right, and the two tails differ.
const int kStereoSpread = 23;
} // namespace

// Takes mono samples and copies each one to every channel of the sound, moving state.position on
// by one frame per sample.
void WriteRecordFrames(RecordState& state, const float* samples, unsigned int frames)
{
    if (!state.active || state.sound == nullptr)
        return;
    Sound::Data* sound = state.sound->m_Data;
    const int width = BytesPerSample(sound->format);
    const int channels = std::max(1, sound->channels);
    for (unsigned int i = 0; i < frames && state.active; ++i)
    {
        if (state.position >= sound->frames)
        {
            if (!state.loop)
            {
                state.active = false;
                break;
            }
            state.position = 0;
        }
        // Frames are interleaved. The size_t casts keep the byte offset of a long sound from
        // overflowing 32 bits.
        uint8_t* at = sound->pcm + size_t(state.position) * size_t(channels) * size_t(width);
        for (int c = 0; c < channels; ++c)
            StoreRecordSample(at + size_t(c) * size_t(width), sound->format, samples[i]);
        ++state.position;
    }
    // Ends a one-shot recording on the call that fills its last frame, not on the next one.
    if (!state.loop && state.position >= sound->frames)
        state.active = false;
}

// Collects what each active driver produced since the last call and hands it to WriteRecordFrames.
// `now` is in seconds.
void UpdateSyntheticRecording(System* system, double now)
{
    System::Data* data = system->m_Data;
    const DeviceConfig& config = GetDeviceConfig();
    for (size_t driver = 0; driver < data->records.size() && driver < config.recordDrivers.size(); ++driver)
    {
        RecordState& state = data->records[driver];
        if (!state.active || state.sound == nullptr)
            continue;
        std::vector<float> samples;
        if (state.device)
        {
            // A device records only what it delivered: nothing while it is away.
            if (state.capture == nullptr)
                continue;
            std::lock_guard<std::mutex> guard(state.capture->lock);
            // The swap empties the capture buffer and holds its lock only briefly; the samples are
            // converted after it is released.
            samples.swap(state.capture->samples);
        }
        else
        {
            // A synthetic driver: a sine tone at the sound's rate for the time that passed. Its
            // clock stands while the application is inactive, as the null device's does.
            if (data->suspended)
            {
                // Moving the clock along keeps the inactive time from being recorded on return. A
                // negative lastTime means not started and stays so.
                if (state.lastTime >= 0.0)
                    state.lastTime = now;
                continue;
            }
            const double rate = double(state.sound->m_Data->frequency);
            if (state.lastTime < 0.0)
                state.lastTime = now;
            // The fraction of a frame carries over: 484.8 pending frames write 484 and leave 0.8
            // for the next call.
            state.pendingFrames += std::max(0.0, now - state.lastTime) * rate;
            state.lastTime = now;
            // At most about ten seconds are made at once, 480001 frames at 48000 Hz. The
            // subtraction takes the uncapped count, so frames past the cap are dropped, not caught
            // up later.
            const uint64_t frames =
                std::min<uint64_t>(uint64_t(state.pendingFrames), uint64_t(rate) * 10 + 1);
            state.pendingFrames -= double(uint64_t(state.pendingFrames));
            samples.resize(size_t(frames));
            const double step = 2.0 * 3.14159265358979 * double(config.recordDrivers[driver].toneHz) / rate;
            for (float& sample : samples)
            {
                sample = float(0.5 * std::sin(state.phase));
                // The phase lives in the state, so the tone joins smoothly from call to call;
                // wrapping it keeps its precision.
                state.phase = std::fmod(state.phase + step, 2.0 * 3.14159265358979);
            }
        }
        WriteRecordFrames(state, samples.data(), unsigned(samples.size()));
    }
}

// Runs four parallel combs, then two all-passes in series, on each side of interleaved stereo, and
// adds the result to `out`.
void ProcessReverb(ReverbLines& lines, const float* in, float* out, unsigned int frames, int rate, float wet,
                   float decayTime, float damping)
{
    if (wet <= 0.0F || rate <= 0)
        return;
    // A new rate resizes every line and clears it, which drops the tail still sounding.
    if (lines.rate != rate)
    {
        for (int side = 0; side < 2; ++side)
        {
            for (int c = 0; c < 4; ++c)
            {
                // At 48000 Hz the first left comb is 1116 * 48000 / 44100 = 1214 samples. The
                // minimum of 1 keeps the modulo by the line size valid.
                const size_t length =
                    size_t(std::max(1, (kCombLengths[c] + side * kStereoSpread) * rate / 44100));
                lines.comb[side][c].assign(length, 0.0F);
                lines.combPosition[side][c] = 0;
                lines.combLow[side][c] = 0.0F;
            }
            for (int a = 0; a < 2; ++a)
            {
                const size_t length =
                    size_t(std::max(1, (kAllPassLengths[a] + side * kStereoSpread) * rate / 44100));
                lines.allPass[side][a].assign(length, 0.0F);
                lines.allPassPosition[side][a] = 0;
            }
        }
        lines.rate = rate;
    }
    const float d = std::max(0.0F, std::min(0.95F, damping));
    for (int side = 0; side < 2; ++side)
    {
        // Each comb's feedback makes its loop fall by 60 dB over the decay time.
        float feedback[4];
        for (int c = 0; c < 4; ++c)
        {
            const float seconds = float(lines.comb[side][c].size()) / float(rate);
            // A 1116-sample comb at 44100 Hz lasts 0.0253 s, so a decay of 1.5 s gives
            // 10^(-0.0506), about 0.89. The cap keeps the loop gain below one for long decays.
            feedback[c] = std::min(0.98F, std::pow(10.0F, -3.0F * seconds / decayTime));
        }
        for (unsigned int i = 0; i < frames; ++i)
        {
            const float x = in[i * 2 + unsigned(side)] * 0.25F;
            float sum = 0.0F;
            for (int c = 0; c < 4; ++c)
            {
                std::vector<float>& line = lines.comb[side][c];
                size_t& at = lines.combPosition[side][c];
                const float y = line[at];
                // A low-pass inside the loop: higher damping makes the high frequencies die away
                // sooner than the low ones.
                lines.combLow[side][c] = y * (1.0F - d) + lines.combLow[side][c] * d;
                line[at] = x + lines.combLow[side][c] * feedback[c];
                at = (at + 1) % line.size();
                sum += y;
            }
            for (int a = 0; a < 2; ++a)
            {
                std::vector<float>& line = lines.allPass[side][a];
                size_t& at = lines.allPassPosition[side][a];
                const float buffered = line[at];
                // The line must take the incoming sum before the next statement replaces it with
                // the all-pass output.
                line[at] = sum + buffered * 0.5F;
                sum = buffered - sum;
                at = (at + 1) % line.size();
            }
            out[i * 2 + unsigned(side)] += sum * wet;
        }
    }
}
} // namespace audiokit
