#pragma once
// The global master-server manager (slot 14): a registration and query client over the network
// manager's session, made when first needed, updated from the frame hook and reset on quit.
#include <memory>

#include "Runtime/network/MasterServerClient.h"
#include "Runtime/objects/GameManager.h"

class NetworkManagerCore;

class MasterServerInterface : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(MasterServerInterface, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    MasterServerInterface(int memLabel, int creationMode);
    ~MasterServerInterface() override;

    void FrameUpdateHook() override;
    void ApplicationQuitHook() override;

    // Null without a network manager.
    MasterServerClient* GetClient();

private:
    std::unique_ptr<MasterServerClient> m_Client;
    NetworkManagerCore* m_Session = nullptr;
};

MasterServerInterface* GetMasterServerInterfacePtr();
