#pragma once
// The serialized sampler settings of a texture and their push to the device.
#include <cstdint>

struct GLTextureSettings
{
    int32_t m_FilterMode; // 0 nearest, 1 linear, 2 linear between mip levels
    int32_t m_Aniso;      // 0 counts as 1
    float m_MipBias;      // reaches the texture environments, not the device
    int32_t m_WrapMode;   // 0 repeat, 1 clamp to edge

    GLTextureSettings() { Reset(); }
    void Reset();
    // Filter into 0..2 and wrap into 0..1; the anisotropy and the bias are left alone.
    void CheckConsistency();
    // The effective anisotropy (clamped by the user limits) and the other settings to the device.
    void Apply(int textureID, int dimension, bool hasMipMap, int colorSpace) const;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};

// The clamps of GLTextureSettings::Apply. Out-of-range values are reported and kept.
void SetUserAnisoLimits(int minAniso, int maxAniso);
void GetUserAnisoLimits(int& minAniso, int& maxAniso);
