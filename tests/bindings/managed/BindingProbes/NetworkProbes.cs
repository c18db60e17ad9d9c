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
