using System;
using System.IO;
using VeltoEngine;

namespace SessionScripts
{
    // One side of a session that meets at the master server the Player's options name.
    // "session.txt" in the documents folder says "server PORT" or "client". The server registers
    // itself; the client lists the hosts, joins the one it finds on 127.0.0.1 and leaves.
    public class MasterServerDemo : MonoBehaviour
    {
        bool m_Server;
        float m_NextQuery;
        bool m_Joining;

        static void Say(string text)
        {
            Console.WriteLine("master: " + text);
        }

        void Start()
        {
            string[] words = File.ReadAllText(Path.Combine(Application.persistentDataPath, "session.txt")).Split(' ');
            m_Server = words[0] == "server";
            Say("master server port " + MasterServer.port);
            Say("tester " + Network.connectionTesterIP + ":" + Network.connectionTesterPort);
            if (m_Server)
                Say("server start " + Network.InitializeServer(4, int.Parse(words[1]), false));
        }

        void OnServerInitialized()
        {
            MasterServer.RegisterHost("velto-test", "Test Game", "come in");
        }

        void OnMasterServerEvent(MasterServerEvent e)
        {
            Say("event " + e);
            if (e != MasterServerEvent.HostListReceived || m_Joining)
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
            Network.Disconnect();
            Application.Quit();
        }
    }
}
