/*
 * Implements the audio system's core: its lifecycle and settings, channel allocation, the stereo
 * software mix, built-in effects, 3D positioning and the recording calls. One live System owns the
 * sounds, DSP units, reverbs and groups, and callers hold channels only as numeric ids that go
 * stale when the channel ends. Update, or a caller through MixFrames, refreshes the 3D values and
 * then mixes in blocks: each group sums its child groups and channels, runs its DSP chain, applies
 * its volume and adds the result to its parent. Shared state is guarded by the system's lock, and
 * functions ending in Locked, like the helpers they call, expect it to be held already. Settings
 * such as output, speaker mode and buffer size must be made before Init, and Close undoes Init
 * while leaving sounds, units and reverbs alive until Release.
 */
#include "Host/audiokit/AudioKit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <kiss_fftr.h>

#include "Host/audiokit/AudioKitInternal.h"

namespace audiokit
{
namespace
{
// Indexed directly by result code in ErrorText, so the order here must follow the numbering of the
// result values. The array has a fixed size: a text too few would leave a null pointer at the end,
// and one too many does not compile.
const char* const kErrorTexts[kResultTextCount] = {
    "No errors.",
    "The resource is already locked.",
    "The command is not valid in this state.",
    "Disc audio drivers are missing.",
    "Disc audio could not be initialised.",
    "The disc audio device is not valid.",
    "The disc holds no audio.",
    "No disc audio devices were found.",
    "No disc is in the drive.",
    "Reading the disc failed.",
    "No free channel was found for the play.",
    "The channel was taken by another play.",
    "A system component failed.",
    "A DMA transfer failed.",
    "The DSP units cannot be connected that way.",
    "The DSP format is not valid.",
    "The DSP unit was not found.",
    "The DSP unit is running.",
    "The DSP unit has too many connections.",
    "The file is damaged or of an unknown layout.",
    "The file cannot be positioned there.",
    "The media was removed while being read.",
    "The end of the file was reached.",
    "The file was not found.",
    "The file is not wanted.",
    "The format is not supported.",
    "The network request failed.",
    "The network resource refused access.",
    "The proxy asked for authentication.",
    "The server reported an error.",
    "The network request timed out.",
    "The output could not be initialised.",
    "The system is already initialised.",
    "An internal error occurred.",
    "The address is not valid.",
    "The value is not a finite number.",
    "The handle is not valid: the channel ended or plays something else.",
    "A parameter is not valid.",
    "The position is not valid.",
    "The speaker is not valid for this speaker mode.",
    "The sync point is not valid.",
    "The vector is not valid.",
    "The number of audible sounds is at its limit.",
    "Not enough memory.",
    "Memory cannot be pointed at directly.",
    "Not enough sound memory.",
    "The operation needs a 2D sound.",
    "The operation needs a 3D sound.",
    "The operation needs hardware mixing.",
    "The operation needs software mixing.",
    "The network connection failed.",
    "A network socket error occurred.",
    "The address could not be resolved.",
    "The network operation would block.",
    "The resource is not ready yet.",
    "The output device is in use.",
    "The output buffer could not be created.",
    "The output could not be driven.",
    "The output cannot process this format.",
    "The output could not be initialised by the driver.",
    "The output does not handle this request.",
    "The output has no hardware.",
    "The output has no software.",
    "The output device could not be opened.",
    "A plug-in failed.",
    "A plug-in instance failed.",
    "The plug-in is missing.",
    "A plug-in resource is missing.",
    "A plug-in could not be loaded.",
    "The preloaded data is not valid.",
    "The data was preloaded already.",
    "Recording failed.",
    "The reverb instance is not valid.",
    "The sub-sound is still loading.",
    "The sub-sound is not allowed here.",
    "The sub-sound cannot be moved.",
    "The sub-sounds are in use.",
    "The tag was not found.",
    "Too many channels are in use.",
    "The system was not initialised.",
    "The operation is not supported.",
    "Recording is not supported.",
    "A sound bank error occurred.",
    "The sound bank entry was not found.",
    "The version does not match.",
    "The event failed.",
    "The event is not valid in this state.",
    "The event group is not loaded.",
    "The object was not initialised.",
    "The operation is not supported here.",
    "A stream error occurred.",
    "The event was not found.",
    "The event is at its limit.",
    "The music was not found.",
    "The music is not available.",
    "The event instance is not valid.",
};

// The memory hooks and their type mask can change only while no system exists, so that a block is
// not handed to a different allocator than the one it came from while a system is using it.
AllocateHook s_Allocate = nullptr;
ReallocateHook s_Reallocate = nullptr;
FreeHook s_Free = nullptr;
uint32_t s_HookMask = 0;
DeviceConfig s_Config;
// Null means the monotonic system clock; SetClock puts another time source here.
double (*s_Clock)() = nullptr;
// True only together with a replaced clock. Init then starts counting time at once and Update
// waits for pending seeks, which makes a run repeatable.
bool s_MixFromInit = false;
// The single live system. CreateSystem refuses a second one, Release clears it, and Resolve
// rejects ids presented with any other system.
System* s_System = nullptr;

// The monotonic clock is not moved by changes to the wall clock, which would otherwise show up as
// a burst of mixing or a stall in MixElapsedLocked.
double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

float Length(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The loop-off bit wins when both bits are set, so a caller can add it to a looping mode without
// clearing the other.
bool ChannelLoops(const ChannelData& channel)
{
    return (channel.mode & kModeLoopNormal) != 0 && !(channel.mode & kModeLoopOff);
}

// The flag travels in a bit of the channel's user data pointer, so whoever sets that pointer
// decides how early the channel yields in TakeChannel.
bool IsOneShotPlay(const ChannelData& channel)
{
    return (reinterpret_cast<uintptr_t>(channel.userData) & kUserDataOneShotBit) != 0;
}

// A free channel; without one, the least important playing channel (highest priority value) when
// it is no more important than the new play. Among equals a source's one-shot goes before any
// source's main channel (a song played once would not come back either), then a channel that does
// not loop before a loop, and the oldest before the newer.
int TakeChannel(System* system, int priority)
{
    System::Data* data = system->m_Data;
    const int count = std::min<int>(data->maxChannels, kMaxChannels);
    for (int i = 0; i < count; ++i)
        if (!data->channels[i].active)
            return i;
    const auto yieldsBefore = [](const ChannelData& a, const ChannelData& b)
    {
        if (a.priority != b.priority)
            return a.priority > b.priority;
        if (IsOneShotPlay(a) != IsOneShotPlay(b))
            return IsOneShotPlay(a);
        if (ChannelLoops(a) != ChannelLoops(b))
            return !ChannelLoops(a);
        return a.started < b.started;
    };
    int victim = -1;
    // Only channels whose priority value is at least that of the new play are candidates. With
    // values 64, 128 and 200 and a new play at 128, the channel at 200 is taken; if all were at 64
    // the victim would stay -1 and the play would fail.
    for (int i = 0; i < count; ++i)
        if (data->channels[i].priority >= priority &&
            (victim < 0 || yieldsBefore(data->channels[i], data->channels[victim])))
            victim = i;
    // Ending the victim here raises its generation before StartChannel reads it, so ids held for
    // the old play no longer resolve once the slot is reused.
    if (victim >= 0)
        EndChannel(system, data->channels[victim]);
    return victim;
}

// Shared by PlaySound and PlayDSP, which pass either a sound or a unit and null for the other.
// Both have checked the pointers and hold the lock. The new play competes for a channel at
// priority 128, whatever priority it is given later.
Result StartChannel(System* system, Sound* sound, DSP* dsp, bool paused, Channel* out)
{
    System::Data* data = system->m_Data;
    if (!data->initialised)
        return kErrUninitialized;
    const int index = TakeChannel(system, 128);
    if (index < 0)
        return kErrChannelAlloc;
    ChannelData& channel = data->channels[index];
    // The generation must outlive the reset of the record. Starting it afresh would let an id from
    // an earlier play in this slot match the new one.
    const uint32_t generation = channel.generation;
    channel = ChannelData();
    channel.generation = generation;
    channel.active = true;
    channel.sound = sound;
    channel.dsp = dsp;
    channel.group = data->master;
    channel.paused = paused;
    channel.frequency = sound != nullptr ? sound->m_Data->frequency : float(data->rate);
    channel.mode = sound != nullptr ? sound->m_Data->mode : uint32_t(kMode2D);
    // A running count rather than a time, so TakeChannel can order two plays started in the same
    // instant.
    channel.started = ++data->channelsStarted;
    channel.history[0].assign(kWaveHistory, 0.0F);
    channel.history[1].assign(kWaveHistory, 0.0F);
    const uint32_t id = MakeChannelId(index, generation);
    if (sound != nullptr && sound->m_Data->stream)
    {
        // A stream plays on one channel at a time: a new play takes it over from the start.
        if (ChannelData* previous = Resolve(system, sound->m_Data->streamChannel))
            EndChannel(system, *previous);
        // The stream remembers its channel's id so that the next play can end it. If TakeChannel
        // already picked that very channel as its victim, EndChannel has cleared the link and
        // there is nothing left to resolve above.
        sound->m_Data->streamChannel = id;
        RestartStream(sound, 0);
    }
    if (dsp != nullptr)
        dsp->m_Data->playedOn = id;
    *out = Channel(system, id);
    return kOK;
}

// Built-in effects. Parameter indices follow the engine's filter components.
void Biquad(DSP::Data* unit, float* samples, unsigned int frames, bool highPass)
{
    const float rate = float(s_System != nullptr ? s_System->m_Data->rate : 48000);
    // A cutoff of 0 or less selects 5000 Hz. The result is held between 10 Hz and 45 percent of
    // the rate, which is 21600 Hz at 48000, so it stays below half the rate where the formulas
    // stop being meaningful.
    const float cutoff =
        std::max(10.0F, std::min(unit->parameters[0] > 0 ? unit->parameters[0] : 5000.0F, rate * 0.45F));
    const float q = std::max(0.1F, unit->parameters[1] > 0 ? unit->parameters[1] : 1.0F);
    const float w = 2.0F * 3.14159265F * cutoff / rate;
    const float alpha = std::sin(w) / (2.0F * q);
    const float c = std::cos(w);
    const float b0 = highPass ? (1 + c) / 2 : (1 - c) / 2;
    const float b1 = highPass ? -(1 + c) : 1 - c;
    const float a0 = 1 + alpha;
    const float a1 = -2 * c;
    const float a2 = 1 - alpha;
    for (int ch = 0; ch < 2; ++ch)
    {
        // The four values are the last two inputs, newest first, followed by the last two outputs,
        // newest first. The shifts below must copy the older slot before overwriting the newer
        // one.
        float* h = unit->history[ch];
        for (unsigned int i = 0; i < frames; ++i)
        {
            const float x = samples[i * 2 + unsigned(ch)];
            const float y = (b0 * x + b1 * h[0] + b0 * h[1] - a1 * h[2] - a2 * h[3]) / a0;
            h[1] = h[0];
            h[0] = x;
            h[3] = h[2];
            h[2] = y;
            samples[i * 2 + unsigned(ch)] = y;
        }
    }
}

void ProcessUnit(DSP* dsp, float* samples, unsigned int frames);

// Replaces every non-finite sample with 0; true when there was one.
bool MakeFinite(float* samples, size_t count)
{
    bool replaced = false;
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i]))
        {
            samples[i] = 0.0F;
            replaced = true;
        }
    return replaced;
}

