#pragma once
// GraphicsSettings (30): the project's graphics settings, global manager slot 6. Its one field
// lists the shaders always included in a build; nothing reads it at run time beyond loading it.
// Its class start-up owns the process-wide render manager and puts the cameras into the player
// loop's rendering slot and the render targets' view of the window and current camera.
#include <vector>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/PPtr.h"
#include "Runtime/shaders/Shader.h"

class GraphicsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    GraphicsSettings(int memLabel, int creationMode);
    ~GraphicsSettings() override;

    // Creates the render manager and installs the camera passes; clean-up undoes both.
    static void InitializeClass();
    static void CleanupClass();

    const std::vector<PPtr<Shader>>& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    void SetAlwaysIncludedShaders(const std::vector<PPtr<Shader>>& shaders)
    {
        m_AlwaysIncludedShaders = shaders;
    }

private:
    std::vector<PPtr<Shader>> m_AlwaysIncludedShaders;
};

template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
}
