#pragma once
// WindZone (182): directional wind along the game object's forward axis, or spherical wind out
// of its position with a falloff to a radius, pulsing over time. Enabled zones sit in the wind
// manager, which sums their wind on a box. Main thread only.
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/objects/Behaviour.h"

class WindZone;

enum WindZoneMode
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1,
};

class WindZone : public Behaviour
{
    DECLARE_OBJECT_CLASS(WindZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    WindZone(int memLabel, int creationMode);
    ~WindZone() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    // (x, y, z) a direction times a strength; w the turbulence.
    Vector4f WindForBounds(const AABB& bounds, float time) const;

    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetWindMain() const { return m_WindMain; }
    void SetWindMain(float value) { m_WindMain = value; }
    float GetWindTurbulence() const { return m_WindTurbulence; }
    void SetWindTurbulence(float value) { m_WindTurbulence = value; }
    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }
    void SetWindPulseMagnitude(float value) { m_WindPulseMagnitude = value; }
    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }
    void SetWindPulseFrequency(float value) { m_WindPulseFrequency = value; }

    // The manager's list links.
    WindZone* m_Previous;
    WindZone* m_Next;
    bool m_Linked;

private:
    int m_Mode;
    float m_Radius;
    float m_WindMain;
    float m_WindTurbulence;
    float m_WindPulseMagnitude;
    float m_WindPulseFrequency;
};

// The enabled zones, newest first; sums walk from the oldest.
class WindManager
{
public:
    // Summed over every zone at the time since the level loaded.
    Vector4f WindForBounds(const AABB& bounds) const;
    WindZone* GetFirst() const { return m_Head; }
    void Link(WindZone& zone);
    void Unlink(WindZone& zone);

private:
    WindZone* m_Head = nullptr;
};

WindManager& GetWindManager();
