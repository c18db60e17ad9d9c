/*
 * Compiles a line-based clip description into AnimationClip objects. CompileClips splits each line
 * into words and gathers channels of keys under the latest clip line; only when the whole text has
 * parsed does Build turn each ClipText into a clip. Build numbers the curves with moving channels
 * first and constant ones after, and the bindings, the humanoid index array, the start and stop
 * values and the curve data must all follow that one numbering. The parser guarantees what the
 * later steps rely on: each curve has at least one key, and key times strictly increase.
 */
#include "Tools/animtool/ClipCompiler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animator/MuscleClipCurveNames.h"
#include "Runtime/animator/runtime/ClipMotion.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/Object.h"

namespace
{
struct Key
{
    float time;
    float value;
};

// One bound property. It holds 3 curves for a position or scale, 4 for a rotation and 1 for a
// float or muscle, all with keys at the same times.
struct Channel
{
    ClipGenericBinding binding;
    int slot = -1; // humanoid curve slot of a muscle channel
    std::vector<std::vector<Key>> curves;
};

// A negative stop means none was given, and Build then uses the last key time. The parser accepts
// no negative stop, so the marker cannot clash with a real value.
struct ClipText
{
    std::string name;
    float start = 0.0F, stop = -1.0F;
    bool loop = false, loopBlend = false, mirror = false;
    std::vector<Channel> channels;
};

// Quotes let a word contain blanks or '#', and "" gives an empty word; there are no escapes. A
// quote or '#' has its special meaning only at the start of a word, so a#b stays one word. Returns
// false for an unclosed quote.
bool Tokenize(const std::string& line, std::vector<std::string>& words)
{
    size_t i = 0;
    while (i < line.size())
    {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')
            ++i;
        else if (line[i] == '#')
            break;
        else if (line[i] == '"')
        {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                return false;
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        }
        else
        {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
                ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// The whole word must be a finite number: "1.5x" fails because parsing stops before the x, and
// "inf" or an overflowing "1e99" fails the finite test. value is written even on failure.
bool Number(const std::string& word, float& value)
{
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return !word.empty() && *end == 0 && std::isfinite(value);
}

// q for degrees about z, then x, then y.
void EulerToQuaternion(float x, float y, float z, float q[4])
{
    // Degrees to half an angle in radians, as quaternions need: 90 degrees about z gives z * d =
    // pi/4 and q = (0, 0, 0.7071, 0.7071).
    const float d = 3.14159265358979F / 360.0F;
    const float cx = std::cos(x * d), sx = std::sin(x * d);
    const float cy = std::cos(y * d), sy = std::sin(y * d);
    const float cz = std::cos(z * d), sz = std::sin(z * d);
    // qy * qx * qz
    q[0] = cy * sx * cz + sy * cx * sz;
    q[1] = sy * cx * cz - cy * sx * sz;
    q[2] = cy * cx * sz - sy * sx * cz;
    q[3] = cy * cx * cz + sy * sx * sz;
}

// Needs at least one key and strictly increasing times. Outside the keys the nearest end value
// holds; between them it is linear, so keys (0, 0) and (1, 10) give 2.5 at 0.25. This matches the
// segments BuildStream writes.
float ValueAt(const std::vector<Key>& keys, float t)
{
    if (t <= keys.front().time)
        return keys.front().value;
    for (size_t k = 1; k < keys.size(); ++k)
        if (t < keys[k].time)
        {
            const Key& a = keys[k - 1];
            const Key& b = keys[k];
            return a.value + (b.value - a.value) * (t - a.time) / (b.time - a.time);
        }
    return keys.back().value;
}

// Compares exactly, with no tolerance, so the smallest difference between keys makes the channel a
// streamed one. A single key is constant.
bool Constant(const std::vector<Key>& keys)
{
    for (const Key& key : keys)
        if (key.value != keys.front().value)
            return false;
    return true;
}

// Stores the bits of the float unchanged, because the stream mixes floats and integers in one
// array of 32-bit words.
void PushWord(std::vector<uint32_t>& data, float value)
{
    uint32_t word = 0;
    std::memcpy(&word, &value, 4);
    data.push_back(word);
}

// Straight segments between keys, in frames by start time: a first frame at the earliest key
// gives every curve its first value, the last key holds on, and a closing frame at +infinity ends
// the stream.
void BuildStream(const std::vector<const std::vector<Key>*>& curves, muscle::StreamedClip& stream)
{
    stream.curveCount = uint32_t(curves.size());
    stream.data.clear();
    if (curves.empty())
        return;
    struct Segment
    {
        uint32_t curve;
        float c[4];
    };
    // The map sorts frames by time and merges keys of different curves that fall on exactly the
    // same time. Within a frame the segments are in curve order, as curves are visited in that
    // order.
    std::map<float, std::vector<Segment>> frames;
    float first = std::numeric_limits<float>::infinity();
    for (const std::vector<Key>* keys : curves)
        first = std::min(first, keys->front().time);
    for (uint32_t c = 0; c < curves.size(); ++c)
    {
        const std::vector<Key>& keys = *curves[c];
        // A curve that starts later than the earliest one gets a flat segment up to its own first
        // key; otherwise it would have no value in the first frame.
        if (keys.front().time > first)
            frames[first].push_back(Segment{c, {0.0F, 0.0F, 0.0F, keys.front().value}});
        for (size_t k = 0; k < keys.size(); ++k)
        {
            // The last key keeps slope 0, which is what holds its value. The division relies on
            // strictly increasing key times.
            float slope = 0.0F;
            if (k + 1 < keys.size())
                slope = (keys[k + 1].value - keys[k].value) / (keys[k + 1].time - keys[k].time);
            frames[keys[k].time].push_back(Segment{c, {0.0F, 0.0F, slope, keys[k].value}});
        }
    }
    // A frame is its time, a segment count and then 5 words per segment: the curve number and four
    // coefficients, of which the third is the slope and the fourth the value. One curve with keys
    // (0, 2) and (1, 4) gives two frames of 7 words and the 2-word closing frame, 16 in all, with
    // slope 2 and then 0.
    for (const auto& frame : frames)
    {
        PushWord(stream.data, frame.first);
        stream.data.push_back(uint32_t(frame.second.size()));
        for (const Segment& segment : frame.second)
        {
            stream.data.push_back(segment.curve);
            for (float c : segment.c)
                PushWord(stream.data, c);
        }
    }
    PushWord(stream.data, std::numeric_limits<float>::infinity());
    stream.data.push_back(0);
}

AnimationClip* Build(const ClipText& text)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::CreateByClassID(kClassIDAnimationClip));
    if (clip == nullptr)
        return nullptr;
    clip->Reset();
    clip->SetName(text.name.c_str());
    bool human = false;
    // Starting from text.start keeps the derived stop time from falling before the start, and
    // gives a clip without channels a length of zero.
    float last = text.start;
    for (const Channel& channel : text.channels)
    {
        // A single muscle channel is enough to make the whole clip humanoid.
        human = human || channel.slot >= 0;
        for (const std::vector<Key>& keys : channel.curves)
            last = std::max(last, keys.back().time);
    }
    clip->SetAnimationType(human ? AnimationClip::kHumanoid : AnimationClip::kGeneric);

    // Channels with any moving curve are streamed (whole), the others are constant; the bindings
    // list the streamed ones first, matching the curve numbering.
    std::vector<const Channel*> animated, constant;
    for (const Channel& channel : text.channels)
    {
        bool moving = false;
        for (const std::vector<Key>& keys : channel.curves)
            moving = moving || !Constant(keys);
        (moving ? animated : constant).push_back(&channel);
    }
    ClipMuscleConstant& compiled = clip->NewMuscleClip(1);
    compiled.m_StartTime = text.start;
    compiled.m_StopTime = text.stop >= 0.0F ? text.stop : last;
    compiled.m_LoopTime = text.loop;
    compiled.m_LoopBlend = text.loopBlend;
    compiled.m_Mirror = text.mirror;
    muscle::Clip& curves = compiled.m_Clip.data;
    std::vector<const std::vector<Key>*> streamed;
    std::vector<ClipGenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    // Runs across both parts without a reset, so constant curves continue after the streamed ones.
    // With a constant position and a moving muscle, the muscle is curve 0 and the position takes
    // curves 1 to 3, although the position may come first in the text.
    int curve = 0;
    for (const std::vector<const Channel*>* part : {&animated, &constant})
        for (const Channel* channel : *part)
        {
            bindings.push_back(channel->binding);
            // Records the number of the channel's first curve, so this must come before the inner
            // loop advances it.
            if (channel->slot >= 0)
                compiled.m_IndexArray.data[channel->slot] = curve;
            for (const std::vector<Key>& keys : channel->curves)
            {
                // The address of a key list inside text is stored, not a copy; text outlives the
                // BuildStream call that reads it.
                if (part == &animated)
                    streamed.push_back(&keys);
                else
                    curves.m_ConstantClip.data.push_back(keys.front().value);
                // One entry per curve, streamed or constant, in curve order. The times used are
                // those of the clip, so a start or stop between two keys gives an interpolated
                // value.
                muscle::ValueDelta delta;
                delta.m_Start = ValueAt(keys, compiled.m_StartTime);
                delta.m_Stop = ValueAt(keys, compiled.m_StopTime);
                compiled.m_ValueArrayDelta.push_back(delta);
                ++curve;
            }
        }
    BuildStream(streamed, curves.m_StreamedClip);
    // Comes after the times, index array, deltas and both kinds of curve data are filled in.
    tarvel::ComputeClipLoopFrames(compiled);
    // Adds the array contents to the size of the structure: 4 bytes per stream word or constant
    // value and 8 per start and stop pair.
    const size_t bytes = sizeof(ClipMuscleConstant) + curves.m_StreamedClip.data.size() * 4 +
                         curves.m_ConstantClip.data.size() * 4 + compiled.m_ValueArrayDelta.size() * 8;
    clip->SetMuscleClipSize(uint32_t(bytes));
    return clip;
}
} // namespace

// Parse errors return before any clip is built, though out.paths and out.attributes may already
// have gained entries. If a clip cannot be created, those built before it stay in out.clips.
bool CompileClips(const std::string& text, CompiledClips& out, std::string& error)
{
    tarvel::BuildMuscleClipCurveNames();
    std::vector<ClipText> clips;
    size_t begin = 0;
    int lineNumber = 0;
    // The <= gives the text after the last newline its own pass, even when empty; begin then
    // becomes size + 1 and ends the loop. Empty text therefore succeeds with no clips.
    while (begin <= text.size())
    {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        ++lineNumber;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        std::vector<std::string> words;
        if (!Tokenize(line, words))
        {
            error = where + "unclosed quote";
            return false;
        }
        if (words.empty())
            continue;
        const std::string& verb = words[0];
        if (verb == "clip")
        {
            if (words.size() < 2)
            {
                error = where + "clip needs a name";
                return false;
            }
            ClipText clip;
            clip.name = words[1];
            for (const ClipText& other : clips)
                if (other.name == clip.name)
                {
                    error = where + "clip " + clip.name + " is described twice";
                    return false;
                }
            for (size_t i = 2; i < words.size(); ++i)
            {
                // A start or stop without a valid, non-negative number after it falls through to
                // the unknown option error, so "stop -1" is refused.
                const bool timed = (words[i] == "start" || words[i] == "stop") && i + 1 < words.size();
                float value = 0.0F;
                if (timed && Number(words[i + 1], value) && value >= 0.0F)
                {
                    (words[i] == "start" ? clip.start : clip.stop) = value;
                    ++i;
                }
                else if (words[i] == "loop")
                    clip.loop = true;
                else if (words[i] == "loopblend")
                    clip.loopBlend = true;
                else if (words[i] == "mirror")
                    clip.mirror = true;
                else
                {
                    error = where + "unknown clip option '" + words[i] + "'";
                    return false;
                }
            }
            clips.push_back(clip);
            continue;
        }
        if (clips.empty())
        {
            error = where + "'" + verb + "' before any clip";
            return false;
        }
        Channel channel;
        size_t keysFrom = 0;
        int width = 0;
        // A known verb with too few words matches no branch and is reported as an unknown
        // statement.
        if ((verb == "position" || verb == "rotation" || verb == "scale") && words.size() >= 2)
        {
            channel.binding.classID = kClassIDTransform;
            channel.binding.attribute = verb == "position" ? 1 : verb == "rotation" ? 2 : 3;
            channel.binding.path = AnimationCRC32(words[1].data(), words[1].size());
            // The binding keeps only a hash of the path, so the text is recorded here to let the
            // hash be turned back into a name.
            out.paths[channel.binding.path] = words[1];
            keysFrom = 2;
            width = 3;
        }
        else if (verb == "float" && words.size() >= 4)
        {
            float id = 0.0F;
            // The class may be given as a number or by name; the number is tried first.
            const int classID = Number(words[2], id) ? int(id) : Object::FindClassIDByName(words[2].c_str());
            // The id must fit the 16-bit binding field. Transform is refused because its
            // properties have their own verbs above.
            if (classID <= 0 || classID == kClassIDTransform || classID > 0xFFFF)
            {
                error = where + "unknown class '" + words[2] + "'";
                return false;
            }
            channel.binding.classID = uint16_t(classID);
            channel.binding.path = AnimationCRC32(words[1].data(), words[1].size());
            channel.binding.attribute = AnimationCRC32(words[3].data(), words[3].size());
            out.paths[channel.binding.path] = words[1];
            out.attributes[channel.binding.attribute] = words[3];
            keysFrom = 4;
            width = 1;
        }
        else if (verb == "muscle" && words.size() >= 2)
        {
            const uint32_t key = AnimationCRC32(words[1].data(), words[1].size());
            // The slot serves two purposes: it marks the channel as humanoid and says where Build
            // stores its curve number.
            channel.slot = tarvel::FindMuscleClipCurveSlot(key);
            if (channel.slot < 0)
            {
                error = where + "no humanoid curve is named '" + words[1] + "'";
                return false;
            }
            channel.binding.classID = kClassIDAnimator;
            channel.binding.customType = 8;
            channel.binding.attribute = key;
            keysFrom = 2;
            width = 1;
        }
        else
        {
            error = where + "unknown statement '" + verb + "'";
            return false;
        }
        // A rotation is written as 3 angles but stored as 4 quaternion curves, so the number of
        // curves differs from width only there.
        channel.curves.resize(verb == "rotation" ? 4 : size_t(width));
        // Each key takes width + 2 words: "at", the time and the values. For a rotation, keys
        // start at words 2, 7, 12 and so on.
        for (size_t i = keysFrom; i < words.size(); i += size_t(width) + 2)
        {
            float values[4] = {};
            float time = 0.0F;
            bool ok = words[i] == "at" && i + 1 < words.size() && Number(words[i + 1], time) && time >= 0.0F;
            // ok is tested first, so reading stops at the first bad value, and the index check
            // catches a line that ends in the middle of a key.
            for (int k = 0; ok && k < width; ++k)
                ok = i + 2 + size_t(k) < words.size() && Number(words[i + 2 + size_t(k)], values[k]);
            if (!ok)
            {
                error = where + "expected 'at TIME' and " + std::to_string(width) + " value(s)";
                return false;
            }
            // Equal times are refused as well, since slopes divide by the time between keys. Curve
            // 0 can speak for the others because each key is added to all of them.
            if (!channel.curves[0].empty() && time <= channel.curves[0].back().time)
            {
                error = where + "key times must increase";
                return false;
            }
            if (verb == "rotation")
            {
                float q[4];
                EulerToQuaternion(values[0], values[1], values[2], q);
                // Keep neighbouring keys in one hemisphere so that a segment takes the short way.
                if (!channel.curves[0].empty())
                {
                    // q and -q are the same rotation, but curves are interpolated per component.
                    // Going from 0 to 270 degrees about z, the second key (0, 0, 0.7071, -0.7071)
                    // has dot -0.7071 with the first, so it is negated and the segment turns by
                    // -90 degrees.
                    float dot = 0.0F;
                    for (int k = 0; k < 4; ++k)
                        dot += q[k] * channel.curves[size_t(k)].back().value;
                    if (dot < 0.0F)
                        for (float& c : q)
                            c = -c;
                }
                for (int k = 0; k < 4; ++k)
                    channel.curves[size_t(k)].push_back(Key{time, q[k]});
            }
            else
                for (int k = 0; k < width; ++k)
                    channel.curves[size_t(k)].push_back(Key{time, values[k]});
        }
        // Reached when nothing follows the names. Without this check, Build and its helpers would
        // read the first key of an empty list.
        if (channel.curves[0].empty())
        {
            error = where + "a curve needs at least one key";
            return false;
        }
        // Channels are matched by the stored hashes and class, not by the words in the text, and
        // only within the current clip.
        for (const Channel& other : clips.back().channels)
            if (other.binding.path == channel.binding.path &&
                other.binding.attribute == channel.binding.attribute &&
                other.binding.classID == channel.binding.classID)
            {
                error = where + "the curve is described twice in clip " + clips.back().name;
                return false;
            }
        clips.back().channels.push_back(channel);
    }
    for (const ClipText& clip : clips)
    {
        AnimationClip* built = Build(clip);
        if (built == nullptr)
        {
            error = "clip " + clip.name + " could not be created";
            return false;
        }
        out.clips.push_back(built);
    }
    return true;
}