// Clears the contents but keeps the buffers' sizes and positions, so the unit goes on from silence
// without being set up again.
void ResetHistory(DSP::Data* unit)
{
    memset(unit->history, 0, sizeof(unit->history));
    std::fill(unit->echo.begin(), unit->echo.end(), 0.0F);
    std::fill(unit->chorus.begin(), unit->chorus.end(), 0.0F);
    if (unit->reverb != nullptr)
        *unit->reverb = ReverbLines();
}

// Runs one unit of a group's chain in place. An inactive or bypassed unit leaves both the signal
// and its own history untouched, so a tail left in an echo resumes where it stood when the unit is
// switched back on.
void ProcessDSP(DSP* dsp, float* samples, unsigned int frames)
{
    DSP::Data* unit = dsp->m_Data;
    if (!unit->active || unit->bypass)
        return;
    ProcessUnit(dsp, samples, frames);
    // A script's unit keeps its own history.
    if (unit->type == 0)
        return;
    // A non-finite sample would stay in the unit's history for good and silence all after it.
    bool finite = true;
    // Walks the filter state as eight consecutive floats, two sides with four values each.
    // Changing the shape of the history array means changing this bound too.
    for (const float* h = &unit->history[0][0]; h != &unit->history[0][0] + 8; ++h)
        finite = finite && std::isfinite(*h);
    if (MakeFinite(samples, size_t(frames) * 2) || !finite)
        ResetHistory(unit);
}

void ProcessUnit(DSP* dsp, float* samples, unsigned int frames)
{
    DSP::Data* unit = dsp->m_Data;
    switch (unit->type)
    {
    case 0:
        // The callback gets a copy as input because it writes its output over the samples being
        // read. Without a callback the signal passes through unchanged.
        if (unit->description.read != nullptr)
        {
            std::vector<float> in(samples, samples + frames * 2);
            unit->description.read(dsp, in.data(), samples, frames, 2, 2);
        }
        break;
    case kDSPLowPass:
    case kDSPLowPassSimple:
    case kDSPITLowPass:
        Biquad(unit, samples, frames, false);
        break;
    case kDSPHighPass:
        Biquad(unit, samples, frames, true);
        break;
    case kDSPDistortion:
    {
        // A soft clipper that keeps full scale at full scale. Level 0 gives k = 0 and no change;
        // level 0.5 gives k = 2, so a sample of 0.5 becomes 3 x 0.5 / 2 = 0.75 while 1.0 stays
        // 1.0. The 0.999 limit keeps level 1 from dividing by zero.
        const float level = std::max(0.0F, std::min(1.0F, unit->parameters[0]));
        const float k = 2.0F * level / (1.0F - std::min(level, 0.999F));
        for (unsigned int i = 0; i < frames * 2; ++i)
            samples[i] = (1 + k) * samples[i] / (1 + k * std::fabs(samples[i]));
        break;
    }
    case kDSPEcho:
    {
        // 0 delay (ms), 1 decay ratio, 2 max channels, 3 dry mix, 4 wet mix.
        const float rate = float(s_System != nullptr ? s_System->m_Data->rate : 48000);
        // Counted in interleaved samples: 500 ms at 48000 Hz is 24000 frames or 48000 samples. The
        // factor of 2 is applied after rounding down to whole frames, so the line's length is even
        // and a left sample comes back on the left.
        const size_t delay =
            size_t(std::max(1.0F, unit->parameters[0] > 0 ? unit->parameters[0] : 500.0F) * rate / 1000.0F) *
            2;
        // Changing the delay while it plays starts with an empty line, which drops the echoes
        // still in it.
        if (unit->echo.size() != delay)
        {
            unit->echo.assign(delay, 0.0F);
            unit->echoPosition = 0;
        }
        const float decay = unit->parameters[1];
        const float dry = unit->parameters[3];
        const float wet = unit->parameters[4];
        for (unsigned int i = 0; i < frames * 2; ++i)
        {
            float& line = unit->echo[unit->echoPosition];
            const float delayed = line;
            // What goes back into the line is the input plus the decayed echo, not the mixed
            // output, so the dry and wet levels do not affect how fast the repeats fade.
            line = samples[i] + delayed * decay;
            samples[i] = samples[i] * dry + delayed * wet;
            unit->echoPosition = (unit->echoPosition + 1) % delay;
        }
        break;
    }
    case kDSPChorus:
    {
        // 0 dry, 1..3 the three taps' wet mix, 4 delay (ms), 5 rate (Hz), 6 depth.
        const float rate = float(s_System != nullptr ? s_System->m_Data->rate : 48000);
        const float delayMs = std::max(0.1F, std::min(100.0F, unit->parameters[4]));
        const float depth = std::max(0.0F, std::min(1.0F, unit->parameters[6]));
        // Long enough for the largest delay a tap can ask for: 100 ms at full depth swings up to
        // 200 ms, which is 9600 of the 12000 frames held at 48000 Hz.
        const size_t length = size_t(rate * 0.25F) * 2; // 250 ms of stereo frames
        if (unit->chorus.size() != length)
        {
            unit->chorus.assign(length, 0.0F);
            unit->chorusPosition = 0;
        }
        const float dry = unit->parameters[0];
        const float step = 2.0F * 3.14159265F * std::max(0.0F, unit->parameters[5]) / rate;
        const size_t frameCount = length / 2;
        for (unsigned int i = 0; i < frames; ++i)
        {
            // The current frame is stored before the taps read. Since a tap goes back at least one
            // frame, it reads past input only, and the samples can be overwritten in place.
            const size_t at = unit->chorusPosition;
            unit->chorus[at * 2] = samples[i * 2];
            unit->chorus[at * 2 + 1] = samples[i * 2 + 1];
            for (int c = 0; c < 2; ++c)
            {
                float wet = 0.0F;
                for (int tap = 0; tap < 3; ++tap)
                {
                    // Three taps a third of a period apart.
                    const float phase = unit->chorusPhase + float(tap) * 2.0943951F;
                    const float ms = delayMs * (1.0F + depth * std::sin(phase));
                    const size_t back = std::min(frameCount - 1, size_t(std::max(1.0F, ms * rate / 1000.0F)));
                    wet += unit->chorus[((at + frameCount - back) % frameCount) * 2 + size_t(c)] *
                           unit->parameters[1 + tap];
                }
                samples[i * 2 + unsigned(c)] = samples[i * 2 + unsigned(c)] * dry + wet;
            }
            unit->chorusPosition = (at + 1) % frameCount;
            // Wrapping the phase at a full turn keeps it small, since a float that grew without
            // limit would lose the precision the slow sweep needs.
            unit->chorusPhase = std::fmod(unit->chorusPhase + step, 6.2831853F);
        }
        break;
    }
    case kDSPSFXReverb:
    case kDSPReverb:
    {
        // Millibel levels: 0 dry, 1 room, 2 room HF, 7 reverb; 3 decay time (s).
        const int rate = s_System != nullptr ? s_System->m_Data->rate : 48000;
        // The delay lines are made only for units that really run a reverb. The unit owns them,
        // and Release frees them along with it.
        if (unit->reverb == nullptr)
            unit->reverb = new ReverbLines;
        // Millibels divided by 2000 give the power of ten for an amplitude: 0 is 1.0 and -2000 is
        // 0.1. Positive levels are cut to 0, so the reverb's dry and wet paths do not boost.
        const float dry = std::pow(10.0F, std::min(0.0F, unit->parameters[0]) / 2000.0F);
        const float wet =
            std::pow(10.0F, std::min(0.0F, unit->parameters[1] + unit->parameters[7]) / 2000.0F);
        // The high-frequency level turns into damping the other way round: 0 gives no damping and
        // -2000 gives 0.9.
        const float damping = 1.0F - std::pow(10.0F, std::min(0.0F, unit->parameters[2]) / 2000.0F);
        // The reverb needs the signal at its original level, and the next loop scales the samples
        // in place by the dry level.
        std::vector<float> in(samples, samples + size_t(frames) * 2);
        for (unsigned int i = 0; i < frames * 2; ++i)
            samples[i] *= dry;
        ProcessReverb(*unit->reverb, in.data(), samples, frames, rate,
                      unit->parameters[1] <= -10000.0F ? 0.0F : wet, std::max(0.1F, unit->parameters[3]),
                      damping);
        break;
    }
    default:
        // The other built-in types pass the signal through unchanged here.
        break;
    }
}

