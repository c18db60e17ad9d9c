#pragma once
// TrailRenderer (96): records its game object's world position whenever it has moved far enough
// and drops each point after the trail's lifetime; draws the points as a camera-facing ribbon
// from the object back to the oldest point with a five-colour gradient. It can destroy its game
// object once it has faded out.
#include <cstdint>
#include <list>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Color.h"
#include "Runtime/meshes/renderers/LineRenderer.h"
#include "Runtime/meshes/renderers/Renderer.h"

// Five colours, head to tail.
struct TrailGradient
{
    ColorRGBAByte m_Color[5];

    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Color[0], "m_Color[0]");
        transfer.Transfer(m_Color[1], "m_Color[1]");
        transfer.Transfer(m_Color[2], "m_Color[2]");
        transfer.Transfer(m_Color[3], "m_Color[3]");
        transfer.Transfer(m_Color[4], "m_Color[4]");
    }
};

class TrailRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    TrailRenderer(int memLabel, int creationMode);
    ~TrailRenderer() override;
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    void OnTrailTransformChanged(int changeMask);

    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetStartWidth() const { return m_Parameters.startWidth; }
    void SetStartWidth(float width) { m_Parameters.startWidth = width; }
    float GetEndWidth() const { return m_Parameters.endWidth; }
    void SetEndWidth(float width) { m_Parameters.endWidth = width; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    const TrailGradient& GetColors() const { return m_Colors; }
    TrailGradient& GetColors() { return m_Colors; }

    // Newest first.
    const std::list<Vector3f>& GetPoints() const { return m_Points; }
    const std::list<float>& GetTimes() const { return m_Times; }

private:
    bool m_WasMoved;
    bool m_HadPoints;
    std::list<Vector3f> m_Points;
    std::list<float> m_Times;
    MinMaxAABB m_Bounds;
    TrailGradient m_Colors;
    LineParameters m_Parameters;
    float m_Time;
    float m_MinVertexDistance;
    bool m_Autodestruct;
};
