#pragma once
// The occlusion runtime the renderer scene and culling ask for: baked data loaded from bytes, its
// static objects (each with a user index and the gate it sits behind) and gates (each with a user
// index), a query object with a bindable gate-state bit buffer, a visibility query that lists the
// static objects whose gate is open, and a box test. There is no occlusion buffer here: every box
// passes. Main thread only.
//
// Data layout, little-endian: "VOCD", version (uint32), static-object count, gate count (uint32
// each), per static object its user index and gate (int32 each, gate -1 when none), per gate its
// user index (int32). Any other version is a deprecated format.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace occlusion
{
enum
{
    kDataVersion = 2,
    kQueryFailed = 5,
};

enum LoadStatus
{
    kLoadOK = 0,
    kLoadDeprecated = 1,
    kLoadInvalid = 2,
};

struct StaticObject
{
    int32_t userIndex;
    int32_t gate; // -1: always visible
};

class Data
{
public:
    int GetStaticObjectCount() const { return int(m_Objects.size()); }
    int GetStaticObjectUserIndex(int index) const { return m_Objects[size_t(index)].userIndex; }
    int GetStaticObjectGate(int index) const { return m_Objects[size_t(index)].gate; }
    int GetGateCount() const { return int(m_GateUserIndices.size()); }
    int GetGateUserIndex(int gate) const { return m_GateUserIndices[size_t(gate)]; }
    // Bytes the data takes when written back.
    size_t GetSize() const;
    void WriteTo(std::vector<uint8_t>& out) const;

private:
    friend Data* LoadData(const uint8_t*, size_t, LoadStatus*);
    friend Data* CreateData(const std::vector<StaticObject>&, const std::vector<int32_t>&);
    std::vector<StaticObject> m_Objects;
    std::vector<int32_t> m_GateUserIndices;
};

// Null with kLoadDeprecated for another version, kLoadInvalid for bytes that do not hold the
// layout (short, wrong magic, counts beyond the bytes, gates out of range).
Data* LoadData(const uint8_t* bytes, size_t size, LoadStatus* status);
Data* CreateData(const std::vector<StaticObject>& objects, const std::vector<int32_t>& gateUserIndices);
void FreeData(Data* data);

// One bit per gate, set when open; the caller owns the words.
struct GateStates
{
    explicit GateStates(int gateCount) : words(size_t((gateCount + 31) / 32), 0u) {}
    void Set(int gate, bool open)
    {
        const uint32_t bit = 1u << (gate & 31);
        if (open)
            words[size_t(gate) >> 5] |= bit;
        else
            words[size_t(gate) >> 5] &= ~bit;
    }
    bool Get(int gate) const { return (words[size_t(gate) >> 5] >> (gate & 31)) & 1u; }
    std::vector<uint32_t> words;
};

struct CameraSetup
{
    float worldToClip[16];
    float eye[3];
    int extraPlaneCount = 0;
};

class Query
{
public:
    explicit Query(const Data* data) : m_Data(data), m_Gates(nullptr) {}
    void BindGateStates(const GateStates* gates) { m_Gates = gates; }
    // Writes the static objects visible from the camera (every object whose gate is open, or that
    // has none) into out (capacity for every static object) and returns 0, or kQueryFailed.
    int QueryPortalVisibility(const CameraSetup& camera, int* out, int* outCount) const;
    // Against the occlusion buffer of the last query; there is none here, so every box passes.
    bool IsBoxVisible(const float min[3], const float max[3]) const;

private:
    const Data* m_Data;
    const GateStates* m_Gates;
};

// Test hook: a non-zero answer makes every query fail with it (0 restores normal answers).
void SetForcedQueryAnswer(int answer);
} // namespace occlusion