// Adds one channel into its group's buffer, resampling, panning and ramping as it goes, and ends
// the channel when its sound or its end time runs out. It relies on Update3D having set the 3D
// gain, pan and Doppler, and on the clock still standing at the start of this block.
void MixChannel(System* system, ChannelData& channel, float* out, unsigned int frames)
{
    System::Data* data = system->m_Data;
    if (!channel.active || channel.paused)
        return;
    // A stream whose seek renders (outside the lock) waits, as if paused, and plays from the frame
    // it was set to once the seek lands.
    if (channel.sound != nullptr && channel.sound->m_Data->trackerSeeking)
        return;
    unsigned int begin = 0;
    // Start and end times are absolute clock values in output frames. With the clock at 1000 and a
    // block of 512, a start at 1200 begins at frame 200 of the block, while a start at 1600 leaves
    // the channel waiting for a later one.
    if (channel.startDelay > data->clock)
    {
        const uint64_t wait = channel.startDelay - data->clock;
        if (wait >= frames)
            return;
        begin = unsigned(wait);
    }
    unsigned int end = frames;
    bool endsHere = false;
    // An end at 1300 with the clock at 1000 stops the channel after 300 frames of this block. An
    // end already past gives 0, so nothing more is mixed and the channel ends below.
    if (channel.hasEndDelay && channel.endDelay < data->clock + frames)
    {
        end = channel.endDelay > data->clock ? unsigned(channel.endDelay - data->clock) : 0;
        endsHere = true;
    }
    const bool is3D = (channel.mode & kMode3D) != 0;
    const float volume = channel.mute ? 0.0F : channel.volume;
    // A 3D channel's gain and pan move from what the last block ended on to the values of the
    // last update across this block, so a moving source does not step at every update.
    const float toGain = is3D ? channel.gain3D : 1.0F;
    const float toPan = std::max(-1.0F, std::min(1.0F, is3D ? channel.pan3D : channel.pan));
    // A negative mixedGain3D means there is no earlier block to move from, so the channel begins
    // directly at its target instead of fading in.
    const bool ramp =
        is3D && channel.mixedGain3D >= 0.0F && (channel.mixedGain3D != toGain || channel.mixedPan3D != toPan);
    const float fromGain = ramp ? channel.mixedGain3D : toGain;
    const float fromPan = ramp ? channel.mixedPan3D : toPan;
    float left = 0.0F, right = 0.0F;
    // Pan lowers the far side and leaves the near one at full gain: 0 gives both sides everything,
    // 0.5 gives left 0.5 and right 1, and 1 silences the left. The weight reaches 1 on the block's
    // last frame, so going from gain 0.2 to 0.6 over 512 frames passes 0.4 at frame 255 and the
    // next block continues without a step.
    const auto sides = [&](unsigned int i)
    {
        const float w = ramp ? float(i + 1) / float(frames) : 1.0F;
        const float gain = volume * (fromGain + (toGain - fromGain) * w);
        const float pan = fromPan + (toPan - fromPan) * w;
        left = gain * std::min(1.0F, 1.0F - pan);
        right = gain * std::min(1.0F, 1.0F + pan);
    };
    // Sets left and right to the block's final values. Without a ramp the loops below do not call
    // it again, so this call is what gives them their gains.
    sides(frames - 1);
    channel.audibility = volume * toGain;
    if (is3D)
    {
        // Stored after the ramp's start values were copied out above; the next block starts from
        // here.
        channel.mixedGain3D = toGain;
        channel.mixedPan3D = toPan;
    }

    if (channel.dsp != nullptr)
    {
        // A DSP unit played as a source writes its own signal.
        std::vector<float> block(size_t(end - begin) * 2, 0.0F);
        DSP::Data* unit = channel.dsp->m_Data;
        // The unit is handed silence as its input, and a unit with no read callback, or one that
        // is bypassed, contributes silence while the channel stays active.
        if (unit->active && !unit->bypass && unit->description.read != nullptr && end > begin)
        {
            std::vector<float> in(block.size(), 0.0F);
            unit->description.read(channel.dsp, in.data(), block.data(), end - begin, 2, 2);
        }
        for (unsigned int i = begin; i < end; ++i)
        {
            if (ramp)
                sides(i);
            out[i * 2] += block[(i - begin) * 2] * left;
            out[i * 2 + 1] += block[(i - begin) * 2 + 1] * right;
        }
    }
    else if (channel.sound != nullptr)
    {
        Sound::Data* sound = channel.sound->m_Data;
        // Source frames per output frame: a sound at 44100 in a 48000 mix advances 0.91875 frames
        // each time, multiplied by the Doppler factor for a 3D channel. A negative frequency
        // counts as 0 and holds the position still.
        const double step = double(std::max(0.0F, channel.frequency)) *
                            double(is3D ? channel.doppler3D : 1.0F) / double(data->rate);
        // The send to the reverb zones: its level is the channel's reverb room (-10000: none).
        const float send = channel.reverb[1] <= -10000
                               ? 0.0F
                               : std::pow(10.0F, float(std::min(0, channel.reverb[1])) / 2000.0F);
        // The send buffer is used only when it covers the whole block; otherwise the channel is
        // mixed without a send.
        float* sendBuffer = data->reverbSend.size() >= size_t(frames) * 2 ? data->reverbSend.data() : nullptr;
        const bool loop = ChannelLoops(channel);
        // Room for one frame of up to eight channels. Only the first two are heard in the stereo
        // mix.
        float a[8], b[8];
        for (unsigned int i = begin; i < end; ++i)
        {
            int64_t index = int64_t(channel.position);
            if (!ReadSoundFrame(channel.sound, index, a))
            {
                // Past the end of a loop: the position wraps by the length, keeping its fraction.
                const int64_t length = loop ? KnownSoundLength(channel.sound) : 0;
                // A failed read wraps only when the sound loops and the position is really past
                // its known length. A failure before the end, or a length that is not known, ends
                // the channel instead of retrying the same frame.
                if (length <= 0 || index < length)
                {
                    endsHere = true;
                    break;
                }
                // With a length of 1000, position 1000.4 becomes 0.4. Keeping the fraction avoids
                // a small timing jump at every pass, and the modulo also copes with a step longer
                // than the whole sound.
                channel.position = std::fmod(channel.position, double(length));
                index = int64_t(channel.position);
                if (sound->stream)
                    RestartStream(channel.sound, index);
                if (!ReadSoundFrame(channel.sound, index, a))
                {
                    endsHere = true;
                    break;
                }
            }
            // The fraction between two source frames drives a linear blend. When no next frame can
            // be read, the current one is used as it is.
            const float t = float(channel.position - double(index));
            if (t > 0.0F)
            {
                // The last frame of a loop leads to its first.
                bool next = ReadSoundFrame(channel.sound, index + 1, b);
                if (!next && loop && index + 1 == KnownSoundLength(channel.sound))
                    next = ReadLoopStartFrame(channel.sound, b);
                if (next)
                    for (int c = 0; c < sound->channels; ++c)
                        a[c] += (b[c] - a[c]) * t;
            }
            float l, r;
            if (sound->channels == 1)
                l = r = a[0];
            else
            {
                l = a[0];
                r = a[1];
            }
            if (ramp)
                sides(i);
            // The send and the history below both take the signal after volume and pan, so a muted
            // channel is silent in the reverb and in its history as well.
            l *= left;
            r *= right;
            out[i * 2] += l;
            out[i * 2 + 1] += r;
            if (sendBuffer != nullptr && send > 0.0F)
            {
                sendBuffer[i * 2] += l * send;
                sendBuffer[i * 2 + 1] += r * send;
            }
            channel.history[0][channel.historyPosition] = l;
            channel.history[1][channel.historyPosition] = r;
            channel.historyPosition = (channel.historyPosition + 1) % kWaveHistory;
            channel.position += step;
        }
    }
    // Left until after the loop because ending the channel clears the sound pointer that the loop
    // reads.
    if (endsHere)
        EndChannel(system, channel);
}

