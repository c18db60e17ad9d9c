/*
 * Records which mesh source channel feeds each shader vertex input and tells whether the whole set
 * is the standard pairing. Bind and Unbind keep a source byte per target, a bit mask of bound
 * targets and the direct flag in step, while the source mask only gains bits. Bind can only lower
 * direct; RecomputeDirect works it out again from the table. The name parsers turn channel names
 * into the source numbers that Bind takes.
 */
#include "Runtime/gfx/VertexChannelBindings.h"

#include <cstring>

namespace
{
// Indexed by source channel: TEXCOORD1, source 4, belongs to target 6 and TANGENT, source 5, to
// target 7.
const int kNaturalTargets[kShaderChannelCount] = {
    kVertexCompVertex,    kVertexCompNormal,        kVertexCompColor,
    kVertexCompTexCoord0, kVertexCompTexCoord0 + 1, kVertexCompTexCoord0 + 2,
};

const char* const kChannelNames[kShaderChannelCount] = {"VERTEX",   "NORMAL",    "COLOR",
                                                        "TEXCOORD", "TEXCOORD1", "TANGENT"};

bool IsNaturalPair(int source, int target)
{
    return source >= 0 && source < kShaderChannelCount && kNaturalTargets[source] == target;
}
} // namespace

VertexChannelBindings::VertexChannelBindings() : targetMask(0), sourceMask(0), direct(true)
{
    std::memset(sourceForTarget, kNoSource, sizeof(sourceForTarget));
}

void VertexChannelBindings::Bind(int source, int target)
{
    // The limit of 32 keeps the shift into the 32-bit sourceMask defined. Sources 6 to 31 pass as
    // well, but they have no natural target and so clear direct.
    if (target < 0 || target >= kVertexCompCount || source < 0 || source >= 32)
        return;
    if (target != kVertexCompNone)
    {
        sourceForTarget[target] = uint8_t(source);
        targetMask |= 1u << target;
    }
    sourceMask |= 1u << source;
    if (direct)
        direct = IsNaturalPair(source, target);
}

void VertexChannelBindings::Unbind(int target)
{
    if (target < 0 || target >= kVertexCompCount)
        return;
    targetMask &= ~(1u << target);
    sourceForTarget[target] = kNoSource;
    RecomputeDirect();
}

void VertexChannelBindings::RecomputeDirect()
{
    direct = true;
    for (int target = 0; target < kVertexCompCount; ++target)
    {
        const int source = sourceForTarget[target];
        if (source == kNoSource)
            continue;
        if (!IsNaturalPair(source, target))
        {
            direct = false;
            return;
        }
    }
}

bool VertexChannelBindings::Equals(const VertexChannelBindings& other) const
{
    return sourceMask == other.sourceMask && targetMask == other.targetMask &&
           std::memcmp(sourceForTarget, other.sourceForTarget, sizeof(sourceForTarget)) == 0;
}

int ParseVertexChannelName(const core::string& name)
{
    core::string upper(name);
    for (char& c : upper)
    {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    for (int source = 0; source < kShaderChannelCount; ++source)
    {
        if (upper == kChannelNames[source])
            return source;
    }
    return -1;
}

int ParseVertexChannelName(const char* name)
{
    if (name == nullptr)
        return -1;
    return ParseVertexChannelName(core::string(name));
}
