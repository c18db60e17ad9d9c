// The handles' operations: channels, sounds, channel groups, DSP units and reverb zones.
#include "Host/audiokit/AudioKit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Host/audiokit/AudioKitInternal.h"

namespace audiokit
{
// ---- Channel ----

#define VELTO_CHANNEL_BEGIN                                                                                  \
    if (m_System == nullptr || LiveSystem() != m_System)                                                     \
        return kErrInvalidHandle;                                                                            \
    Guard guard(m_System->m_Data->lock);                                                                     \
    ChannelData* channel = Resolve(m_System, m_Id);                                                          \
    if (channel == nullptr)                                                                                  \
        return kErrInvalidHandle;

Result Channel::Stop()
{
    // The macro compares m_System with the live system before reading through it, so a handle that
    // outlived its system gets an error instead of a read of freed memory. It then declares the
    // guard, which holds the mixer lock until the method returns, and the resolved channel
    // pointer, which is valid while that lock is held.
    VELTO_CHANNEL_BEGIN
    EndChannel(m_System, *channel);
    return kOK;
}

Result Channel::SetPaused(bool paused)
{
    VELTO_CHANNEL_BEGIN
    channel->paused = paused;
    return kOK;
}

Result Channel::GetPaused(bool* paused)
{
    VELTO_CHANNEL_BEGIN
    if (paused == nullptr)
        return kErrInvalidParam;
    *paused = channel->paused;
    return kOK;
}

Result Channel::IsPlaying(bool* playing)
{
    // The answer is set to false before the handle is resolved, so a caller who ignores the result
    // still reads false for an ended channel, although the call returns kErrInvalidHandle. Any
    // channel that resolves counts as playing, a paused one included.
    if (playing == nullptr)
        return kErrInvalidParam;
    *playing = false;
    VELTO_CHANNEL_BEGIN
    *playing = true;
    return kOK;
}

Result Channel::SetVolume(float volume)
{
    VELTO_CHANNEL_BEGIN
    if (!std::isfinite(volume))
        return kErrInvalidFloat;
    // Out-of-range volumes are clamped, not refused: 1.5 is stored as 1 and -0.2 as 0. The finite
    // check above has to come first, because NaN fails the comparison inside std::min and would
    // come out as full volume.
    channel->volume = std::max(0.0F, std::min(1.0F, volume));
    return kOK;
}

Result Channel::GetVolume(float* volume)
{
    VELTO_CHANNEL_BEGIN
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = channel->volume;
    return kOK;
}

Result Channel::SetFrequency(float frequency)
{
    VELTO_CHANNEL_BEGIN
    if (!std::isfinite(frequency))
        return kErrInvalidFloat;
    // The mixer plays forwards only: negative pitch plays as silence.
    channel->frequency = frequency;
    return kOK;
}

Result Channel::GetFrequency(float* frequency)
{
    VELTO_CHANNEL_BEGIN
    if (frequency == nullptr)
        return kErrInvalidParam;
    *frequency = channel->frequency;
    return kOK;
}

Result Channel::SetPan(float pan)
{
    VELTO_CHANNEL_BEGIN
    if (!std::isfinite(pan))
        return kErrInvalidFloat;
    // Clamped to -1..1 like the volume. An unchecked NaN would end up as 1, a full pan to one
    // side.
    channel->pan = std::max(-1.0F, std::min(1.0F, pan));
    return kOK;
}

Result Channel::SetMute(bool mute)
{
    VELTO_CHANNEL_BEGIN
    channel->mute = mute;
    return kOK;
}

Result Channel::GetMute(bool* mute)
{
    VELTO_CHANNEL_BEGIN
    if (mute == nullptr)
        return kErrInvalidParam;
    *mute = channel->mute;
    return kOK;
}

Result Channel::SetPriority(int priority)
{
    // Unlike volume and pan, a priority outside 0..255 is refused and the old one stays.
    VELTO_CHANNEL_BEGIN
    if (priority < 0 || priority > 255)
        return kErrInvalidParam;
    channel->priority = priority;
    return kOK;
}

Result Channel::GetPriority(int* priority)
{
    VELTO_CHANNEL_BEGIN
    if (priority == nullptr)
        return kErrInvalidParam;
    *priority = channel->priority;
    return kOK;
}

Result Channel::SetMode(uint32_t mode)
{
    // The mode holds two exclusive pairs, loop off/normal and 2D/3D, and setting one bit clears
    // its partner. With 0x9 (loop off, 2D), a call with 0x10 (3D) gives 0x11. Other bits in the
    // argument are ignored, and a pair that is not mentioned keeps its state.
    VELTO_CHANNEL_BEGIN
    if (mode & kModeLoopOff)
        channel->mode = (channel->mode & ~uint32_t(kModeLoopNormal)) | kModeLoopOff;
    // When a caller passes both bits of a pair, the later test wins: loop normal over loop off
    // here, and 3D over 2D below.
    if (mode & kModeLoopNormal)
        channel->mode = (channel->mode & ~uint32_t(kModeLoopOff)) | kModeLoopNormal;
    if (mode & kMode2D)
        channel->mode = (channel->mode & ~uint32_t(kMode3D)) | kMode2D;
    if (mode & kMode3D)
        channel->mode = (channel->mode & ~uint32_t(kMode2D)) | kMode3D;
    return kOK;
}

Result Channel::GetMode(uint32_t* mode)
{
    VELTO_CHANNEL_BEGIN
    if (mode == nullptr)
        return kErrInvalidParam;
    *mode = channel->mode;
    return kOK;
}

Result Channel::Set3DAttributes(const Vector3* position, const Vector3* velocity)
{
    // Either pointer may be null, which leaves that attribute as it was, so position and velocity
    // can be updated separately.
    VELTO_CHANNEL_BEGIN
    if (position != nullptr)
        channel->position3D = *position;
    if (velocity != nullptr)
        channel->velocity3D = *velocity;
    return kOK;
}

Result Channel::Get3DAttributes(Vector3* position, Vector3* velocity)
{
    VELTO_CHANNEL_BEGIN
    if (position != nullptr)
        *position = channel->position3D;
    if (velocity != nullptr)
        *velocity = channel->velocity3D;
    return kOK;
}

Result Channel::Get3DPanLevel(float* level)
{
    VELTO_CHANNEL_BEGIN
    if (level == nullptr)
        return kErrInvalidParam;
    *level = channel->panLevel;
    return kOK;
}

Result Channel::Set3DMinMaxDistance(float minDistance, float maxDistance)
{
    // The tests are written as negated comparisons so that NaN, which fails any comparison, is
    // refused as well. Equal distances are accepted, and a refused call changes neither value.
    VELTO_CHANNEL_BEGIN
    if (!(minDistance >= 0.0F) || !(maxDistance >= minDistance))
        return kErrInvalidParam;
    channel->minDistance = minDistance;
    channel->maxDistance = maxDistance;
    return kOK;
}

Result Channel::Set3DPanLevel(float level)
{
    // Written as a negated range test so that NaN is refused too; the same form guards the spread
    // and the doppler level below.
    VELTO_CHANNEL_BEGIN
    if (!(level >= 0.0F && level <= 1.0F))
        return kErrInvalidParam;
    channel->panLevel = level;
    return kOK;
}

Result Channel::Set3DSpread(float degrees)
{
    VELTO_CHANNEL_BEGIN
    if (!(degrees >= 0.0F && degrees <= 360.0F))
        return kErrInvalidParam;
    channel->spread = degrees;
    return kOK;
}

Result Channel::Set3DDopplerLevel(float level)
{
    VELTO_CHANNEL_BEGIN
    if (!(level >= 0.0F && level <= 5.0F))
        return kErrInvalidParam;
    channel->dopplerLevel = level;
    return kOK;
}

Result Channel::SetReverbProperties(const int (&properties)[4])
{
    // The parameter is a reference to an array of exactly four ints, so the compiler rejects any
    // other size. The byte count comes from the channel's own field, which must therefore not grow
    // beyond four ints.
    VELTO_CHANNEL_BEGIN
    memcpy(channel->reverb, properties, sizeof(channel->reverb));
    return kOK;
}

// Converts the position to frames, checks it against the sound's length, moves a stream's decoder,
// and stores the position last. A sample held in memory needs the stored position alone, while a
// stream must also be restarted or handed to the seek worker.
Result Channel::SetPosition(unsigned int position, int unit)
{
    Sound* seeking = nullptr;
    TrackerSeek seek;
    {
        VELTO_CHANNEL_BEGIN
        double frames;
        // A channel without a sound has no rate, so a position in milliseconds becomes frame 0
        // there and no length check applies.
        const float rate = channel->sound != nullptr ? channel->sound->m_Data->frequency : 0.0F;
        // Milliseconds can give a fraction of a frame: 11 ms at 44100 Hz is 485.1 frames. The
        // channel keeps the fraction, while the stream calls below get the whole frame 485. Raw
        // bytes are not accepted as a unit.
        if (unit == kTimeUnitFrames)
            frames = position;
        else if (unit == kTimeUnitMilliseconds)
            frames = double(position) * double(rate) / 1000.0;
        else
            return kErrInvalidParam;
        if (channel->sound != nullptr)
        {
            const unsigned int length = channel->sound->m_Data->frames;
            // The end itself is out of range: a sound of 1000 frames takes 0 to 999. A length of 0
            // skips this check, which leaves an overshoot in a file stream to be noticed after the
            // restart below.
            if (length != 0 && frames >= double(length))
                return kErrInvalidPosition;
            if (channel->sound->m_Data->stream)
            {
                // When this returns true the seek is left to the worker and is queued once the new
                // position is stored. Otherwise the stream is restarted right here, under the
                // mixer lock.
                if (BeginTrackerSeek(channel->sound, int64_t(frames), &seek))
                    seeking = channel->sound;
                else
                {
                    RestartStream(channel->sound, int64_t(frames));
                    // Past the end of a file whose length is not known: refused as past a known
                    // end, the stream going on from where it was.
                    if (channel->sound->m_Data->endReached && channel->sound->m_Data->file != nullptr)
                    {
                        // This works because channel->position still holds the old place; it must
                        // not be overwritten before the restart is known to have succeeded.
                        RestartStream(channel->sound, int64_t(channel->position));
                        return kErrInvalidPosition;
                    }
                }
            }
        }
        channel->position = frames;
        // A tracker stream renders to the frame (up to a minute of song) on the seek worker, so
        // neither the caller nor the device's mix waits for it.
        if (seeking != nullptr)
            QueueTrackerSeek(m_System, seeking, seek);
    }
    return kOK;
}

Result Channel::GetPosition(unsigned int* position, int unit)
{
    VELTO_CHANNEL_BEGIN
    if (position == nullptr)
        return kErrInvalidParam;
    // A rate of 0 stands for a channel without a sound. Its position in milliseconds then reads as
    // 0, which avoids a division by zero.
    const float rate = channel->sound != nullptr ? channel->sound->m_Data->frequency : 0.0F;
    // Fractions are cut off, not rounded: 485.1 reads as frame 485. Frame 22050 at 44100 Hz reads
    // as 500 ms.
    if (unit == kTimeUnitFrames)
        *position = unsigned(channel->position);
    else if (unit == kTimeUnitMilliseconds)
        *position = rate > 0.0F ? unsigned(channel->position * 1000.0 / double(rate)) : 0u;
    else
        return kErrInvalidParam;
    return kOK;
}

Result Channel::SetDelay(int kind, uint64_t ticks)
{
    VELTO_CHANNEL_BEGIN
    if (kind == kDelayStart)
        channel->startDelay = ticks;
    else if (kind == kDelayEnd)
    {
        channel->endDelay = ticks;
        // An end delay of 0 means no end is set, so passing 0 cancels an earlier one. The start
        // delay has no such flag.
        channel->hasEndDelay = ticks != 0;
    }
    else
        return kErrInvalidParam;
    return kOK;
}

Result Channel::GetDelay(int kind, uint64_t* ticks)
{
    // An end delay that was never set and one that was cancelled with 0 cannot be told apart from
    // the value returned here.
    VELTO_CHANNEL_BEGIN
    if (ticks == nullptr || (kind != kDelayStart && kind != kDelayEnd))
        return kErrInvalidParam;
    *ticks = kind == kDelayStart ? channel->startDelay : channel->endDelay;
    return kOK;
}

Result Channel::SetChannelGroup(ChannelGroup* group)
{
    VELTO_CHANNEL_BEGIN
    if (group == nullptr || !ValidGroup(m_System, group))
        return kErrInvalidParam;
    // The link is kept on the channel's side alone, so no list in the old or the new group needs
    // an update. That is why ChannelGroup::Release has to scan the channels for its own.
    channel->group = group;
    return kOK;
}

Result Channel::SetUserData(void* data)
{
    VELTO_CHANNEL_BEGIN
    channel->userData = data;
    return kOK;
}

Result Channel::GetUserData(void** data)
{
    VELTO_CHANNEL_BEGIN
    if (data == nullptr)
        return kErrInvalidParam;
    *data = channel->userData;
    return kOK;
}

Result Channel::GetCurrentSound(Sound** sound)
{
    // The sound may be null although the call succeeds, as for a channel that has no sound;
    // callers must test the pointer as well as the result.
    VELTO_CHANNEL_BEGIN
    if (sound == nullptr)
        return kErrInvalidParam;
    *sound = channel->sound;
    return kOK;
}

Result Channel::GetWaveData(float* data, int count, int outputChannel)
{
    // The history is a ring per output channel, and a request may not be longer than the ring.
    // Output channels are 0 and 1, as the mix is stereo.
    VELTO_CHANNEL_BEGIN
    if (data == nullptr || count <= 0 || count > kWaveHistory || outputChannel < 0 || outputChannel > 1)
        return kErrInvalidParam;
    const std::vector<float>& history = channel->history[outputChannel];
    // Copies the newest samples in time order, ending just before historyPosition. With a ring of
    // 8192, position 10 and count 4, the indices are 8198 to 8201, which wrap to 6 to 9. Adding
    // the ring size before subtracting count keeps the index from going below zero.
    for (int i = 0; i < count; ++i)
        data[i] = history[(channel->historyPosition + size_t(kWaveHistory - count + i)) % kWaveHistory];
    return kOK;
}

Result Channel::GetSpectrum(float* data, int count, int outputChannel, int window)
{
    // The arguments are checked before the handle, so a bad count is reported even on an ended
    // channel. The last test keeps powers of two: 64 & 63 is 0, but 96 & 95 is 64 and is refused.
    // The upper limit is half the history because twice as many samples are read.
    if (data == nullptr || count < 64 || count > kWaveHistory / 2 || (count & (count - 1)) != 0)
        return kErrInvalidParam;
    std::vector<float> wave(size_t(count) * 2);
    // GetWaveData takes the mixer lock and drops it again on return. The transform then works on
    // the local copy without the lock, so the mixing does not wait for it.
    const Result result = GetWaveData(wave.data(), count * 2, outputChannel);
    if (result != kOK)
        return result;
    return ComputeSpectrum(wave.data(), count, window, data);
}

Result Channel::Get3DDopplerFactor(float* factor)
{
    // The factor stored for 3D is ignored while the channel is in 2D mode, so switching a channel
    // to 2D makes this answer 1 at once.
    VELTO_CHANNEL_BEGIN
    if (factor == nullptr)
        return kErrInvalidParam;
    *factor = (channel->mode & kMode3D) ? channel->doppler3D : 1.0F;
    return kOK;
}

#undef VELTO_CHANNEL_BEGIN

// ---- Sound ----

Result Sound::Release()
{
    // Kept in a local because m_Data is deleted further down. The guard refers to the system's
    // lock, not to anything in this object, so it can still unlock after the delete.
    System* system = m_Data->system;
    Guard guard(system->m_Data->lock);
    // Channels playing the sound end first, under the lock, so that none is left pointing at data
    // that is about to be closed and freed.
    for (ChannelData& channel : system->m_Data->channels)
        if (channel.active && channel.sound == this)
            EndChannel(system, channel);
    std::vector<Sound*>& sounds = system->m_Data->sounds;
    sounds.erase(std::remove(sounds.begin(), sounds.end(), this), sounds.end());
    CloseSound(this);
    delete m_Data;
    // The object frees itself, so it must have been created with new, and the caller's pointer is
    // dead after this call.
    delete this;
    return kOK;
}

Result Sound::Lock(unsigned int offset, unsigned int length, void** first, void** second,
                   unsigned int* firstLength, unsigned int* secondLength)
{
    if (first == nullptr || second == nullptr || firstLength == nullptr || secondLength == nullptr)
        return kErrInvalidParam;
    Guard guard(m_Data->system->m_Data->lock);
    // A stream has no whole decoded sample in memory to hand out, so it is refused along with a
    // sound that has no PCM data.
    if (m_Data->stream || m_Data->pcm == nullptr)
        return kErrBadCommand;
    const size_t total = m_Data->pcmBytes;
    if (offset >= total || length == 0)
        return kErrInvalidParam;
    // A range past the end wraps to the start of the sample; never beyond its length.
    const size_t asked = std::min<size_t>(length, total);
    // The range is split at the end of the sample. With 100 bytes in total, offset 80 and length
    // 50, the first part is 20 bytes from offset 80 and the second is 30 bytes from the start.
    // Without a wrap the second pointer is null and its length 0.
    const size_t head = std::min<size_t>(asked, total - offset);
    *first = m_Data->pcm + offset;
    *firstLength = unsigned(head);
    *second = asked > head ? m_Data->pcm : nullptr;
    *secondLength = unsigned(asked - head);
    return kOK;
}

// Lock hands out pointers into the sample itself, not into a copy, so there is nothing to write
// back and the arguments are ignored.
Result Sound::Unlock(void*, void*, unsigned int, unsigned int)
{
    return kOK;
}

Result Sound::GetLength(unsigned int* length, int unit)
{
    if (length == nullptr)
        return kErrInvalidParam;
    // The unit is checked before the length is looked at, so a wrong unit is an error even for a
    // sound whose length is unknown.
    if (unit != kTimeUnitFrames && unit != kTimeUnitMilliseconds && unit != kTimeUnitRawBytes)
        return kErrInvalidParam;
    // For a known length of 88200 frames at 44100 Hz, in 16-bit stereo, the answers are 88200
    // frames, 2000 ms, and 88200 x 2 x 2 = 352800 bytes of decoded samples. The byte figure
    // follows the decoded format, not the size of the file.
    if (!m_Data->lengthKnown)
        *length = kLengthUnknown;
    else if (unit == kTimeUnitFrames)
        *length = m_Data->frames;
    else if (unit == kTimeUnitMilliseconds)
        *length =
            m_Data->frequency > 0.0F ? unsigned(double(m_Data->frames) * 1000.0 / m_Data->frequency) : 0u;
    else if (unit == kTimeUnitRawBytes)
        *length = unsigned(uint64_t(m_Data->frames) * uint64_t(m_Data->channels) *
                           uint64_t(BytesPerSample(m_Data->format)));
    else
        return kErrInvalidParam;
    return kOK;
}

Result Sound::GetStatedLength(unsigned int* frames)
{
    if (frames == nullptr)
        return kErrInvalidParam;
    *frames = m_Data->statedFrames;
    return kOK;
}

Result Sound::GetCutAtBudget(bool* cut)
{
    if (cut == nullptr)
        return kErrInvalidParam;
    *cut = m_Data->cutAtBudget;
    return kOK;
}

Result Sound::GetFormat(SoundFormatInfo* info)
{
    if (info == nullptr)
        return kErrInvalidParam;
    info->type = m_Data->type;
    info->format = m_Data->format;
    info->channels = m_Data->channels;
    info->bits = BytesPerSample(m_Data->format) * 8;
    return kOK;
}

Result Sound::GetDefaults(float* frequency, int* priority)
{
    // Either pointer may be null when the caller wants just one value. The frequency is the
    // sound's own rate; the priority is the same 128 for all sounds, the middle of the range
    // Channel::SetPriority accepts.
    if (frequency != nullptr)
        *frequency = m_Data->frequency;
    if (priority != nullptr)
        *priority = 128;
    return kOK;
}

Result Sound::GetMode(uint32_t* mode)
{
    if (mode == nullptr)
        return kErrInvalidParam;
    *mode = m_Data->mode;
    return kOK;
}

Result Sound::SetMode(uint32_t mode)
{
    // Follows the same pair rules as Channel::SetMode. A channel has a mode field of its own,
    // which this call does not touch, so a sound already playing keeps the mode its channel has.
    Guard guard(m_Data->system->m_Data->lock);
    if (mode & kModeLoopOff)
        m_Data->mode = (m_Data->mode & ~uint32_t(kModeLoopNormal)) | kModeLoopOff;
    if (mode & kModeLoopNormal)
        m_Data->mode = (m_Data->mode & ~uint32_t(kModeLoopOff)) | kModeLoopNormal;
    if (mode & kMode2D)
        m_Data->mode = (m_Data->mode & ~uint32_t(kMode3D)) | kMode2D;
    if (mode & kMode3D)
        m_Data->mode = (m_Data->mode & ~uint32_t(kMode2D)) | kMode3D;
    return kOK;
}

Result Sound::SetUserData(void* data)
{
    m_Data->userData = data;
    return kOK;
}

Result Sound::GetUserData(void** data)
{
    if (data == nullptr)
        return kErrInvalidParam;
    *data = m_Data->userData;
    return kOK;
}

// ---- ChannelGroup ----

Result ChannelGroup::Release()
{
    System* system = m_Data->system;
    Guard guard(system->m_Data->lock);
    // The master cannot be released: it is the group that takes over the channels and children of
    // the others.
    if (this == system->m_Data->master)
        return kErrInvalidParam;
    // Its channels and child groups go to the master; its units leave the graph.
    ChannelGroup* master = system->m_Data->master;
    for (ChannelData& channel : system->m_Data->channels)
        if (channel.group == this)
            channel.group = master;
    // Children are appended to the master's list while this group's list is walked. That is sound
    // because the two lists differ, the master having been refused above.
    for (ChannelGroup* child : m_Data->children)
    {
        child->m_Data->parent = master;
        master->m_Data->children.push_back(child);
    }
    // The units are detached, not deleted. With the owner cleared, AddDSP accepts them for another
    // group, and DSP::Remove does not reach into the freed chain.
    for (DSP* dsp : m_Data->chain)
        dsp->m_Data->owner = nullptr;
    if (m_Data->parent != nullptr)
    {
        std::vector<ChannelGroup*>& siblings = m_Data->parent->m_Data->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    std::vector<ChannelGroup*>& groups = system->m_Data->groups;
    groups.erase(std::remove(groups.begin(), groups.end(), this), groups.end());
    // A pointer left here would refer to freed memory; null sends the reverb return to the
    // master's output.
    if (system->m_Data->reverbReturn == this)
        system->m_Data->reverbReturn = nullptr;
    delete m_Data;
    delete this;
    return kOK;
}

Result ChannelGroup::SetVolume(float volume)
{
    if (!std::isfinite(volume))
        return kErrInvalidFloat;
    Guard guard(m_Data->system->m_Data->lock);
    // There is no upper limit here, unlike a channel's volume: a group at 2 stays at 2 and can
    // amplify, while negative values become 0.
    m_Data->volume = std::max(0.0F, volume);
    return kOK;
}

Result ChannelGroup::GetVolume(float* volume)
{
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = m_Data->volume;
    return kOK;
}

Result ChannelGroup::AddGroup(ChannelGroup* child)
{
    System* system = m_Data->system;
    Guard guard(system->m_Data->lock);
    if (child == nullptr || child == this || !ValidGroup(system, child) || child == system->m_Data->master)
        return kErrInvalidParam;
    // Walks from this group up to the root and refuses a child that is already one of its
    // ancestors. If B sits under A, B.AddGroup(A) visits B, then A, and stops. A loop in the tree
    // would keep this very walk from ending.
    for (ChannelGroup* up = this; up != nullptr; up = up->m_Data->parent)
        if (up == child)
            return kErrDSPConnection;
    // A group has one parent, so it leaves the old list before joining the new one. Adding it
    // again to the same parent just moves it to the end.
    if (child->m_Data->parent != nullptr)
    {
        std::vector<ChannelGroup*>& siblings = child->m_Data->parent->m_Data->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    }
    child->m_Data->parent = this;
    m_Data->children.push_back(child);
    return kOK;
}

Result ChannelGroup::AddDSP(DSP* dsp)
{
    System* system = m_Data->system;
    Guard guard(system->m_Data->lock);
    if (dsp == nullptr)
        return kErrInvalidParam;
    // A unit sits in one place at a time, either in a group's chain or on a channel of its own.
    // DSP::Remove clears both marks and makes the unit free to be added.
    if (dsp->m_Data->owner != nullptr || dsp->m_Data->playedOn != 0)
        return kErrDSPConnection;
    // Units are appended, so the chain keeps the order in which they were added.
    m_Data->chain.push_back(dsp);
    dsp->m_Data->owner = this;
    return kOK;
}

Result ChannelGroup::GetName(char* name, int length)
{
    if (name == nullptr || length <= 0)
        return kErrInvalidParam;
    // A name that does not fit is cut without an error: with length 4, "Music" becomes "Mus".
    // strncpy writes no terminator when it cuts, hence the explicit one.
    strncpy(name, m_Data->name, size_t(length) - 1);
    name[length - 1] = '\0';
    return kOK;
}

// ---- DSP ----

Result DSP::Remove()
{
    System* system = m_Data->system;
    Guard guard(system->m_Data->lock);
    // A unit can be in use in two ways, and both are undone here: it leaves its group's chain, and
    // a channel that plays it directly is ended.
    if (m_Data->owner != nullptr)
    {
        std::vector<DSP*>& chain = m_Data->owner->m_Data->chain;
        chain.erase(std::remove(chain.begin(), chain.end(), this), chain.end());
        m_Data->owner = nullptr;
    }
    // playedOn is a channel id, not a pointer. If that channel has ended or been given to another
    // play, the id no longer resolves and the other play is left alone.
    if (ChannelData* channel = Resolve(system, m_Data->playedOn))
        EndChannel(system, *channel);
    m_Data->playedOn = 0;
    return kOK;
}

Result DSP::Release()
{
    System* system = m_Data->system;
    // Taking the mixer lock waits for a read callback in flight.
    Guard guard(system->m_Data->lock);
    // Remove takes the same lock again on this thread, so the mixer lock has to be recursive. The
    // call must come before the deletes, as it takes the unit out of the chain and off the channel
    // that would still refer to it.
    Remove();
    std::vector<DSP*>& dsps = system->m_Data->dsps;
    dsps.erase(std::remove(dsps.begin(), dsps.end(), this), dsps.end());
    // Deleting a null pointer does nothing, so units without a reverb need no test.
    delete m_Data->reverb;
    delete m_Data;
    delete this;
    return kOK;
}

Result DSP::SetActive(bool active)
{
    Guard guard(m_Data->system->m_Data->lock);
    // Active and bypass are separate flags: setting one leaves the other as it was.
    m_Data->active = active;
    return kOK;
}

Result DSP::GetActive(bool* active)
{
    if (active == nullptr)
        return kErrInvalidParam;
    *active = m_Data->active;
    return kOK;
}

Result DSP::SetBypass(bool bypass)
{
    Guard guard(m_Data->system->m_Data->lock);
    m_Data->bypass = bypass;
    return kOK;
}

Result DSP::GetBypass(bool* bypass)
{
    if (bypass == nullptr)
        return kErrInvalidParam;
    *bypass = m_Data->bypass;
    return kOK;
}

Result DSP::SetParameter(int index, float value)
{
    // There are 16 slots whatever the type of the unit. The value is checked for being finite but
    // not against a range, so limits that depend on the type have to be applied where the
    // parameter is used.
    if (index < 0 || index >= 16 || !std::isfinite(value))
        return kErrInvalidParam;
    Guard guard(m_Data->system->m_Data->lock);
    m_Data->parameters[index] = value;
    return kOK;
}

Result DSP::GetParameter(int index, float* value)
{
    if (index < 0 || index >= 16 || value == nullptr)
        return kErrInvalidParam;
    *value = m_Data->parameters[index];
    return kOK;
}

Result DSP::SetUserData(void* data)
{
    m_Data->userData = data;
    return kOK;
}

Result DSP::GetUserData(void** data)
{
    if (data == nullptr)
        return kErrInvalidParam;
    *data = m_Data->userData;
    return kOK;
}

Result DSP::GetType(int* type)
{
    if (type == nullptr)
        return kErrInvalidParam;
    *type = m_Data->type;
    return kOK;
}

// ---- Reverb3D ----

Result Reverb3D::Release()
{
    System* system = m_Data->system;
    Guard guard(system->m_Data->lock);
    // Taken off the system's list under the lock before it is freed, so that no later pass over
    // the zones meets a dead pointer.
    std::vector<Reverb3D*>& reverbs = system->m_Data->reverbs;
    reverbs.erase(std::remove(reverbs.begin(), reverbs.end(), this), reverbs.end());
    delete m_Data;
    delete this;
    return kOK;
}

Result Reverb3D::Set3DAttributes(const Vector3* position, float minDistance, float maxDistance)
{
    Guard guard(m_Data->system->m_Data->lock);
    // Checked before anything is written, so a refused call leaves position and distances as they
    // were. NaN fails these comparisons and is refused too.
    if (!(minDistance >= 0.0F) || !(maxDistance >= minDistance))
        return kErrInvalidParam;
    // A null position keeps the old one, but both distances are replaced in any successful call.
    if (position != nullptr)
        m_Data->position = *position;
    m_Data->minDistance = minDistance;
    m_Data->maxDistance = maxDistance;
    return kOK;
}

Result Reverb3D::SetProperties(const ReverbProperties& properties)
{
    Guard guard(m_Data->system->m_Data->lock);
    // The whole record is replaced and no field is checked. To change one value, read the record
    // with GetProperties, edit it and pass it back.
    m_Data->properties = properties;
    return kOK;
}

Result Reverb3D::GetProperties(ReverbProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    *properties = m_Data->properties;
    return kOK;
}

Result Reverb3D::SetActive(bool active)
{
    Guard guard(m_Data->system->m_Data->lock);
    // An inactive zone stays on the system's list with its position and properties, so it can be
    // switched on again without setting them anew.
    m_Data->active = active;
    return kOK;
}

Result Reverb3D::GetActive(bool* active)
{
    if (active == nullptr)
        return kErrInvalidParam;
    *active = m_Data->active;
    return kOK;
}
} // namespace audiokit