void MixZoneReverb(System* system, float* out, unsigned int frames);

// Recurses through the group tree, so the master's call covers every group attached below it. The
// caller's buffer is added to, not replaced, and the group's volume applies to everything mixed
// inside it, effects included.
void MixGroup(System* system, ChannelGroup* group, float* out, unsigned int frames)
{
    ChannelGroup::Data* data = group->m_Data;
    data->mix.assign(size_t(frames) * 2, 0.0F);
    // Children mix into copies of their own, so the scratch is taken per call.
    std::vector<float> mix(size_t(frames) * 2, 0.0F);
    for (ChannelGroup* child : data->children)
        MixGroup(system, child, mix.data(), frames);
    for (ChannelData& channel : system->m_Data->channels)
        if (channel.active && channel.group == group)
            MixChannel(system, channel, mix.data(), frames);
    // The zone reverb enters the return group ahead of that group's chain and volume, so both
    // shape the wet signal too. With no return group set, MixLocked adds it directly to the final
    // output.
    if (group == system->m_Data->reverbReturn && !system->m_Data->reverbs.empty())
        MixZoneReverb(system, mix.data(), frames);
    for (DSP* dsp : data->chain)
        ProcessDSP(dsp, mix.data(), frames);
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] += mix[i] * data->volume;
}

// Turns positions and speeds into the gain, pan and Doppler that MixChannel reads. It runs once
// per Update or MixFrames, not per block, which is why the mix ramps between values.
void Update3D(System* system)
{
    System::Data* data = system->m_Data;
    const Vector3& f = data->listenerForward;
    const Vector3& u = data->listenerUp;
    // Right-hand side of a listener in the engine's left-handed space: up x forward.
    Vector3 right = {u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
    // The vector is not normalised. Its length is divided out in the pan below, so the listener's
    // forward and up need not be unit vectors, and a pair that is parallel or zero leaves the pan
    // centred.
    const float rightLength = Length(right);
    for (int i = 0; i < kMaxChannels; ++i)
    {
        ChannelData& channel = data->channels[i];
        if (!channel.active || !(channel.mode & kMode3D))
            continue;
        const Vector3 d = {channel.position3D.x - data->listenerPosition.x,
                           channel.position3D.y - data->listenerPosition.y,
                           channel.position3D.z - data->listenerPosition.z};
        // The distance factor is world units per metre, so the rolloff sees metres: with a factor
        // of 100, a source 500 units away is at distance 5. The floor keeps a factor of 0 from
        // dividing by zero.
        const float distance = Length(d) / std::max(0.0001F, data->distanceFactor);
        float gain;
        if (data->rolloff != nullptr && (channel.mode & kMode3DCustomRolloff))
        {
            // The id is taken before the callback runs, to tell afterwards whether this slot still
            // holds the same play.
            const uint32_t id = MakeChannelId(i, channel.generation);
            gain = data->rolloff(Channel(system, id), distance);
            // The callback may have stopped the channel.
            if (!channel.active || MakeChannelId(i, channel.generation) != id)
                continue;
        }
        else if (distance <= channel.minDistance)
            gain = 1.0F;
        else
        {
            // Inverse rolloff that stops falling at the maximum distance. With a minimum of 1 and
            // a scale of 1, distance 4 gives 1 / (1 + 3) = 0.25; a scale of 0 keeps the gain at 1
            // for a positive minimum.
            const float clamped = std::min(distance, channel.maxDistance);
            gain = channel.minDistance /
                   (channel.minDistance + data->rolloffScale * (clamped - channel.minDistance));
        }
        // A gain that is not a number, such as 0 / 0 from a minimum distance and scale of 0,
        // becomes silence instead of spreading through the whole mix.
        channel.gain3D = std::isfinite(gain) ? std::max(0.0F, std::min(1.0F, gain)) : 0.0F;
        // The undivided length is right here, because the pan and the direction for Doppler are
        // ratios within world units.
        const float length = Length(d);
        float pan = 0.0F;
        if (length > 0.0001F && rightLength > 0.0001F)
            pan = (d.x * right.x + d.y * right.y + d.z * right.z) / (length * rightLength);
        // Pan level blends the 2D pan with the 3D one; spread narrows the 3D image.
        const float pan3D = pan * (1.0F - std::min(360.0F, channel.spread) / 360.0F);
        // A source fully to the right with a spread of 180 has its pan narrowed from 1 to 0.5. A
        // pan level of 0 then keeps only the channel's own pan, and a level of 1 only the
        // positional one.
        channel.pan3D = channel.pan * (1.0F - channel.panLevel) + pan3D * channel.panLevel;
        // Doppler: the speeds of source and listener along the line between them.
        channel.doppler3D = 1.0F;
        const float scale = data->dopplerScale * channel.dopplerLevel;
        if (scale > 0.0F && length > 0.0001F)
        {
            // The speed of sound, 340 metres per second, expressed in world units so it can be
            // compared with the velocities.
            const float c = 340.0F * std::max(0.0001F, data->distanceFactor);
            const Vector3 n = {d.x / length, d.y / length, d.z / length};
            const float listenerSpeed = data->listenerVelocity.x * n.x + data->listenerVelocity.y * n.y +
                                        data->listenerVelocity.z * n.z;
            const float sourceSpeed =
                channel.velocity3D.x * n.x + channel.velocity3D.y * n.y + channel.velocity3D.z * n.z;
            // Speeds are capped below the speed of sound so the factor stays finite.
            const float vl = std::max(-0.9F * c, std::min(0.9F * c, listenerSpeed * scale));
            const float vs = std::max(-0.9F * c, std::min(0.9F * c, sourceSpeed * scale));
            // Both speeds are positive in the direction from listener to source. A source
            // approaching at 34 with a distance factor of 1 has vs = -34, so the factor is 340 /
            // 306, about 1.11, and the pitch rises. With both speeds at their caps the factor
            // reaches 19 at most.
            const float factor = (c + vl) / (c + vs);
            channel.doppler3D = std::isfinite(factor) ? factor : 1.0F;
        }
    }
}

// Full inside the minimum distance, nothing from the maximum on, and linear between: with 10 and
// 30, a listener at 20 gets 0.5. A maximum not above the minimum gives a hard edge at the minimum,
// and testing for it first avoids dividing by zero.
float ZoneWeight(const Reverb3D::Data& zone, const Vector3& listener)
{
    const Vector3 d = {listener.x - zone.position.x, listener.y - zone.position.y,
                       listener.z - zone.position.z};
    const float distance = Length(d);
    if (distance <= zone.minDistance)
        return 1.0F;
    if (distance >= zone.maxDistance || zone.maxDistance <= zone.minDistance)
        return 0.0F;
    return (zone.maxDistance - distance) / (zone.maxDistance - zone.minDistance);
}

// The reverb zones act on the send of every channel that does not bypass them, weighted by where
// the listener stands: the strongest zone around the listener decides the sound.
void MixZoneReverb(System* system, float* out, unsigned int frames)
{
    System::Data* data = system->m_Data;
    const Reverb3D::Data* best = nullptr;
    float weight = 0.0F;
    for (Reverb3D* reverb : data->reverbs)
    {
        const Reverb3D::Data& zone = *reverb->m_Data;
        // A negative environment switches a zone off even while it is active.
        if (!zone.active || zone.properties.environment < 0)
            continue;
        const float w = ZoneWeight(zone, data->listenerPosition);
        // The strict comparison leaves out zones of weight 0 and, among equal weights, keeps the
        // one created first.
        if (w > weight)
        {
            weight = w;
            best = &zone;
        }
    }
    if (best == nullptr)
        return;
    const ReverbProperties& p = best->properties;
    // The weight scales only the wet level: at weight 0.5, a room level of -1000 and a reverb
    // level of 0 give 0.5 x 0.316, about 0.158. Decay and damping are the chosen zone's own,
    // without blending between zones.
    const float wet = weight * std::pow(10.0F, float(std::min(0, p.room + std::min(0, p.reverb))) / 2000.0F);
    const float damping = 1.0F - std::pow(10.0F, float(std::min(0, p.roomHF)) / 2000.0F);
    ProcessReverb(data->zoneReverb, data->reverbSend.data(), out, frames, data->rate, wet,
                  std::max(0.1F, p.decayTime), damping);
    // Bad samples would keep circulating in the shared delay lines, so these start again empty,
    // which also cuts off the tail.
    if (MakeFinite(out, size_t(frames) * 2))
        data->zoneReverb = ReverbLines();
}
} // namespace

