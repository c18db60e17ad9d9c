#pragma once
// SceneSettings (29): the scene's baked occlusion data, level manager slot 17. It keeps the
// runtime's loaded data, the renderers that are its static objects and the portals that are its
// gates, checks the indices the data names against both lists when it loads, and publishes what
// holds up to the renderer scene. Its class start-up owns the renderer scene.
#include <cstdint>
#include <vector>

#include "Runtime/camera/OcclusionPortal.h"
#include "Runtime/camera/RendererScene.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/meshes/renderers/Renderer.h"

namespace occlusion
{
class Data;
}

class SceneSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(SceneSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    SceneSettings(int memLabel, int creationMode);
    ~SceneSettings() override;

    void OnLoaded(int loadMode) override;
    // Creates the renderer scene and installs the portal hooks; clean-up undoes both.
    static void InitializeClass();
    static void CleanupClass();

    // Takes the runtime's bytes; empty clears the data. Validates and publishes.
    void SetPVSData(const uint8_t* bytes, size_t size);
    void SetPVSObjects(const std::vector<PPtr<Renderer>>& objects) { m_PVSObjectsArray = objects; }
    void SetPVSPortals(const std::vector<PPtr<OcclusionPortal>>& portals) { m_PVSPortalsArray = portals; }
    const occlusion::Data* GetOcclusionData() const { return m_OcclusionData; }
    // False when the data named a portal outside the portal list: its gates are ignored.
    bool HasUsableGates() const { return m_GatesValid; }
    const std::vector<PPtr<Renderer>>& GetPVSObjects() const { return m_PVSObjectsArray; }
    const std::vector<PPtr<OcclusionPortal>>& GetPVSPortals() const { return m_PVSPortalsArray; }

private:
    void FreeOcclusionData();
    void LoadOcclusionData(const std::vector<uint8_t>& bytes);
    void ValidateIndices();
    void Publish();

    template <class TransferFunction> void TransferPVSData(TransferFunction& transfer);

    occlusion::Data* m_OcclusionData;
    std::vector<PPtr<Renderer>> m_PVSObjectsArray;
    std::vector<PPtr<OcclusionPortal>> m_PVSPortalsArray;
    bool m_GatesValid;
    // What the renderer scene reads: instance ids of both lists.
    std::vector<int> m_ObjectIDs;
    std::vector<int> m_PortalIDs;
    SceneOcclusionSource m_Source;
};

SceneSettings* GetSceneSettings();

// The runtime's bytes of the loaded data (empty without data).
void WriteOcclusionDataBytes(const occlusion::Data* data, std::vector<uint8_t>& out);

template <class TransferFunction> void SceneSettings::TransferPVSData(TransferFunction& transfer)
{
    std::vector<uint8_t> bytes;
    if (!transfer.IsReading())
        WriteOcclusionDataBytes(m_OcclusionData, bytes);
    transfer.Transfer(bytes, "m_PVSData");
    transfer.Align();
    if (transfer.IsReading())
        LoadOcclusionData(bytes);
}

template <class TransferFunction> void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferPVSData(transfer);
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
    if (transfer.IsReading())
        ValidateIndices();
}
