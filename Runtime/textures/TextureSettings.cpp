#include "Runtime/textures/TextureSettings.h"

#include <algorithm>

#include "Runtime/core/log/Log.h"
#include "Runtime/gfx/GfxDevice.h"

namespace
{
int gUserMinAniso = 1;
int gUserMaxAniso = 16;
} // namespace

void GLTextureSettings::Reset()
{
    m_FilterMode = 1;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapMode = 0;
}

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::max(0, std::min(m_FilterMode, 2));
    m_WrapMode = std::max(0, std::min(m_WrapMode, 1));
}

void GLTextureSettings::Apply(int textureID, int dimension, bool hasMipMap, int /*colorSpace*/) const
{
    int aniso = 1;
    if (m_Aniso != 0 && m_FilterMode != 0)
        aniso = std::min(std::max(m_Aniso, gUserMinAniso), gUserMaxAniso);
    // Before graphics start there is nothing to apply them to: the upload applies them.
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return;
    // The devices here take no sRGB flag: the colour space goes with the upload.
    device->SetTextureParams(textureID, dimension, m_FilterMode, m_WrapMode, aniso, hasMipMap);
}

void SetUserAnisoLimits(int minAniso, int maxAniso)
{
    gUserMinAniso = minAniso;
    gUserMaxAniso = maxAniso;
    if (minAniso <= 0)
        VELTO_LOG_ERROR("gUserMinAniso < 1");
    if (maxAniso > 16)
        VELTO_LOG_ERROR("gUserMaxAniso > 16");
}

void GetUserAnisoLimits(int& minAniso, int& maxAniso)
{
    minAniso = gUserMinAniso;
    maxAniso = gUserMaxAniso;
}