System* LiveSystem()
{
    return s_System;
}

// Compares pointers without reading through them, so a pointer to a group that has since been
// freed can still be tested.
bool ValidGroup(System* system, ChannelGroup* group)
{
    const std::vector<ChannelGroup*>& groups = system->m_Data->groups;
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// The live channel record behind a handle, or null for a stale or foreign handle.
ChannelData* Resolve(System* system, uint32_t id)
{
    if (system == nullptr || system != s_System || id == 0)
        return nullptr;
    // The low byte of an id is the slot number plus one, which keeps 0 free to mean no channel: an
    // id ending in 3 belongs to slot 2.
    const int index = int(id & 0xFF) - 1;
    if (index < 0 || index >= kMaxChannels)
        return nullptr;
    ChannelData& channel = system->m_Data->channels[index];
    // The generation tells plays in the same slot apart. EndChannel raises it, so an id from an
    // earlier play fails here even when the slot is active again.
    if (!channel.active || MakeChannelId(index, channel.generation) != id)
        return nullptr;
    return &channel;
}

// The one place where a channel stops. It cuts the links to the sound and the unit and retires the
// id; the other fields keep their values until StartChannel resets the record.
void EndChannel(System* system, ChannelData& channel)
{
    if (channel.sound != nullptr && channel.sound->m_Data->streamChannel != 0)
    {
        const int index = int(&channel - system->m_Data->channels);
        // The link is cleared only when it names this channel, as the stream may already belong to
        // a newer one. This has to happen before the generation is raised, or the ids would no
        // longer match.
        if (channel.sound->m_Data->streamChannel == MakeChannelId(index, channel.generation))
            channel.sound->m_Data->streamChannel = 0;
    }
    if (channel.dsp != nullptr)
        channel.dsp->m_Data->playedOn = 0;
    channel.active = false;
    channel.sound = nullptr;
    channel.dsp = nullptr;
    ++channel.generation;
    // Only 24 bits of the generation are kept in play. After 0xFFFFFF the count restarts at 1, so
    // an ended slot is not left with generation 0.
    if ((channel.generation & 0xFFFFFF) == 0)
        channel.generation = 1;
}

const char* ErrorText(int code)
{
    return code >= 0 && code < kResultTextCount ? kErrorTexts[code] : "Unknown error.";
}

Result SetMemoryHooks(AllocateHook allocate, ReallocateHook reallocate, FreeHook free, uint32_t typeMask)
{
    if (s_System != nullptr)
        return kErrInitialized;
    s_Allocate = allocate;
    s_Reallocate = reallocate;
    s_Free = free;
    s_HookMask = typeMask;
    return kOK;
}

void* KitAllocate(size_t size, uint32_t type)
{
    // Type 0 stands for any type, so it goes to the hook whenever the mask has a bit set. Other
    // types need a bit in common with the mask: type 4 under mask 2 uses the ordinary heap.
    if (s_Allocate != nullptr && (s_HookMask & (type == 0 ? 0xFFFFFFFFu : type)) && size <= 0xFFFFFFFFu)
        return s_Allocate(unsigned(size), type);
    return malloc(size);
}

// The old size matters only when there is an allocate hook but no reallocate hook, since the data
// must then be copied by hand.
void* KitReallocate(void* pointer, size_t oldSize, size_t size, uint32_t type)
{
    const bool hooked = s_Allocate != nullptr && (s_HookMask & (type == 0 ? 0xFFFFFFFFu : type));
    if (!hooked)
        return realloc(pointer, size);
    if (size > 0xFFFFFFFFu)
        return nullptr;
    if (s_Reallocate != nullptr)
        return s_Reallocate(pointer, unsigned(size), type);
    // When the new block cannot be had, null is returned and the old block stays valid and still
    // belongs to the caller, as with realloc.
    void* moved = s_Allocate(unsigned(size), type);
    if (moved != nullptr && pointer != nullptr)
    {
        memcpy(moved, pointer, std::min(oldSize, size));
        KitFree(pointer, type);
    }
    return moved;
}

// The type must be the one used for the allocation, because it decides whether the block goes to
// the hook or to the heap.
void KitFree(void* pointer, uint32_t type)
{
    if (s_Free != nullptr && (s_HookMask & (type == 0 ? 0xFFFFFFFFu : type)))
        s_Free(pointer, type);
    else
        free(pointer);
}

void SetDeviceConfig(const DeviceConfig& config)
{
    s_Config = config;
}

const DeviceConfig& GetDeviceConfig()
{
    return s_Config;
}

double Now()
{
    return s_Clock != nullptr ? s_Clock() : MonotonicSeconds();
}

// Passing null goes back to the monotonic clock and also turns off the repeatable mode, whatever
// the second argument says.
void SetClock(double (*clock)(), bool fromInit)
{
    s_Clock = clock;
    s_MixFromInit = clock != nullptr && fromInit;
}

// Only makes the object. Settings can be applied between this call and Init, and most other calls
// that create or play something are refused until Init has run.
Result CreateSystem(System** system)
{
    if (system == nullptr)
        return kErrInvalidParam;
    if (s_System != nullptr)
        return kErrInitialized;
    s_System = new System;
    s_System->m_Data = new System::Data;
    *system = s_System;
    return kOK;
}

// ---- System ----

Result System::Release()
{
    // Close takes the lock by itself and waits for work that needs it, so it must run before the
    // guard below. It also ends the channels, which still point at the sounds and units freed
    // here.
    Close();
    {
        // The guard sits in a block of its own because the lock lives inside the data deleted
        // after it and must be released first.
        Guard guard(m_Data->lock);
        CloseWavFile(m_Data->writer);
        m_Data->writer = nullptr;
        for (Sound* sound : m_Data->sounds)
        {
            CloseSound(sound);
            delete sound->m_Data;
            delete sound;
        }
        for (DSP* dsp : m_Data->dsps)
        {
            delete dsp->m_Data->reverb;
            delete dsp->m_Data;
            delete dsp;
        }
        for (Reverb3D* reverb : m_Data->reverbs)
        {
            delete reverb->m_Data;
            delete reverb;
        }
    }
    delete m_Data;
    m_Data = nullptr;
    if (s_System == this)
        s_System = nullptr;
    // The object frees itself, so the caller's pointer is invalid after this call, even though it
    // returns a success code.
    delete this;
    return kOK;
}

Result System::SetDebugLevel(int level)
{
    Guard guard(m_Data->lock);
    m_Data->debugLevel = level;
    return kOK;
}

Result System::GetNumDrivers(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    *count = m_Data->output == kOutputNoSound ? 0 : s_Config.driverCount;
    return kOK;
}

Result System::SetOutput(int output)
{
    Guard guard(m_Data->lock);
    // Close sets the output back to automatic, so a choice made for one run has to be made again
    // before the next Init.
    if (m_Data->initialised)
        return kErrInitialized;
    if (output != kOutputAutodetect && output != kOutputNoSound)
        return kErrOutputInit;
    m_Data->output = output;
    return kOK;
}

Result System::GetOutput(int* output)
{
    if (output == nullptr)
        return kErrInvalidParam;
    *output = m_Data->output;
    return kOK;
}

Result System::GetDriver(int* driver)
{
    if (driver == nullptr)
        return kErrInvalidParam;
    *driver = m_Data->driver;
    return kOK;
}

Result System::SetDriver(int driver)
{
    Guard guard(m_Data->lock);
    // With two drivers, -1, 0 and 1 are accepted, and -1 is stored as 0. With none, -1 and 0 still
    // pass, so a machine without a device can go through the usual setup.
    if (driver < -1 || (s_Config.driverCount == 0 && driver > 0) ||
        (s_Config.driverCount > 0 && driver >= s_Config.driverCount))
        return kErrInvalidParam;
    m_Data->driver = driver < 0 ? 0 : driver;
    return kOK;
}

Result System::GetDriverCaps(int, uint32_t* caps, int* minFrequency, int* maxFrequency, int* speakerMode)
{
    Guard guard(m_Data->lock);
    // The driver index is ignored and the answers describe the configured device. Without sound
    // output the capabilities are 0 and the speaker mode is stereo, but the rate range is still
    // reported.
    const bool noSound = m_Data->output == kOutputNoSound || s_Config.driverCount == 0;
    if (caps != nullptr)
        *caps = noSound ? 0 : s_Config.driverCaps;
    if (minFrequency != nullptr)
        *minFrequency = s_Config.minRate;
    if (maxFrequency != nullptr)
        *maxFrequency = s_Config.maxRate;
    if (speakerMode != nullptr)
        *speakerMode = noSound ? kSpeakerModeStereo : s_Config.driverSpeakerMode;
    return kOK;
}

Result System::SetSpeakerMode(int mode)
{
    Guard guard(m_Data->lock);
    if (m_Data->initialised)
        return kErrInitialized;
    // The configuration can refuse single modes through a mask with bit 1 << mode. The range test
    // comes first so that the shift gets a sensible count.
    if (mode < kSpeakerModeRaw || mode > kSpeakerModePrologic ||
        (s_Config.refusedSpeakerModes & (1u << mode)))
        return kErrInvalidSpeaker;
    m_Data->speakerMode = mode;
    return kOK;
}

Result System::GetSpeakerMode(int* mode)
{
    if (mode == nullptr)
        return kErrInvalidParam;
    *mode = m_Data->speakerMode;
    return kOK;
}

Result System::SetDSPBufferSize(unsigned int length, int count)
{
    Guard guard(m_Data->lock);
    if (m_Data->initialised)
        return kErrInitialized;
    // The same limits of 64 and 16384 frames are applied again where the mix picks its block size.
    if (length < 64 || length > 16384 || count < 2 || count > 16)
        return kErrInvalidParam;
    m_Data->dspBufferLength = length;
    m_Data->dspBufferCount = count;
    return kOK;
}

Result System::GetDSPBufferSize(unsigned int* length, int* count)
{
    if (length != nullptr)
        *length = m_Data->dspBufferLength;
    if (count != nullptr)
        *count = m_Data->dspBufferCount;
    return kOK;
}

Result System::SetSoftwareFormat(int rate, int format, int, int maxInputChannels, int)
{
    Guard guard(m_Data->lock);
    if (m_Data->initialised)
        return kErrInitialized;
    // A sample size of 0 bytes marks a format that is not known. The rate must lie inside the
    // configured device's range.
    if (rate < s_Config.minRate || rate > s_Config.maxRate || BytesPerSample(format) == 0 ||
        maxInputChannels < 1 || maxInputChannels > 8)
        return kErrFormat;
    m_Data->rate = rate;
    m_Data->format = format;
    m_Data->maxInputChannels = maxInputChannels;
    return kOK;
}

Result System::GetSoftwareFormat(int* rate, int* format, int* outputChannels, int* maxInputChannels)
{
    if (rate != nullptr)
        *rate = m_Data->rate;
    if (format != nullptr)
        *format = m_Data->format;
    // The mix is always stereo here.
    if (outputChannels != nullptr)
        *outputChannels = 2;
    if (maxInputChannels != nullptr)
        *maxInputChannels = m_Data->maxInputChannels;
    return kOK;
}

Result System::Init(int maxChannels, uint32_t flags, void* platformRecord)
{
    Guard guard(m_Data->lock);
    if (m_Data->initialised)
        return kErrInitialized;
    if (maxChannels <= 0)
        return kErrInvalidParam;
    // Asking for more channels than the fixed table holds is not an error; the number is lowered.
    m_Data->maxChannels = std::min<int>(maxChannels, kMaxChannels);
    m_Data->initFlags = flags;
    m_Data->platformRecord = platformRecord;
    m_Data->clock = 0;
    // A negative time means the count has not started: the first Update then only notes the time
    // and mixes nothing. In the repeatable mode time counts from here instead.
    m_Data->lastTime = s_MixFromInit ? Now() : -1.0;
    m_Data->pendingFrames = 0.0;
    // The master group is the root of the mix and exists only between Init and Close. New channels
    // and new groups are attached to it.
    ChannelGroup* master = new ChannelGroup;
    master->m_Data = new ChannelGroup::Data;
    master->m_Data->system = this;
    strcpy(master->m_Data->name, "Master");
    m_Data->master = master;
    m_Data->groups.assign(1, master);
    m_Data->initialised = true;
    const bool haveDriver = m_Data->output != kOutputNoSound && s_Config.driverCount > 0;
    // With no device to open yet the system plays silently and opens one once it is there.
    if (haveDriver && s_Config.useSDL && !OpenOutputDevice(this))
        StartWithoutDevice(this);
    // The file outlives a close: a restart goes on writing after what came before.
    if (!s_Config.outputFile.empty() && !m_Data->deviceOpen && m_Data->writer == nullptr)
        m_Data->writer = OpenWavFile(s_Config.outputFile, m_Data->rate);
    // A writer kept from before a restart may have been opened when the mix ran at another rate,
    // so it is told the current one on every Init.
    SetWavSourceRate(m_Data->writer, m_Data->rate);
    return kOK;
}

Result System::Close()
{
    // The seek worker ends each seek under this system's lock.
    FinishTrackerSeeks(this);
    CloseOutputDevice(this);
    EndPulseOpening(this);
    // Taken only now because waiting for the seeks above with the lock held would block the worker
    // that needs it, and neither side could go on.
    Guard guard(m_Data->lock);
    m_Data->deviceLost = false;
    // Closing twice, or before any Init, is allowed and succeeds.
    if (!m_Data->initialised)
        return kOK;
    for (ChannelData& channel : m_Data->channels)
        if (channel.active)
            EndChannel(this, channel);
    for (RecordState& record : m_Data->records)
    {
        CloseRecordDevice(record);
        record = RecordState();
    }
    // Units outlive the close but the groups do not, so the owner is cleared before the groups are
    // deleted and would otherwise point at freed memory.
    for (DSP* dsp : m_Data->dsps)
        dsp->m_Data->owner = nullptr;
    // This frees the master and every other group, so group pointers that callers still hold are
    // invalid afterwards.
    for (ChannelGroup* group : m_Data->groups)
    {
        delete group->m_Data;
        delete group;
    }
    m_Data->groups.clear();
    m_Data->master = nullptr;
    m_Data->reverbReturn = nullptr;
    m_Data->initialised = false;
    m_Data->output = kOutputAutodetect;
    return kOK;
}

Result System::SetStreamBufferSize(unsigned int size, int unit)
{
    if (unit != kTimeUnitRawBytes && unit != kTimeUnitMilliseconds && unit != kTimeUnitFrames)
        return kErrInvalidParam;
    m_Data->streamBufferSize = size;
    return kOK;
}

Result System::SetCallback(SystemCallback callback)
{
    Guard guard(m_Data->lock);
    m_Data->callback = callback;
    return kOK;
}

Result System::Set3DRolloffCallback(RolloffCallback callback)
{
    Guard guard(m_Data->lock);
    m_Data->rolloff = callback;
    return kOK;
}

Result System::Set3DListenerAttributes(int listener, const Vector3* position, const Vector3* velocity,
                                       const Vector3* forward, const Vector3* up)
{
    // There is a single listener, number 0. Null arguments leave the stored value as it is, and
    // the new values are heard after the next Update or MixFrames.
    if (listener != 0)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    if (position != nullptr)
        m_Data->listenerPosition = *position;
    if (velocity != nullptr)
        m_Data->listenerVelocity = *velocity;
    if (forward != nullptr)
        m_Data->listenerForward = *forward;
    if (up != nullptr)
        m_Data->listenerUp = *up;
    return kOK;
}

Result System::Get3DListenerAttributes(int listener, Vector3* position, Vector3* velocity, Vector3* forward,
                                       Vector3* up)
{
    if (listener != 0)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    if (position != nullptr)
        *position = m_Data->listenerPosition;
    if (velocity != nullptr)
        *velocity = m_Data->listenerVelocity;
    if (forward != nullptr)
        *forward = m_Data->listenerForward;
    if (up != nullptr)
        *up = m_Data->listenerUp;
    return kOK;
}

Result System::Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    Guard guard(m_Data->lock);
    m_Data->dopplerScale = dopplerScale;
    m_Data->distanceFactor = distanceFactor;
    m_Data->rolloffScale = rolloffScale;
    return kOK;
}

