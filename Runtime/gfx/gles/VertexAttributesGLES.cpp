// The vertex-attribute set-up shared by every draw of the OpenGL ES devices.
#include <algorithm>

#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/gles/DeviceStateGLES.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/VertexBuffersGLES.h"

namespace
{
// The target each location reads: position, colour, normal, texture coordinates 0 to 7.
const int kLocationTargets[kVertexAttribLocationCount] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
// The target a source channel naturally feeds.
const int kNaturalTargets[kShaderChannelCount] = {1, 3, 2, 5, 6, 7};

// Decides whether integer data is scaled for the shader. Positions keep their raw values, colours
// scale (byte 255 arrives as 1.0), and the other locations scale signed bytes only, so a packed
// normal component of 127 arrives as 1.0.
bool Normalized(int location, GLenum type)
{
    if (location == 0)
        return false;
    if (location == 1)
        return true;
    return type == GL_BYTE;
}
} // namespace

// A result of 0 stored in ChannelPointersGLES::types makes BuildVertexAttribLayoutGLES skip that
// source, so an unreadable format turns its attribute off instead of reaching GL.
GLenum GetVertexChannelTypeGLES(int format)
{
    switch (format)
    {
    case kChannelFormatFloat:
        return GL_FLOAT;
    case kChannelFormatFloat16:
        // The half-float token differs between the ES 2.0 extension and ES 3.0, so no constant
        // would serve both.
        return gGraphicsCaps.halfFloatType;
    case kChannelFormatColor:
        return GL_UNSIGNED_BYTE;
    case kChannelFormatByte:
        return GL_BYTE;
    default:
        LogMessage("Vertex channel has invalid type for GLES", 0, __FILE__, __LINE__, 1);
        return 0;
    }
}

// Works in two steps: the bindings first, then texture generation, which may overwrite a texture
// coordinate location. Entries whose mask bit stays clear are not written, so readers must test
// the mask first.
void BuildVertexAttribLayoutGLES(VertexAttribLayoutGLES& layout, const VertexChannelBindings& channels,
                                 const ChannelPointersGLES& data, const GLuint buffers[kShaderChannelCount],
                                 uint32_t missing)
{
    layout.mask = 0;
    uint32_t targets = channels.targetMask;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        // A missing channel turns off the target it naturally feeds, whichever source the bindings
        // name: missing = 4 is channel 2, which clears target 2 and leaves location 1 out.
        if (missing & (1u << c))
            targets &= ~(1u << kNaturalTargets[c]);
    }
    auto setLocation = [&](int location, int source, bool normalizedAllowed)
    {
        VertexAttribLayoutGLES::Attribute& a = layout.attributes[location];
        a.buffer = buffers ? buffers[source] : 0;
        a.stride = data.strides[source];
        a.components = data.components[source];
        a.type = data.types[source];
        a.offset = data.pointers[source];
        a.normalized = normalizedAllowed && Normalized(location, a.type) ? 1 : 0;
        layout.mask |= 1u << location;
    };
    for (int location = 0; location < kVertexAttribLocationCount; ++location)
    {
        const int target = kLocationTargets[location];
        if (!(targets & (1u << target)))
            continue;
        const int source = channels.sourceForTarget[target];
        // Skipping leaves the mask bit clear, and ApplyLayout then disables the array.
        if (source < 0 || source >= kShaderChannelCount || data.types[source] == 0)
            continue;
        setLocation(location, source, true);
    }

    // Fixed-function texture generation reads the position or the normal as a coordinate.
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    // The limit of 8 keeps 3 + i at location 10 or below, the last one. A cap of zero or less
    // counts as 8.
    const int units = std::min(8, gGraphicsCaps.maxTexCoords > 0 ? gGraphicsCaps.maxTexCoords : 8);
    const bool hasPosition = !(missing & 1u) && data.types[kShaderChannelVertex] != 0;
    const bool hasNormal = !(missing & 2u) && data.types[kShaderChannelNormal] != 0;
    if (device->AnyTexGenUsesPosition() && hasPosition)
    {
        for (int i = 0; i < units; ++i)
            if (device->TexGenUsesPosition(i))
                setLocation(3 + i, kShaderChannelVertex, false);
    }
    // Runs after the position step, so a unit flagged for both reads the normal. Passing false
    // keeps signed-byte normals unscaled here.
    if (device->AnyTexGenUsesNormal() && hasNormal)
    {
        for (int i = 0; i < units; ++i)
            if (device->TexGenUsesNormal(i))
                setLocation(3 + i, kShaderChannelNormal, false);
    }
}

