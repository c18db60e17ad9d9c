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
#include "Tools/ToolConsole.h"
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

namespace
{
struct Options
{
    std::string mode, home, password;
    int port = -1, frames = -1, level = 2;
    bool views = false;
    ServiceEndpoint master;
};

// A wrong command line: what is wrong, then the usage.
int Wrong(const std::string& what)
{
    return tool_usage::Wrong(kUsage, what);
}

// The command line into `o`; -1 when it is whole, else the status to end with.
int ParseOptions(int argc, char** argv, Options& o)
{
    if (argc < 2)
        return Wrong("missing the mode: server or client");
    o.mode = argv[1];
    if (o.mode != "server" && o.mode != "client")
        return Wrong("bad mode '" + o.mode + "' (server or client)");
    tool_usage::Arguments args(kUsage, argc, argv, 2);
    // A whole number in decimal digits only, the whole argument (not " 5", "+5" or "5x").
    auto whole = [&args](unsigned long long low, unsigned long long high, int& out, const char* allowed = "")
    {
        unsigned long long value = 0;
        if (!args.Digits(low, high, value, allowed))
            return false;
        out = static_cast<int>(value);
        return true;
    };
    while (args.Next())
    {
        const char* value = nullptr;
        if (args.Is("--views"))
            o.views = true;
        else if (args.Is("--home") && args.Path(value))
            o.home = value;
        else if (args.Is("--password-file") && args.Path(value))
        {
            if (!ReadFirstLine(value, o.password))
                return Usage();
        }
        else if (!((args.Is("--port") && whole(1, 65535, o.port, "a port from 1 to 65535")) ||
                   (args.Is("--frames") && whole(1, 1000000, o.frames)) ||
                   (args.Is("--log-level") && whole(0, 2, o.level, "0, 1 or 2")) ||
                   (args.Is("--master-server") && args.Text(value, "HOST:PORT") &&
                    (ParseServiceEndpoint(value, o.master) || args.Bad("HOST:PORT")))))
            return args.Wrong();
    }
    for (const char* missing :
         {o.port < 0 ? "--port" : "", o.frames < 0 ? "--frames" : "", o.home.empty() ? "--home" : ""})
        if (*missing)
            return Wrong(std::string("missing ") + missing);
    return -1;
}

// The scene object "Mover" and the prefab "Ship" of --views; false when they cannot be made.
bool AddViews(NetworkManager& manager, NetworkView*& mover, Velto::GameObject*& ship)
{
    NetworkViewScriptHooks hooks;
    hooks.invokeRPC = &PrintCall;
    SetNetworkViewScriptHooks(hooks);
    manager.GetSession().RegisterRPCName("Hit");
    mover = AddViewedObject("Mover");
    NetworkView* shipView = AddViewedObject("Ship");
    if (!mover || !shipView)
        return false;
    mover->SetViewID(NetworkViewID::Scene(0, 1));
    ship = shipView->GetGameObject();
    shipView->SetEnabled(false); // the prefab itself takes no part
    GUID guid;
    guid.data[0] = 1;
    guid.data[1] = 2;
    guid.data[2] = 3;
    guid.data[3] = 4;
    manager.RegisterPrefab(guid, *ship);
    return true;
}

// The master server interface of --master-server, printing its notifications; null when it cannot
// be made.
MasterServerInterface* AddMasterServer(const ServiceEndpoint& master)
{
    SetServiceEndpoint(kMasterServerService, master);
    MasterServerInterface* masterServer =
        dynamic_cast<MasterServerInterface*>(Object::CreateByClassID(kClassIDMasterServerInterface));
    if (!masterServer || !masterServer->GetClient())
        return nullptr;
    SetGameManagerByIndex(kMasterServerInterfaceSlot, masterServer);
    SystemAddress address;
    address.port = master.port;
    masterServer->GetClient()->SetAddress(address);
    masterServer->GetClient()->SetNotifyHook(
        [](const char* message, int argument)
        {
            std::printf("master %s %d\n", message, argument);
            std::fflush(stdout);
        });
    return masterServer;
}

// Prints the session's notifications; a server with views calls "Hit" on each player that connects.
void PrintNotifications(NetworkManagerCore& session, const Options& o)
{
    session.SetNotifyHook(
        [&session, &o](const char* message, bool hasArgument, int argument)
        {
            if (hasArgument)
                std::printf("notify %s %d\n", message, argument);
            else
                std::printf("notify %s\n", message);
            std::fflush(stdout);
            if (o.views && o.mode == "server" && std::strcmp(message, "OnPlayerConnected") == 0)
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
}

// The frames of the run: the session pumped, the host list printed once it comes (asked again every
// 50 frames), the Mover moved and Ships instantiated by a server with views, what a client with views
// sees printed.
void RunFrames(NetworkManager& manager, MasterServerInterface* masterServer, const Options& o,
               NetworkView* mover, Velto::GameObject* ship)
{
    NetworkManagerCore& session = manager.GetSession();
    MasterServerClient* hosts = masterServer ? masterServer->GetClient() : nullptr;
    bool listed = false;
    size_t knownViews = session.GetAllViews().size();
    int instantiated = 0;
    for (int frame = 0; frame < o.frames; ++frame)
    {
        manager.FrameUpdateHook();
        if (masterServer)
            masterServer->FrameUpdateHook();
        if (hosts && o.mode == "client" && !listed && !hosts->PollHostList().empty())
        {
            listed = true;
            for (const HostData& h : hosts->PollHostList())
                std::printf("host %s \"%s\" %d/%d port %d %s \"%s\" addresses %zu\n", h.gameType.c_str(),
                            h.gameName.c_str(), h.connectedPlayers, h.playerLimit, h.port,
                            h.passwordProtected ? "password" : "open", h.comment.c_str(), h.ip.size());
            std::fflush(stdout);
        }
        else if (hosts && o.mode == "client" && !listed && frame % 50 == 49)
            hosts->QueryHostList("netprobe");
        if (o.views && o.mode == "server")
        {
            mover->GetGameObject()->GetTransform()->SetLocalPosition(
                Vector3f(0.1F * static_cast<float>(frame), 1, 0));
            if (static_cast<int>(session.GetPlayers().size()) > instantiated)
            {
                ++instantiated;
                manager.Instantiate(*ship, Vector3f(0, 0, static_cast<float>(instantiated)), Quaternionf(),
                                    0);
            }
        }
        if (o.views && o.mode == "client")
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
}
} // namespace

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    Options o;
    const int wrong = ParseOptions(argc, argv, o);
    if (wrong >= 0)
        return wrong;
    struct stat folder;
    if ((mkdir(o.home.c_str(), 0700) != 0 && errno != EEXIST) || stat(o.home.c_str(), &folder) != 0 ||
        !S_ISDIR(folder.st_mode))
    {
        std::fprintf(stderr, "netprobe: the home folder %s can not be made or is no folder\n",
                     o.home.c_str());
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
    session.SetDebugLevel(o.level);
    session.SetBindAddress("127.0.0.1");
    PrintNotifications(session, o);

    NetworkView* mover = nullptr;
    Velto::GameObject* ship = nullptr;
    if (o.views && !AddViews(*manager, mover, ship))
        return 1;
    MasterServerInterface* masterServer = nullptr;
    if (!o.master.host.empty() && !(masterServer = AddMasterServer(o.master)))
        return 1;
    MasterServerClient* hosts = masterServer ? masterServer->GetClient() : nullptr;

    int result = 0;
    if (hosts && o.mode == "client")
        hosts->QueryHostList("netprobe");
    else if (o.mode == "server")
    {
        session.SetIncomingPassword(o.password);
        result = session.InitializeServer(4, o.port, false);
    }
    else
        result = session.ConnectToSingleIP("127.0.0.1", o.port, 0, o.password);
    std::printf("%s start %d\n", o.mode.c_str(), result);
    std::fflush(stdout);
    if (result != 0)
        return 1;
    if (hosts && o.mode == "server")
        hosts->RegisterHost("netprobe", "probe game", "from netprobe");
    RunFrames(*manager, masterServer, o, mover, ship);
    if (hosts && o.mode == "server")
        hosts->UnregisterHost();
    session.Disconnect(200, true);
    std::printf("%s end\n", o.mode.c_str());
    if (masterServer)
    {
        SetGameManagerByIndex(kMasterServerInterfaceSlot, nullptr);
        DeleteObject(masterServer);
    }
    SetGameManagerByIndex(kNetworkManagerSlot, nullptr);
    DeleteObject(manager);
    return 0;
}