// Needs the lock held and room for two floats per frame in the output, which is cleared first, so
// an uninitialised system yields silence.
void MixLocked(System* system, unsigned int frames, float* out)
{
    System::Data* data = system->m_Data;
    memset(out, 0, size_t(frames) * 2 * sizeof(float));
    if (!data->initialised || data->master == nullptr)
        return;
    // The mix runs in blocks of the DSP buffer length, so DSP callbacks see one block size.
    const unsigned int block = std::max(64u, std::min(16384u, data->dspBufferLength));
    for (unsigned int done = 0; done < frames;)
    {
        // A request for 2500 frames with a buffer of 1024 is mixed as 1024, 1024 and 452 frames.
        const unsigned int n = std::min<unsigned int>(block, frames - done);
        float* target = out + size_t(done) * 2;
        // Emptied for every block, as the channels add to it and old sends would otherwise be
        // heard again.
        data->reverbSend.assign(size_t(n) * 2, 0.0F);
        MixGroup(system, data->master, target, n);
        if (!data->reverbs.empty() && data->reverbReturn == nullptr)
            MixZoneReverb(system, target, n);
        if (data->history[0].size() != kWaveHistory)
        {
            data->history[0].assign(kWaveHistory, 0.0F);
            data->history[1].assign(kWaveHistory, 0.0F);
            data->historyPosition = 0;
        }
        for (unsigned int i = 0; i < n; ++i)
        {
            data->history[0][data->historyPosition] = target[i * 2];
            data->history[1][data->historyPosition] = target[i * 2 + 1];
            data->historyPosition = (data->historyPosition + 1) % kWaveHistory;
        }
        // Advanced only after the block is mixed, since channels compare their start and end times
        // with the clock at the block's first frame.
        data->clock += n;
        done += n;
    }
}