namespace
{
// Enables, points and disables the attribute arrays to match the layout, keeping the device
// state's enabled mask. bindBuffers binds each attribute's own buffer; without, the caller has
// bound the one buffer.
void ApplyLayout(const VertexAttribLayoutGLES& layout, bool bindBuffers)
{
    DeviceStateGLES* state = GetCurrentDeviceStateGLES();
    GLDispatch& gl = GetGLDispatch();
    // Without a state the mask starts at 0, so each wanted array is enabled again and none is
    // disabled.
    uint32_t enabled = state ? state->enabledAttribMask : 0;
    // A start value other than 0 makes the first attribute bind even when its buffer is 0, as
    // client memory needs.
    GLuint bound = 0xFFFFFFFFu;
    for (int location = 0; location < kVertexAttribLocationCount; ++location)
    {
        const uint32_t bit = 1u << location;
        if (layout.mask & bit)
        {
            const VertexAttribLayoutGLES::Attribute& a = layout.attributes[location];
            if (!(enabled & bit))
            {
                gl.EnableVertexAttribArray(GLuint(location));
                enabled |= bit;
            }
            if (bindBuffers && a.buffer != bound)
            {
                // VertexAttribPointer captures the buffer bound at that moment, so the bind must
                // come first.
                gl.BindBuffer(GL_ARRAY_BUFFER, a.buffer);
                bound = a.buffer;
            }
            gl.VertexAttribPointer(GLuint(location), a.components, a.type, a.normalized ? GL_TRUE : GL_FALSE,
                                   a.stride, a.offset);
        }
        else if (enabled & bit)
        {
            gl.DisableVertexAttribArray(GLuint(location));
            enabled &= ~bit;
        }
    }
    if (state)
        state->enabledAttribMask = enabled;
}
} // namespace

void ApplyVertexAttribLayoutGLES(const VertexAttribLayoutGLES& layout)
{
    ApplyLayout(layout, true);
}

void SetupVertexAttributesGLES2(const VertexChannelBindings& channels, const ChannelPointersGLES& channelData,
                                uint32_t missing)
{
    VertexAttribLayoutGLES layout;
    BuildVertexAttribLayoutGLES(layout, channels, channelData, nullptr, missing);
    ApplyLayout(layout, false);
}

void ResetVertexAttributesGLES3(DeviceStateGLES& state)
{
    DisableAllVertexAttribArraysGLES(state);
}

// The output must not overlap the input, which is still read after the first writes. Ten indices
// hold two whole quads, so 12 are written and the last two ignored.
uint32_t ExpandQuadIndices(const uint16_t* quads, uint32_t indexCount, uint16_t* out)
{
    const uint32_t quadCount = indexCount / 4;
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        const uint16_t* in = quads + 4 * q;
        uint16_t* tri = out + 6 * q;
        tri[0] = in[0];
        tri[1] = in[1];
        tri[2] = in[2];
        tri[3] = in[0];
        tri[4] = in[2];
        tri[5] = in[3];
    }
    return quadCount * 6;
}

void FillQuadIndexPattern(uint16_t* out, uint32_t quadCount)
{
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        // Quad 1 starts at vertex 4 and gives 5, 6, 4, 6, 7, 4. Quad 16383 ends at vertex 65535,
        // the last a 16-bit index can name; later quads wrap round to 0.
        const uint16_t v = uint16_t(q * 4);
        uint16_t* i = out + 6 * q;
        i[0] = uint16_t(v + 1);
        i[1] = uint16_t(v + 2);
        i[2] = v;
        i[3] = uint16_t(v + 2);
        i[4] = uint16_t(v + 3);
        i[5] = v;
    }
}
