#pragma once
// LineRenderer (120): a polyline drawn as a camera-facing ribbon whose width and colour run from
// a start value to an end value, and the ribbon builder it shares with the trail renderer.
#include <cstdint>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/meshes/renderers/Renderer.h"

class DynamicVBO;
class VertexChannelBindings;

// The ribbon builder's inputs.
struct LineParameters
{
    void* outVertices = nullptr;             // 2 vertices per point, channels position, colour, UV0
    MinMaxAABB* outAABB = nullptr;           // widened by every input point
    const ColorRGBAByte* gradient = nullptr; // five colours; null: start and end colour
    ColorRGBAByte startColor;
    ColorRGBAByte endColor;
    Matrix4x4f cameraTransform; // world to camera of the rendering camera
    float startWidth = 1.0F;
    float endWidth = 1.0F;

    LineParameters() { cameraTransform.SetIdentity(); }

    static const char* GetTypeString() { return "LineParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        transfer.Transfer(startColor, "m_StartColor");
        transfer.Transfer(endColor, "m_EndColor");
    }
};

// One ribbon vertex as the builder writes it. 24 bytes.
struct LineVertex
{
    Vector3f position; // camera space
    ColorRGBAByte color;
    float uv[2];
};

// Writes 2 x count vertices in camera space (count >= 2; callers check).
void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count);
// The ribbon built into a chunk of the dynamic buffer for the camera, the input points widening
// bounds; the output fields of the parameters are cleared again. False when no chunk is free.
bool BuildLineStripChunk(DynamicVBO& vbo, LineParameters& parameters, const Vector3f* points, int count,
                         const Matrix4x4f& worldToCamera, MinMaxAABB& bounds);
// Draws the built chunk from camera space with the renderer's property block.
void DrawLineStripChunk(DynamicVBO& vbo, const BaseRenderer& renderer, const Matrix4x4f& cameraToWorld,
                        const VertexChannelBindings& channels);

enum
{
    kLineVertexChannels = 13, // position, colour, UV0
};

class LineRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(LineRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    LineRenderer(int memLabel, int creationMode);
    ~LineRenderer() override;
    static void InitializeClass();
    static void CleanupClass() {}

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;

    // Negative counts log an error and count as 0.
    void SetVertexCount(int count);
    int GetVertexCount() const { return int(m_Positions.Size()); }
    void SetPosition(int index, const Vector3f& position);
    const Vector3f& GetPosition(int index) const { return m_Positions[uint32_t(index)]; }
    void SetWidth(float startWidth, float endWidth);
    void SetColors(const ColorRGBAf& start, const ColorRGBAf& end);
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool useWorldSpace);
    const LineParameters& GetParameters() const { return m_Parameters; }

private:
    bool m_UseWorldSpace;
    LineParameters m_Parameters;
    DynamicArray<Vector3f> m_Positions;
};

// A float colour as the line stores it: clamped, times 255, rounded; no colour-space change.
ColorRGBAByte LineColorToByte(const ColorRGBAf& color);