namespace
{
// The null device: mixes what the time since the last mix asks for.
void MixElapsedLocked(System* system, double now)
{
    System::Data* data = system->m_Data;
    if (data->lastTime < 0.0)
        data->lastTime = now;
    // Time running backwards counts as none. The fraction of a frame is carried over: 16.7 ms at
    // 48000 Hz is 801.6 frames, so 801 are mixed now and 0.6 waits, which keeps the mix from
    // drifting behind the clock.
    data->pendingFrames += std::max(0.0, now - data->lastTime) * double(data->rate);
    data->lastTime = now;
    const uint64_t frames = uint64_t(data->pendingFrames);
    data->pendingFrames -= double(frames);
    const unsigned int block = std::max(64u, std::min(16384u, data->dspBufferLength));
    data->mixBuffer.resize(size_t(block) * 2);
    for (uint64_t done = 0; done < frames;)
    {
        const unsigned int n = unsigned(std::min<uint64_t>(block, frames - done));
        MixLocked(system, n, data->mixBuffer.data());
        WriteWavFrames(data->writer, data->mixBuffer.data(), n);
        done += n;
    }
}
} // namespace

// Meant to be called regularly. Without an open device this call is what makes the mix advance, by
// as much time as has passed since the last one.
Result System::Update()
{
    // A frame-exact clock mixes the same every run: what a seek renders is there at the next update.
    if (s_MixFromInit)
        FinishTrackerSeeks(this);
    // Called before the lock is taken, unlike the watch over the recording devices further down.
    WatchOutputDevice(this);
    Guard guard(m_Data->lock);
    if (!m_Data->initialised)
        return kErrUninitialized;
    // Comes before the mix so that positions set since the last call are already heard in this
    // one.
    Update3D(this);
    const double now = Now();
    UpdateSyntheticRecording(this, now);
    WatchRecordDevices(this);
    // With a device open the elapsed time is not mixed here, or the same stretch of sound would be
    // produced twice.
    if (m_Data->deviceOpen)
    {
        KeepTimeTillTheDeviceStarts(this, now);
        return kOK;
    }
    if (m_Data->suspended)
    {
        // Moving the time along while suspended means the pause is skipped, not caught up in one
        // long mix afterwards. A count that has not started is left alone.
        if (m_Data->lastTime >= 0.0)
            m_Data->lastTime = now;
        return kOK;
    }
    MixElapsedLocked(this, now);
    return kOK;
}

Result System::SetSuspended(bool suspended)
{
    Guard guard(m_Data->lock);
    if (suspended == m_Data->suspended)
        return kOK;
    const double now = Now();
    // Suspending first mixes what is due up to this moment, and resuming restarts the count from
    // now, so sound lost or added at either edge is kept to under one Update.
    if (m_Data->initialised && !m_Data->deviceOpen && m_Data->lastTime >= 0.0)
    {
        if (suspended)
            MixElapsedLocked(this, now);
        else
            m_Data->lastTime = now;
    }
    // The synthetic recordings take what is due up to here, then stand with the clock.
    if (m_Data->initialised && suspended)
        UpdateSyntheticRecording(this, now);
    // On resuming, recordings in progress skip the suspended stretch in the same way as the mix.
    for (RecordState& state : m_Data->records)
        if (!suspended && state.lastTime >= 0.0)
            state.lastTime = now;
    m_Data->suspended = suspended;
    return kOK;
}

// Lets the caller pull the mix directly. The clock advances by the frames asked for, but the time
// noted for Update does not change, so the two ways of driving the mix count separately.
Result System::MixFrames(unsigned int frames, float* out)
{
    Guard guard(m_Data->lock);
    if (!m_Data->initialised)
        return kErrUninitialized;
    Update3D(this);
    MixLocked(this, frames, out);
    return kOK;
}

Result System::GetMasterChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    if (!m_Data->initialised)
        return kErrUninitialized;
    *group = m_Data->master;
    return kOK;
}

Result System::SetReverbReturnGroup(ChannelGroup* group)
{
    Guard guard(m_Data->lock);
    // Null is valid and sends the zone reverb straight to the output again. Close resets the
    // choice as well.
    if (group != nullptr && !ValidGroup(this, group))
        return kErrInvalidParam;
    m_Data->reverbReturn = group;
    return kOK;
}

Result System::CreateChannelGroup(const char* name, ChannelGroup** group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    if (!m_Data->initialised)
        return kErrUninitialized;
    ChannelGroup* created = new ChannelGroup;
    created->m_Data = new ChannelGroup::Data;
    created->m_Data->system = this;
    strncpy(created->m_Data->name, name != nullptr ? name : "", sizeof(created->m_Data->name) - 1);
    // New groups hang under the master until moved.
    created->m_Data->parent = m_Data->master;
    m_Data->master->m_Data->children.push_back(created);
    // The list is what owns the group and what ValidGroup searches; being a child of the master is
    // what gets it mixed. A group needs both.
    m_Data->groups.push_back(created);
    *group = created;
    return kOK;
}

Result System::CreateSound(const char* nameOrData, uint32_t mode, CreateSoundInfo* info, Sound** sound)
{
    if (sound == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    if (!m_Data->initialised)
        return kErrUninitialized;
    Sound* created = new Sound;
    created->m_Data = new Sound::Data;
    const Result result = OpenSound(this, nameOrData, mode, info, created);
    // A failed open can leave a partly filled sound, so it is closed before being deleted. The
    // caller's pointer is set to null and the sound does not enter the list.
    if (result != kOK)
    {
        CloseSound(created);
        delete created->m_Data;
        delete created;
        *sound = nullptr;
        return result;
    }
    // PlaySound and RecordStart accept only sounds found in this list, and Release frees what is
    // still in it.
    m_Data->sounds.push_back(created);
    *sound = created;
    return kOK;
}

// The index must be -1, which lets the system choose the channel. Starting paused gives the caller
// time to set volume or position before the first frame is mixed.
Result System::PlaySound(int index, Sound* sound, bool paused, Channel* channel)
{
    if (channel == nullptr || sound == nullptr || index != -1)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    if (std::find(m_Data->sounds.begin(), m_Data->sounds.end(), sound) == m_Data->sounds.end())
        return kErrInvalidHandle;
    return StartChannel(this, sound, nullptr, paused, channel);
}

Result System::PlayDSP(int index, DSP* dsp, bool paused, Channel* channel)
{
    if (channel == nullptr || dsp == nullptr || index != -1)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    if (std::find(m_Data->dsps.begin(), m_Data->dsps.end(), dsp) == m_Data->dsps.end())
        return kErrInvalidHandle;
    return StartChannel(this, nullptr, dsp, paused, channel);
}

Result System::CreateDSPByType(int type, DSP** dsp)
{
    // Type 0 is refused because it marks a unit with its own callback, which CreateDSP makes.
    if (dsp == nullptr || type <= 0 || type >= kDSPTypeCount)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    if (!m_Data->initialised)
        return kErrUninitialized;
    DSP* created = new DSP;
    created->m_Data = new DSP::Data;
    created->m_Data->system = this;
    created->m_Data->type = type;
    m_Data->dsps.push_back(created);
    *dsp = created;
    return kOK;
}

Result System::CreateDSP(const DSPDescription& description, DSP** dsp)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    if (!m_Data->initialised)
        return kErrUninitialized;
    DSP* created = new DSP;
    created->m_Data = new DSP::Data;
    created->m_Data->system = this;
    created->m_Data->description = description;
    created->m_Data->userData = description.userData;
    m_Data->dsps.push_back(created);
    *dsp = created;
    return kOK;
}

