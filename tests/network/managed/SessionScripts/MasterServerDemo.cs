using System;
using System.IO;
using VeltoEngine;

namespace SessionScripts
{
    // One side of a session that meets at the master server the Player's options name.
    // "session.txt" in the documents folder says "server PORT" or "client". The server registers
    // itself; the client lists the hosts (asking again each half second, and at the next frame after
    // a failure), joins the one it finds on 127.0.0.1 and leaves, or ends once it has failed to reach
    // the master server twice.
    // "server-lists PORT" also asks a host list once the master has taken its registration, its row
    // updated each second; "direct PORT" joins 127.0.0.1:PORT without the master server and leaves
    // once a file "leave" is in its documents folder. "server-stays PORT" is a server that stays when
    // its players leave.
    public class MasterServerDemo : MonoBehaviour
    {
        bool m_Server;
        bool m_Lists;
        bool m_Direct;
        bool m_Stays;
        float m_NextQuery;
        bool m_Connected;
        bool m_Asked;
        bool m_Joining;
        int m_Failures;

        static void Say(string text)
        {
            Console.WriteLine("master: " + text);
        }

        void Start()
        {
            string[] words = File.ReadAllText(Path.Combine(Application.persistentDataPath, "session.txt")).Split(' ');
            m_Stays = words[0] == "server-stays";
            m_Server = words[0] == "server" || words[0] == "server-lists" || m_Stays;
            m_Lists = words[0] == "server-lists";
            m_Direct = words[0] == "direct";
            Say("master server port " + MasterServer.port);
            Say("tester " + Network.connectionTesterIP + ":" + Network.connectionTesterPort);
            if (m_Lists)
                MasterServer.updateRate = 1;
            if (m_Server)
            {
                NetworkConnectionError started = Network.InitializeServer(4, int.Parse(words[1]), false);
                Say("server start " + started);
                // Another process took the port: the test starts again on another.
                if (started != NetworkConnectionError.NoError)
                    Application.Quit();
            }
            if (m_Direct)
            {
                m_Joining = true;
                Say("client start " + Network.Connect("127.0.0.1", int.Parse(words[1])));
            }
        }

        void OnServerInitialized()
        {
            MasterServer.RegisterHost("velto-test", "Test Game", "come in");
        }

        void OnMasterServerEvent(MasterServerEvent e)
        {
            Say("event " + e);
            if (m_Lists && !m_Asked && e == MasterServerEvent.RegistrationSucceeded)
            {
                m_Asked = true;
                Say("asks the host list");
                MasterServer.RequestHostList("velto-test");
            }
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
            if (m_Server)
                return;
            if (++m_Failures == 2)
                Application.Quit();
            // The next ask goes at the next frame.
            m_NextQuery = 0;
        }

        void Update()
        {
            if (m_Connected && File.Exists(Path.Combine(Application.persistentDataPath, "leave")))
            {
                Network.Disconnect();
                Application.Quit();
            }
            if (!m_Server && !m_Joining && Time.realtimeSinceStartup > m_NextQuery)
            {
                m_NextQuery = Time.realtimeSinceStartup + 0.5f;
                MasterServer.RequestHostList("velto-test");
            }
            if (Time.realtimeSinceStartup > 120)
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
            if (m_Stays)
                return;
            MasterServer.UnregisterHost();
            Network.Disconnect();
            Application.Quit();
        }

        void OnConnectedToServer()
        {
            Say("connected as player " + Network.player);
            if (m_Direct)
            {
                m_Connected = true;
                return;
            }
            Network.Disconnect();
            Application.Quit();
        }
    }
}
