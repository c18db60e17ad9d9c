/*
 * Keeps the scene's list of baked lightmaps and, beside it, a parallel list of device texture ids.
 * Loading, replacing and appending all finish with the same full rebuild of the ids, so entry i of
 * the ids describes entry i of the lightmap records. The light-probe set is held only as an
 * instance id and looked up when asked for. LightProbeGroup, at the end, adds no serialized data
 * to that of its base.
 */
#include "Runtime/textures/LightmapSettings.h"

#include <algorithm>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"

const char* const kLightmapsModeNames[kLightmapsModeCount] = {"Single Lightmaps", "Dual Lightmaps",
                                                              "Directional Lightmaps", "RNM"};

namespace
{
TextureID IDOfLightmap(const PPtr<Texture2D>& reference)
{
    const Texture2D* texture = reference;
    return texture ? texture->GetTextureID() : 0;
}
} // namespace

LightmapSettings::LightmapSettings(int memLabel, int creationMode)
    : Super(memLabel, creationMode), m_LightmapsMode(kDualLightmapsMode), m_BakedColorSpace(0),
      m_UseDualLightmapsInForward(false)
{
}

LightmapSettings::~LightmapSettings() {}

// The texture id list is derived data and is not stored; OnLoaded rebuilds it once the references
// have been read.
template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

void LightmapSettings::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    UpdateLightmapTextureIds();
}

Object* LightmapSettings::GetLightProbes() const
{
    // The class of the probe set is known here only by its id 197, so the lookup goes by instance
    // id and class id and hands back a plain Object.
    return ResolveInstanceIDOfClass(m_LightProbes.GetInstanceID(),
                                    LightProbesReferenceType::GetClassIDStatic());
}

void LightmapSettings::SetLightProbes(Object* lightProbes)
{
    m_LightProbes.SetInstanceID(lightProbes ? lightProbes->GetInstanceID() : 0);
}

void LightmapSettings::SetLightmaps(const LightmapData* lightmaps, int count)
{
    // A negative count is taken as 0 and empties the list. The source must not point into
    // m_Lightmaps, because assign replaces the elements it would be reading.
    m_Lightmaps.assign(lightmaps, lightmaps + std::max(0, count));
    UpdateLightmapTextureIds();
}

void LightmapSettings::AppendLightmaps(const LightmapData* lightmaps, int count)
{
    const int current = int(m_Lightmaps.size());
    int appended = count;
    if (current + count > kMaxLightmaps)
    {
        // With 250 lightmaps present and 10 requested, 4 are appended. When the list already holds
        // 254 or more, max keeps the result at 0 and the return below leaves the list untouched.
        appended = std::max(0, kMaxLightmaps - current);
        const std::string message = FormatString(
            "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only "
            "%i lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
            count, int(kMaxLightmaps), appended);
        LogMessage(message.c_str(), 0, "", __LINE__, 1, GetInstanceID());
    }
    if (appended <= 0)
        return;
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps, lightmaps + appended);
    UpdateLightmapTextureIds();
}

void LightmapSettings::UpdateLightmapTextureIds()
{
    m_LightmapTextureIDs.clear();
    m_LightmapTextureIDs.resize(m_Lightmaps.size(), TextureIDs{0, 0, 0});
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const LightmapData& data = m_Lightmaps[i];
        // The ids are a snapshot: a reference that yields no texture now keeps 0 until the next
        // rebuild, even if the texture turns up later.
        m_LightmapTextureIDs[i] = {IDOfLightmap(data.m_Lightmap), IDOfLightmap(data.m_IndirectLightmap),
                                   IDOfLightmap(data.m_ThirdLightmap)};
    }
}

LightmapSettings* GetLightmapSettings()
{
    return DynamicObjectCast<LightmapSettings>(GetGameManagerIfExists(kLightmapSettingsSlot));
}

LightProbeGroup::LightProbeGroup(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
    // A new group is enabled; the behaviour base starts disabled.
    m_Enabled = 1;
}

LightProbeGroup::~LightProbeGroup() {}

template <class TransferFunction> void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbeGroup)