// Does not require Init, and a zone survives Close, so zones may be placed before the system is
// started.
Result System::CreateReverb(Reverb3D** reverb)
{
    if (reverb == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    Reverb3D* created = new Reverb3D;
    created->m_Data = new Reverb3D::Data;
    created->m_Data->system = this;
    m_Data->reverbs.push_back(created);
    *reverb = created;
    return kOK;
}

Result System::GetDSPClock(uint64_t* clock)
{
    if (clock == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    *clock = m_Data->clock;
    return kOK;
}

Result System::GetChannelsPlaying(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    int n = 0;
    // Counts paused and delayed channels too, since they hold their slot.
    for (const ChannelData& channel : m_Data->channels)
        n += channel.active ? 1 : 0;
    *count = n;
    return kOK;
}

Result System::GetRecordNumDrivers(int* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    *count = int(s_Config.recordDrivers.size());
    return kOK;
}

Result System::GetRecordDriverInfo(int driver, char* name, int nameLength)
{
    Guard guard(m_Data->lock);
    if (driver < 0 || driver >= int(s_Config.recordDrivers.size()) || name == nullptr || nameLength <= 0)
        return kErrInvalidParam;
    // A longer name is cut: a buffer of 8 receives at most 7 characters and the terminating zero
    // written below.
    strncpy(name, s_Config.recordDrivers[size_t(driver)].name.c_str(), size_t(nameLength) - 1);
    name[nameLength - 1] = '\0';
    return kOK;
}

Result System::GetRecordDriverCaps(int driver, uint32_t* caps, int* minFrequency, int* maxFrequency)
{
    Guard guard(m_Data->lock);
    if (driver < 0 || driver >= int(s_Config.recordDrivers.size()))
        return kErrInvalidParam;
    const RecordDriverConfig& config = s_Config.recordDrivers[size_t(driver)];
    if (caps != nullptr)
        *caps = config.caps;
    if (minFrequency != nullptr)
        *minFrequency = config.minRate;
    if (maxFrequency != nullptr)
        *maxFrequency = config.maxRate;
    return kOK;
}

Result System::RecordStart(int driver, Sound* sound, bool loop)
{
    Guard guard(m_Data->lock);
    if (!m_Data->initialised)
        return kErrUninitialized;
    if (driver < 0 || driver >= int(s_Config.recordDrivers.size()))
        return kErrInvalidParam;
    if (sound == nullptr ||
        std::find(m_Data->sounds.begin(), m_Data->sounds.end(), sound) == m_Data->sounds.end())
        return kErrInvalidHandle;
    // Recording writes into decoded samples in memory, so a stream or an empty sound cannot be a
    // target.
    if (sound->m_Data->stream || sound->m_Data->pcm == nullptr || sound->m_Data->frames == 0)
        return kErrFormat;
    if (m_Data->records.size() < s_Config.recordDrivers.size())
        m_Data->records.resize(s_Config.recordDrivers.size());
    RecordState& state = m_Data->records[size_t(driver)];
    // A recording still running on this driver is closed before its state is overwritten, since
    // the state is what refers to the device.
    CloseRecordDevice(state);
    state = RecordState();
    state.sound = sound;
    state.loop = loop;
    state.active = true;
    state.lastTime = Now();
    const RecordDriverConfig& config = s_Config.recordDrivers[size_t(driver)];
    // A driver backed by neither kind of real device is fed by the synthetic recording in Update.
    state.device = config.sdl || config.pulse;
    if (state.device && !OpenRecordDevice(this, driver))
    {
        // Resetting the state after a failed open keeps IsRecording from reporting a recording
        // that did not start.
        state = RecordState();
        return kErrRecordNotSupported;
    }
    return kOK;
}

Result System::RecordStop(int driver)
{
    Guard guard(m_Data->lock);
    if (driver < 0 || driver >= int(s_Config.recordDrivers.size()))
        return kErrInvalidParam;
    if (size_t(driver) < m_Data->records.size())
    {
        CloseRecordDevice(m_Data->records[size_t(driver)]);
        // Clearing the sound as well means the state no longer refers to it once recording has
        // stopped. Stopping an idle driver succeeds.
        m_Data->records[size_t(driver)].active = false;
        m_Data->records[size_t(driver)].sound = nullptr;
    }
    return kOK;
}

Result System::IsRecording(int driver, bool* recording)
{
    if (recording == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    *recording = false;
    if (driver < 0 || driver >= int(s_Config.recordDrivers.size()))
        return kErrInvalidParam;
    *recording = size_t(driver) < m_Data->records.size() && m_Data->records[size_t(driver)].active;
    return kOK;
}

Result System::GetRecordPosition(int driver, unsigned int* position)
{
    if (position == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    *position = 0;
    if (driver < 0 || driver >= int(s_Config.recordDrivers.size()))
        return kErrInvalidParam;
    if (size_t(driver) < m_Data->records.size())
        *position = m_Data->records[size_t(driver)].position;
    return kOK;
}

Result System::GetWaveData(float* data, int count, int outputChannel)
{
    if (data == nullptr || count <= 0 || count > kWaveHistory || outputChannel < 0 || outputChannel > 1)
        return kErrInvalidParam;
    Guard guard(m_Data->lock);
    const std::vector<float>& history = m_Data->history[outputChannel];
    // The write position is also the oldest sample once the ring is full, so this copies the
    // newest samples in time order, the last one being the frame mixed most recently. Before the
    // first mix there is no ring and zeros are returned.
    for (int i = 0; i < count; ++i)
        data[i] = history.size() == kWaveHistory
                      ? history[(m_Data->historyPosition + size_t(kWaveHistory - count + i)) % kWaveHistory]
                      : 0.0F;
    return kOK;
}

Result System::GetSpectrum(float* data, int count, int outputChannel, int window)
{
    // Twice as many samples as bins are needed, hence the limit of half the history. The bit test
    // accepts powers of two only.
    if (data == nullptr || count < 64 || count > kWaveHistory / 2 || (count & (count - 1)) != 0)
        return kErrInvalidParam;
    std::vector<float> wave(size_t(count) * 2);
    // GetWaveData takes the lock just for the copy, so the transform afterwards does not hold up
    // the mix.
    const Result result = GetWaveData(wave.data(), count * 2, outputChannel);
    if (result != kOK)
        return result;
    return ComputeSpectrum(wave.data(), count, window, data);
}

// Gives the weight of sample i among n, with the window's ends on the first and last sample. A
// Hanning window over 5 samples gives 0, 0.5, 1, 0.5, 0. An unlisted window weights everything by
// 1.
float WindowWeight(int window, int i, int n)
{
    if (n <= 1)
        return 1.0F;
    const double x = double(i) / double(n - 1);
    const double pi2 = 2.0 * 3.14159265358979;
    switch (window)
    {
    case kWindowTriangle:
        return float(1.0 - std::fabs(2.0 * x - 1.0));
    case kWindowHamming:
        return float(0.54 - 0.46 * std::cos(pi2 * x));
    case kWindowHanning:
        return float(0.5 - 0.5 * std::cos(pi2 * x));
    case kWindowBlackman:
        return float(0.42 - 0.5 * std::cos(pi2 * x) + 0.08 * std::cos(2.0 * pi2 * x));
    case kWindowBlackmanHarris:
        return float(0.35875 - 0.48829 * std::cos(pi2 * x) + 0.14128 * std::cos(2.0 * pi2 * x) -
                     0.01168 * std::cos(3.0 * pi2 * x));
    default:
        return 1.0F;
    }
}

Result ComputeSpectrum(const float* wave, int count, int window, float* magnitudes)
{
    if (wave == nullptr || magnitudes == nullptr || count < 64 || count > 8192 || (count & (count - 1)) != 0)
        return kErrInvalidParam;
    // 2 x count samples give count + 1 bins; the top one is dropped.
    const int n = count * 2;
    std::vector<float> weighted(static_cast<size_t>(n));
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const float w = WindowWeight(window, i, n);
        weighted[size_t(i)] = wave[i] * w;
        sum += w;
    }
    // The configuration is made and freed on every call, so the function keeps no state and
    // depends only on its arguments.
    kiss_fftr_cfg config = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    if (config == nullptr)
        return kErrMemory;
    std::vector<kiss_fft_cpx> bins(size_t(n / 2 + 1));
    kiss_fftr(config, weighted.data(), bins.data());
    kiss_fftr_free(config);
    // Scaled by the window's sum, so a full-scale sine on a bin reads as its amplitude.
    const float scale = sum > 0.0 ? float(2.0 / sum) : 0.0F;
    // Bin i lies at i times the rate divided by twice the count: with 512 bins at 48000 Hz the
    // bins are 46.875 Hz apart.
    for (int i = 0; i < count; ++i)
        magnitudes[i] =
            std::sqrt(bins[size_t(i)].r * bins[size_t(i)].r + bins[size_t(i)].i * bins[size_t(i)].i) * scale;
    return kOK;
}

} // namespace audiokit
