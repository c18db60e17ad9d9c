// netprobe server|client --port P --home DIR --frames N [--password-file FILE] [--log-level L] [--views]
//          [--master-server HOST:PORT]
// Runs one network session for N frames of 10 ms, pumping it each frame, and prints every
// notification as "notify NAME [ARG]". The server disconnects after its last frame; the client
// connects to 127.0.0.1:P. The password is the first line of FILE (kept off the command line, which
// other users can read); it is never printed.
// With --views both sides hold a scene object "Mover" with a network view on its Transform and a
// prefab "Ship": the server moves the Mover each frame, calls "Hit" (int) on it and instantiates a
// Ship for each new player; the client prints the Mover's position every 30 frames, each arriving
// call and each instantiated object.
// With --master-server the server registers as game type "netprobe" and the client, instead of
// connecting, asks for the host list until it arrives and prints each host as "host ...". Master
// server notifications print as "master NAME ARG".
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "Host/app/AtomicFile.h"
#include "Host/peerkit/ServiceEndpoints.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/network/MasterServerInterface.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Tools/ToolUsage.h"

namespace
{
const char kUsage[] = "usage: netprobe server|client --port P --home DIR --frames N [--password-file FILE] "
                      "[--log-level 0|1|2] [--views] [--master-server HOST:PORT]\n";

int Usage()
{
    return tool_usage::Wrong(kUsage);
}

// Stands in for a script's "Hit(int, NetworkMessageInfo)".
void PrintCall(Velto::GameObject& gameObject, const std::string& name, BitStream& arguments,
               const NetworkMessageInfo& info)
{
    int32_t value = 0;
    arguments.ReadI32(value);
    std::printf("rpc %s %d on %s from %d%s\n", name.c_str(), value, gameObject.GetName(), info.sender,
                info.timestamp > 0 ? " stamped" : "");
    std::fflush(stdout);
}

NetworkView* AddViewedObject(const char* name)
{
    Velto::GameObject* object = CreateGameObjectWithComponents(name, "Transform", "NetworkView", nullptr);
    return object ? DynamicObjectCast<NetworkView>(object->FindComponentOfClass(kClassIDNetworkView))
                  : nullptr;
}

bool ReadFirstLine(const char* path, std::string& out)
{
    std::string text;
    std::string reason;
    if (!ReadWholeFile(path, &text, &reason, 1 << 20))
    {
        std::fprintf(stderr, "netprobe: cannot read the password file %s (%s)\n", path, reason.c_str());
        return false;
    }
    out = text.substr(0, text.find('\n'));
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    if (argc < 2)
        return Usage();
    const std::string mode = argv[1];
    if (mode != "server" && mode != "client")
        return Usage();
    int port = -1, frames = -1, level = 2;
    bool views = false;
    std::string home, password;
    ServiceEndpoint master;
    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--views")
        {
            views = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        if (option == "--port"            ? !tool_usage::ParseInt(value, 1, 65535, port)
            : option == "--frames"        ? !tool_usage::ParseInt(value, 1, 1000000, frames)
            : option == "--log-level"     ? !tool_usage::ParseInt(value, 0, 2, level)
            : option == "--home"          ? !tool_usage::IsPath((home = value).c_str())
            : option == "--password-file" ? !tool_usage::IsPath(value) || !ReadFirstLine(value, password)
            : option == "--master-server" ? !ParseServiceEndpoint(value, master)
                                          : true)
        {
            std::fprintf(stderr, "netprobe: bad option %s\n", option.c_str());
            return Usage();
        }
    }
    if (port < 0 || frames < 0 || home.empty())
        return Usage();
    struct stat folder;
    if ((mkdir(home.c_str(), 0700) != 0 && errno != EEXIST) || stat(home.c_str(), &folder) != 0 ||
        !S_ISDIR(folder.st_mode))
    {
        std::fprintf(stderr, "netprobe: the home folder %s can not be made or is no folder\n", home.c_str());
        return 1;
    }

    RegisterNetworkClasses();
    RegisterInputClasses();
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    Velto::GameObject::InitializeMessageIdentifiers();
    GetManagerTable().InitializeClassIDs();
    NetworkManager* manager = dynamic_cast<NetworkManager*>(Object::CreateByClassID(kClassIDNetworkManager));
    if (!manager)
        return 1;
    SetGameManagerByIndex(kNetworkManagerSlot, manager);
    NetworkManagerCore& session = manager->GetSession();
    session.SetDebugLevel(level);
    session.SetBindAddress("127.0.0.1");
    session.SetNotifyHook(
        [&](const char* message, bool hasArgument, int argument)
        {
            if (hasArgument)
                std::printf("notify %s %d\n", message, argument);
            else
                std::printf("notify %s\n", message);
            std::fflush(stdout);
            if (views && mode == "server" && std::strcmp(message, "OnPlayerConnected") == 0)
            {
                std::vector<NetworkViewBase*> all = session.GetAllViews();
                for (NetworkViewBase* view : all)
                    if (view->GetViewID() == NetworkViewID::Scene(0, 1))
                        session.RPC(*view, "Hit", kRPCOthersBuffered,
                                    [argument](BitStream& s)
                                    {
                                        s.WriteI32(argument * 10);
                                        return true;
                                    });
            }
        });

    NetworkView* mover = nullptr;
    Velto::GameObject* ship = nullptr;
    if (views)
    {
        NetworkViewScriptHooks hooks;
        hooks.invokeRPC = &PrintCall;
        SetNetworkViewScriptHooks(hooks);
        session.RegisterRPCName("Hit");
        mover = AddViewedObject("Mover");
        NetworkView* shipView = AddViewedObject("Ship");
        if (!mover || !shipView)
            return 1;
        mover->SetViewID(NetworkViewID::Scene(0, 1));
        ship = shipView->GetGameObject();
        shipView->SetEnabled(false); // the prefab itself takes no part
        GUID guid;
        guid.data[0] = 1;
        guid.data[1] = 2;
        guid.data[2] = 3;
        guid.data[3] = 4;
        manager->RegisterPrefab(guid, *ship);
    }

    MasterServerInterface* masterServer = nullptr;
    MasterServerClient* hosts = nullptr;
    if (!master.host.empty())
    {
        SetServiceEndpoint(kMasterServerService, master);
        masterServer =
            dynamic_cast<MasterServerInterface*>(Object::CreateByClassID(kClassIDMasterServerInterface));
        if (!masterServer || !(hosts = masterServer->GetClient()))
            return 1;
        SetGameManagerByIndex(kMasterServerInterfaceSlot, masterServer);
        SystemAddress address;
        address.port = master.port;
        hosts->SetAddress(address);
        hosts->SetNotifyHook(
            [](const char* message, int argument)
            {
                std::printf("master %s %d\n", message, argument);
                std::fflush(stdout);
            });
    }

    int result = 0;
    if (hosts && mode == "client")
        hosts->QueryHostList("netprobe");
    else if (mode == "server")
    {
        session.SetIncomingPassword(password);
        result = session.InitializeServer(4, port, false);
    }
    else
        result = session.ConnectToSingleIP("127.0.0.1", port, 0, password);
    std::printf("%s start %d\n", mode.c_str(), result);
    std::fflush(stdout);
    if (result != 0)
        return 1;
    if (hosts && mode == "server")
        hosts->RegisterHost("netprobe", "probe game", "from netprobe");
    bool listed = false;
    size_t knownViews = session.GetAllViews().size();
    int instantiated = 0;
    for (int frame = 0; frame < frames; ++frame)
    {
        manager->FrameUpdateHook();
        if (masterServer)
            masterServer->FrameUpdateHook();
        if (hosts && mode == "client" && !listed && !hosts->PollHostList().empty())
        {
            listed = true;
            for (const HostData& h : hosts->PollHostList())
                std::printf("host %s \"%s\" %d/%d port %d %s \"%s\" addresses %zu\n", h.gameType.c_str(),
                            h.gameName.c_str(), h.connectedPlayers, h.playerLimit, h.port,
                            h.passwordProtected ? "password" : "open", h.comment.c_str(), h.ip.size());
            std::fflush(stdout);
        }
        else if (hosts && mode == "client" && !listed && frame % 50 == 49)
            hosts->QueryHostList("netprobe");
        if (views && mode == "server")
        {
            mover->GetGameObject()->GetTransform()->SetLocalPosition(
                Vector3f(0.1F * static_cast<float>(frame), 1, 0));
            if (static_cast<int>(session.GetPlayers().size()) > instantiated)
            {
                ++instantiated;
                manager->Instantiate(*ship, Vector3f(0, 0, static_cast<float>(instantiated)), Quaternionf(),
                                     0);
            }
        }
        if (views && mode == "client")
        {
            if (frame % 30 == 0 && session.GetPeerType() == kClient)
            {
                const Vector3f& p = mover->GetGameObject()->GetTransform()->GetLocalPosition();
                std::printf("position %.1f %.1f %.1f\n", p.x, p.y, p.z);
            }
            const std::vector<NetworkViewBase*>& all = session.GetAllViews();
            for (size_t i = knownViews; i < all.size(); ++i)
                if (NetworkView* view = dynamic_cast<NetworkView*>(all[i]))
                    std::printf("instantiated %s %s\n", view->GetGameObject()->GetName(),
                                ViewIDToString(view->GetViewID()).c_str());
            knownViews = all.size();
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (hosts && mode == "server")
        hosts->UnregisterHost();
    session.Disconnect(200, true);
    std::printf("%s end\n", mode.c_str());
    if (masterServer)
    {
        SetGameManagerByIndex(kMasterServerInterfaceSlot, nullptr);
        DeleteObject(masterServer);
    }
    SetGameManagerByIndex(kNetworkManagerSlot, nullptr);
    DeleteObject(manager);
    return 0;
}
