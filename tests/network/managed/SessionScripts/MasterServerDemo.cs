using System;
using System.IO;
using VeltoEngine;

namespace SessionScripts
{
    // One side of a session that meets at the master server the Player's options name.
    // "session.txt" in the documents folder says "server PORT" or "client". The server registers
    // itself; the client lists the hosts, joins the one it finds on 127.0.0.1 and leaves.
    // "server-lists PORT" also asks a host list 1 s after registering, its row updated each second;
    // "direct PORT" joins 127.0.0.1:PORT without the master server and leaves 5 s later.
    public class MasterServerDemo : MonoBehaviour
    {
        bool m_Server;
        bool m_Lists;
        bool m_Direct;
        float m_NextQuery;
        float m_LeaveAt;
        float m_ListAt;
        bool m_Joining;

        static void Say(string text)
        {
            Console.WriteLine("master: " + text);
        }

        void Start()
        {
            string[] words = File.ReadAllText(Path.Combine(Application.persistentDataPath, "session.txt")).Split(' ');
            m_Server = words[0] == "server" || words[0] == "server-lists";
            m_Lists = words[0] == "server-lists";
            m_Direct = words[0] == "direct";
            Say("master server port " + MasterServer.port);
            Say("tester " + Network.connectionTesterIP + ":" + Network.connectionTesterPort);
            if (m_Lists)
                MasterServer.updateRate = 1;
            if (m_Server)
                Say("server start " + Network.InitializeServer(4, int.Parse(words[1]), false));
            if (m_Direct)
            {
                m_Joining = true;
                Say("client start " + Network.Connect("127.0.0.1", int.Parse(words[1])));
            }
        }

        void OnServerInitialized()
        {
            MasterServer.RegisterHost("velto-test", "Test Game", "come in");
            if (m_Lists)
                m_ListAt = Time.realtimeSinceStartup + 1;
        }

        void OnMasterServerEvent(MasterServerEvent e)
        {
            Say("event " + e);
            if (e != MasterServerEvent.HostListReceived || m_Joining || m_Server)
                return;
            HostData[] hosts = MasterServer.PollHostList();
            if (hosts.Length == 0)
                return;
            HostData host = hosts[0];
            Say("found \"" + host.gameName + "\" \"" + host.comment + "\" port " + host.port);
            m_Joining = true;
            Say("client start " + Network.Connect("127.0.0.1", host.port));
        }

        void OnFailedToConnectToMasterServer(NetworkConnectionError error)
        {
            Say("failed to reach the master server " + error);
        }

        void Update()
        {
            if (m_ListAt > 0 && Time.realtimeSinceStartup > m_ListAt)
            {
                m_ListAt = 0;
                Say("asks the host list");
                MasterServer.RequestHostList("velto-test");
            }
            if (m_LeaveAt > 0 && Time.realtimeSinceStartup > m_LeaveAt)
            {
                Network.Disconnect();
                Application.Quit();
            }
            if (!m_Server && !m_Joining && Time.realtimeSinceStartup > m_NextQuery)
            {
                m_NextQuery = Time.realtimeSinceStartup + 0.5f;
                MasterServer.RequestHostList("velto-test");
            }
            if (Time.realtimeSinceStartup > 30)
            {
                Say("timed out");
                Application.Quit();
            }
        }

        void OnPlayerConnected(NetworkPlayer player)
        {
            Say("player " + player + " connected");
        }

        void OnPlayerDisconnected(NetworkPlayer player)
        {
            Say("player " + player + " disconnected");
            MasterServer.UnregisterHost();
            Network.Disconnect();
            Application.Quit();
        }

        void OnConnectedToServer()
        {
            Say("connected as player " + Network.player);
            if (m_Direct)
            {
                m_LeaveAt = Time.realtimeSinceStartup + 5;
                return;
            }
            Network.Disconnect();
            Application.Quit();
        }
    }
}
