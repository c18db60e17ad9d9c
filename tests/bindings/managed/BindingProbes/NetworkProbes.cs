using System;
using System.Reflection;
using VeltoEngine;
using static ProbeAnswers;

// The network identifiers from script code; each probe answers what it saw joined with "|".
public static class NetworkProbes
{
    static NetworkViewID ViewID(uint levelPrefix, uint id, uint kind)
    {
        object boxed = new NetworkViewID();
        Type type = typeof(NetworkViewID);
        BindingFlags flags = BindingFlags.NonPublic | BindingFlags.Instance;
        type.GetField("levelPrefix", flags).SetValue(boxed, levelPrefix);
        type.GetField("id", flags).SetValue(boxed, id);
        type.GetField("kind", flags).SetValue(boxed, kind);
        return (NetworkViewID)boxed;
    }

    public static string Players()
    {
        NetworkPlayer made = new NetworkPlayer("x", 1);
        return made + "|" + made.GetHashCode() + "|" + (made == NetworkPlayer.unassigned) + "|" +
               made.Equals(new NetworkPlayer()) + "|" + made.Equals(null) + "|" + made.Equals(0) + "|" +
               NetworkPlayer.unassigned + "|" + made.ipAddress.Length + "|" + made.port + "|" + made.guid;
    }

    public static string ViewIDs()
    {
        NetworkViewID scene = ViewID(3, 7, 1);
        NetworkViewID allocated = ViewID(0, 12, 0);
        return ViewID(1, 2, 3).GetHashCode() + "|" + NetworkViewID.unassigned.GetHashCode() + "|" + scene + "|" +
               allocated + "|" + (scene == ViewID(3, 7, 1)) + "|" + (scene != allocated) + "|" +
               scene.Equals(ViewID(3, 7, 1)) + "|" + scene.Equals(new NetworkPlayer()) + "|" +
               (NetworkViewID.unassigned == new NetworkViewID()) + "|" + scene.isMine + "|" + scene.owner;
    }

    public static string PingAfterDestroy()
    {
        Ping ping = new Ping("127.0.0.1");
        string before = ping.ip;
        ping.DestroyPing();
        ping.DestroyPing();
        Ping none = null;
        return before + "|" + ping.isDone + "|" + ping.time + "|[" + ping.ip + "]|" +
               CatchFullName(() => { bool done = none.isDone; });
    }
}

public static class MasterServerProbes
{
    public static string RegisterWithoutType()
    {
        MasterServer.RegisterHost("", "g");
        return MasterServer.port + "|" + MasterServer.updateRate + "|" + MasterServer.dedicatedServer;
    }

    public static string Hosts()
    {
        HostData[] hosts = MasterServer.PollHostList();
        string text = hosts.Length.ToString();
        foreach (HostData h in hosts)
            text += "|" + h.useNat + "," + h.gameType + "," + h.gameName + "," + h.connectedPlayers + "," +
                    h.playerLimit + "," + string.Join("+", h.ip) + "," + h.port + "," + h.passwordProtected + "," +
                    h.comment + "," + h.guid;
        HostData made = new HostData();
        made.passwordProtected = true;
        made.useNat = false;
        return text + "|" + made.passwordProtected + "," + made.useNat;
    }

    public static string Settings()
    {
        MasterServer.ipAddress = "127.0.0.1";
        MasterServer.port = 23500;
        MasterServer.updateRate = 3;
        MasterServer.dedicatedServer = true;
        string text = MasterServer.ipAddress + "|" + MasterServer.port + "|" + MasterServer.updateRate + "|" +
                      MasterServer.dedicatedServer;
        MasterServer.ClearHostList();
        return text + "|" + MasterServer.PollHostList().Length;
    }
}

public static class SessionProbes
{
    public static string Start()
    {
        NetworkConnectionError started = Network.InitializeServer(4, 0, false);
        return started + "|" + Network.peerType + "|" + Network.isServer + "|" + Network.isClient + "|" +
               Network.player + "|" + Network.connections.Length + "|" + Network.maxConnections + "|" +
               CatchFullName(() => Network.Connect((HostData)null)) + "|" +
               CatchFullName(() => Network.Connect(new HostData()));
    }

    public static string RemoveGroup(string group)
    {
        Network.RemoveRPCs(Network.player, int.Parse(group));
        return "removed";
    }

    public static string TesterSettings()
    {
        Network.connectionTesterIP = "127.0.0.1";
        Network.connectionTesterPort = 9;
        return Network.connectionTesterIP + ":" + Network.connectionTesterPort + "|" + Network.TestConnection() +
               "|" + Network.TestConnectionNAT();
    }

    public static string Stop()
    {
        Network.Disconnect();
        return Network.peerType + "|" + Network.player;
    }
}
