#pragma once
// Which channel of a mesh's vertex data feeds which vertex input of a shader. Shader text states it
// in a BindChannels block, GLSL programs derive it from their attribute names; the vertex buffers
// enable their streams from it. A plain value: batching copies it byte for byte.
#include <cstdint>

#include "Runtime/core/strings/String.h"

// Source channels of a mesh.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6,
};

// Vertex inputs of a shader.
enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,
    kVertexCompTexCoord0 = 5, // to 7: 5..12
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13, // to 15: 13..28
    kVertexCompAttrib15 = 28,
    kVertexCompCount = 29,
};

class VertexChannelBindings
{
public:
    enum : uint8_t
    {
        kNoSource = 255,
    };

    // Empty: no target bound, direct.
    VertexChannelBindings();

    // Target 0 records only the source in sourceMask (and clears direct).
    void Bind(int source, int target);
    // sourceMask keeps the source: it says what was ever bound.
    void Unbind(int target);
    // direct := every bound target has its natural source.
    void RecomputeDirect();
    // direct is derived, so it takes no part.
    bool Equals(const VertexChannelBindings& other) const;

    uint32_t GetTargetMask() const { return targetMask; }
    uint32_t GetSourceMask() const { return sourceMask; }
    int GetSourceForTarget(int target) const { return sourceForTarget[target]; }
    bool IsDirect() const { return direct != 0; }

    uint32_t targetMask;                       // bit t: target t (1..28) has a source
    uint32_t sourceMask;                       // bit s: source s was bound at some time
    uint8_t sourceForTarget[kVertexCompCount]; // kNoSource when none
    bool direct;                               // every bound target has its natural source
};

// Source channel of "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1" or "TANGENT", in any
// ASCII case; -1 for any other name.
int ParseVertexChannelName(const core::string& name);
int ParseVertexChannelName(const char* name);
