/*
 * Loads the scene's baked occlusion data, checks its indices against the object and portal lists,
 * and publishes pointers to the result for the renderer scene. The published source points into
 * this object, so it is withdrawn before the data is freed. The order is load, validate, publish:
 * SetPVSData does all three in one call, while a serialized read loads and validates in Transfer
 * and publishes in OnLoaded.
 */
#include "Runtime/camera/SceneSettings.h"

#include "Host/occlusion/OcclusionRuntime.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/objects/PPtrTransfer.h"

SceneSettings::SceneSettings(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_OcclusionData(nullptr), m_GatesValid(true)
{
}

SceneSettings::~SceneSettings()
{
    // The renderer scene lets go of the mapping before the data it points into is freed.
    if (GetSceneOcclusionSource() == &m_Source)
        SetSceneOcclusionSource(nullptr);
    FreeOcclusionData();
}

IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)

void SceneSettings::InitializeClass()
{
    CreateRendererScene();
    InstallOcclusionPortalHooks();
}

void SceneSettings::CleanupClass()
{
    // Hooks and source are withdrawn before the renderer scene is destroyed, the reverse of
    // start-up.
    SetOcclusionPortalHooks(nullptr);
    SetSceneOcclusionSource(nullptr);
    DestroyRendererScene();
}

void WriteOcclusionDataBytes(const occlusion::Data* data, std::vector<uint8_t>& out)
{
    out.clear();
    if (data != nullptr)
        data->WriteTo(out);
}

void SceneSettings::FreeOcclusionData()
{
    occlusion::FreeData(m_OcclusionData);
    m_OcclusionData = nullptr;
}

// Does not publish, because the lists may not be there yet: Transfer reads them after the bytes.
// Empty input just drops the old data and logs nothing.
void SceneSettings::LoadOcclusionData(const std::vector<uint8_t>& bytes)
{
    // Another SceneSettings may be the published one; its source is left alone.
    if (GetSceneOcclusionSource() == &m_Source)
        SetSceneOcclusionSource(nullptr);
    FreeOcclusionData();
    if (bytes.empty())
        return;
    occlusion::LoadStatus status = occlusion::kLoadOK;
    m_OcclusionData = occlusion::LoadData(bytes.data(), bytes.size(), &status);
    if (status == occlusion::kLoadDeprecated)
        ConsolePrintfWarning("%s", "Loading deprecated Occlusion Culling is not supported. Please rebake the "
                                   "occlusion culling data.");
    else if (m_OcclusionData == nullptr)
        VELTO_LOG_ERROR("The scene's occlusion data is damaged; the scene renders without occlusion culling");
}

// The object and portal lists have to be set before this call, since validation measures the
// indices against them and publishing takes the ids from them.
void SceneSettings::SetPVSData(const uint8_t* bytes, size_t size)
{
    LoadOcclusionData(std::vector<uint8_t>(bytes, bytes + size));
    ValidateIndices();
    Publish();
}

void SceneSettings::ValidateIndices()
{
    m_GatesValid = true;
    if (m_OcclusionData == nullptr)
        return;
    // The indices come from a file (possibly a downloaded bundle) and select list entries.
    const int objectCount = int(m_PVSObjectsArray.size());
    // A bad object index is only logged, once, and leaves the data and the gates in use.
    for (int i = 0; i < m_OcclusionData->GetStaticObjectCount(); ++i)
    {
        const int user = m_OcclusionData->GetStaticObjectUserIndex(i);
        if (user < 0 || user >= objectCount)
        {
            VELTO_LOG_ERROR("Occlusion data names a static object outside m_PVSObjectsArray; it is left out");
            break;
        }
    }
    const int portalCount = int(m_PVSPortalsArray.size());
    for (int g = 0; g < m_OcclusionData->GetGateCount(); ++g)
    {
        // Gate indices continue after the object list: with 10 objects and 3 portals, 10 to 12 are
        // valid and 12 is portal entry 2. The subtraction is done in 64 bits so that a very
        // negative index cannot wrap round to a valid entry.
        const int64_t entry = int64_t(m_OcclusionData->GetGateUserIndex(g)) - objectCount;
        if (entry < 0 || entry >= portalCount)
        {
            VELTO_LOG_ERROR(
                "Occlusion data names a portal outside m_PVSPortalsArray; its portals are ignored");
            m_GatesValid = false;
            return;
        }
    }
}

void SceneSettings::Publish()
{
    // The source holds raw pointers into these two vectors, so they may change only together with
    // a new publish. With unusable gates the portal list is published empty.
    m_ObjectIDs.clear();
    for (const PPtr<Renderer>& object : m_PVSObjectsArray)
        m_ObjectIDs.push_back(object.GetInstanceID());
    m_PortalIDs.clear();
    if (m_GatesValid)
        for (const PPtr<OcclusionPortal>& portal : m_PVSPortalsArray)
            m_PortalIDs.push_back(portal.GetInstanceID());
    m_Source = SceneOcclusionSource();
    m_Source.data = m_OcclusionData;
    m_Source.objects = m_ObjectIDs.data();
    m_Source.objectCount = int(m_ObjectIDs.size());
    m_Source.portals = m_PortalIDs.data();
    m_Source.portalCount = int(m_PortalIDs.size());
    // The renderer scene rebuilds its mapping before the next on-screen camera.
    SetSceneOcclusionSource(m_OcclusionData != nullptr ? &m_Source : nullptr);
}

void SceneSettings::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    Publish();
}

SceneSettings* GetSceneSettings()
{
    return DynamicObjectCast<SceneSettings>(GetGameManagerIfExists(kSceneSettingsSlot));
}
