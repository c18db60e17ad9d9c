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

// Script values through the engine's packers: one writing, one reading the same bits.
public static class BitStreamProbes
{
    static BitStream Stream(IntPtr packer)
    {
        BitStream stream = new BitStream();
        typeof(BitStream).GetField("m_Ptr", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(stream, packer);
        return stream;
    }

    static void Values(BitStream stream, ref bool flag, ref char c, ref short s, ref int i, ref float f,
                       ref Vector3 v, ref Quaternion q, ref NetworkViewID id, ref NetworkPlayer p, ref string text)
    {
        stream.Serialize(ref flag);
        stream.Serialize(ref c);
        stream.Serialize(ref s);
        stream.Serialize(ref i);
        stream.Serialize(ref f);
        stream.Serialize(ref v, 0.5F);
        stream.Serialize(ref q);
        stream.Serialize(ref id);
        stream.Serialize(ref p);
        stream.Serialize(ref text);
    }

    public static string RoundTrip(IntPtr writer, IntPtr reader)
    {
        BitStream w = Stream(writer);
        bool flag = true;
        char c = '\u1234';
        short s = -2;
        int i = 70000;
        float f = 1.5F;
        Vector3 v = new Vector3(1, 2, 3);
        Quaternion q = new Quaternion(0, 0, 0, 1);
        NetworkViewID id = NetworkViewID.unassigned;
        object boxed = new NetworkPlayer();
        typeof(NetworkPlayer).GetField("index", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, 4);
        NetworkPlayer p = (NetworkPlayer)boxed;
        string text = "héllo";
        string sides = w.isReading + "," + w.isWriting;
        Values(w, ref flag, ref c, ref s, ref i, ref f, ref v, ref q, ref id, ref p, ref text);

        BitStream r = Stream(reader);
        sides += "," + r.isReading + "," + r.isWriting;
        bool flag2 = false;
        char c2 = '\uAB00';
        short s2 = 0;
        int i2 = 0;
        float f2 = 0;
        Vector3 v2 = Vector3.zero;
        Quaternion q2 = new Quaternion(1, 1, 1, 1);
        NetworkViewID id2 = NetworkViewID.unassigned;
        NetworkPlayer p2 = new NetworkPlayer();
        string text2 = null;
        Values(r, ref flag2, ref c2, ref s2, ref i2, ref f2, ref v2, ref q2, ref id2, ref p2, ref text2);
        return sides + "|" + flag2 + "|" + ((int)c2).ToString("X4") + "|" + s2 + "|" + i2 + "|" + f2 + "|" +
               v2.x + "," + v2.y + "," + v2.z + "|" + q2.w + "|" + (id2 == id) + "|" + p2 + "|" + text2;
    }

    public static string NullStream()
    {
        BitStream stream = new BitStream();
        int i = 1;
        bool b = true;
        string text = "x";
        BitStream none = null;
        return Catch(() => stream.Serialize(ref i)) + "|" + Catch(() => stream.Serialize(ref b)) + "|" +
               Catch(() => stream.Serialize(ref text)) + "|" + Catch(() => { bool reading = stream.isReading; }) +
               "|" + CatchFullName(() => none.Serialize(ref i));
    }

    public static string UnassignedMessageInfo()
    {
        NetworkMessageInfo info = new NetworkMessageInfo();
        return (info.networkView == null) + "|" + info.timestamp + "|" + info.sender;
    }
}

// The RPC end point of the view tests: Hit takes the call, Miss lacks the attribute.
public class RPCTarget : MonoBehaviour
{
    public static string heard = "";
    // Its state also carries a string longer than a network stream takes.
    bool longName;

    [RPC]
    void Hit(int damage, NetworkMessageInfo info)
    {
        heard += "Hit " + damage + " from " + info.sender + " view " + (info.networkView == networkView) + ";";
    }

    void Miss(int damage) {}

    [RPC]
    void Aim(Vector3[] points, string who)
    {
        heard += "Aim " + points.Length + " " + points[2].z + " " + who + ";";
    }

    [RPC]
    void Names(string[] names) {}

    void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
    {
        int hp = 7;
        stream.Serialize(ref hp);
        heard += (stream.isWriting ? "wrote " : "read ") + hp + ";";
        if (longName)
        {
            string name = new string('n', 5001);
            stream.Serialize(ref name);
        }
    }

    // A network-instantiated clone has its view id before the scripts hear of it; the message
    // names no view.
    void OnNetworkInstantiate(NetworkMessageInfo info)
    {
        heard += "Instantiated " + gameObject.name + " from " + info.sender + " at " + (info.timestamp >= 0) +
                 " own " + networkView.viewID + " info view " + (info.networkView == null) + ";";
    }

    public string Call(string what)
    {
        heard = "";
        switch (what)
        {
        case "longName": longName = true; break;
        case "hit": networkView.RPC("Hit", RPCMode.All, 5); break;
        case "hitTwo": networkView.RPC("Hit", RPCMode.All, 5, 6); break;
        case "hitText": networkView.RPC("Hit", RPCMode.All, "5"); break;
        case "miss": networkView.RPC("Miss", RPCMode.All, 5); break;
        case "aim": networkView.RPC("Aim", RPCMode.All, new Vector3[] { Vector3.zero, Vector3.one, new Vector3(0, 0, 9) }, "me"); break;
        case "strings": networkView.RPC("Names", RPCMode.All, new object[] { new string[] { "a" } }); break;
        case "destroyBare": Network.Destroy(new GameObject("Bare")); break;
        case "find": heard = (NetworkView.Find(networkView.viewID) == networkView) + "|" + networkView.viewID + "|" +
                             networkView.isMine + "|" + networkView.group; break;
        }
        return heard;
    }
}

// The session settings from scripts, read back after each is set.
public static class NetworkSettingsProbes
{
    public static string Settings()
    {
        Network.incomingPassword = "pw";
        Network.proxyPort = 7000;
        Network.proxyIP = "127.0.0.2";
        Network.proxyPassword = "secret";
        Network.useProxy = true;
        Network.natFacilitatorPort = 5000;
        Network.natFacilitatorIP = "127.0.0.3";
        Network.isMessageQueueRunning = false;
        string stopped = Network.isMessageQueueRunning.ToString();
        Network.isMessageQueueRunning = true;
        Network.maxConnections = -1;
        NetworkPlayer nobody = new NetworkPlayer();
        double t = Network.time;
        return Network.incomingPassword + "|" + Network.proxyIP + ":" + Network.proxyPort + "|" + Network.proxyPassword +
               "|" + Network.useProxy + "|" + Network.natFacilitatorIP + ":" + Network.natFacilitatorPort + "|" +
               stopped + "|" + Network.isMessageQueueRunning + "|" + Network.maxConnections + "|" +
               Network.GetLastPing(nobody) + "|" + Network.GetAveragePing(nobody) + "|" + (t > 0 && Network.time >= t);
    }

    public static string ResetByDisconnect()
    {
        Network.Disconnect();
        return "[" + Network.incomingPassword + "]";
    }
}
