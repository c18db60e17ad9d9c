using System;
using System.IO;
using VeltoEngine;

namespace SessionScripts
{
    // One side of a two-Player session. "session.txt" in the documents folder says "server PORT" or
    // "client PORT". The server greets a joining client by RPC, the client replies, the server then
    // moves the shared scene object and the client disconnects once the move has reached it.
    // With "... burst N up" (client to server) or "... burst N down" the sender instead sends, 15 a
    // frame in frames in a row, N byte arrays at and just under the largest size an RPC takes, each
    // followed by a small RPC with its index, and every fourth time one past that size, which must
    // fail; the receiver checks each arrives whole and in order, says so and disconnects. With
    // "... burst N up once" the sender makes all N calls in one frame, of 1 048 530 bytes on, one
    // byte more each, each followed by a small RPC: those past the largest fail, the rest arrive
    // (the largest is a few bytes either side of 1 048 544, with the call's name and view). With
    // "... whole" the calls of the first mode all go in one frame. With "... relaylog" the server
    // takes a password and sends each line of its log about a wrong password to its players by RPC
    // from inside its log callback, and after the second disconnects from there; the client says
    // each.
    public class SessionDemo : MonoBehaviour
    {
        // About the largest byte array one RPC carries (the call's name and time take a few bytes of
        // the 1 MiB message).
        const int kLargest = 1048544;
        bool m_Server;
        bool m_Synchronised;
        const int kPerFrame = 15;
        int m_Burst;
        bool m_SendsBurst;
        bool m_Sending;
        int m_Sent;
        RPCMode m_SendTo;
        bool m_Broken;
        float m_BurstStart;
        // The whole burst in one frame, its sizes rising past the largest.
        static bool s_Once;
        // The burst's calls all in one frame.
        static bool s_OneFrame;
        int m_Index;
        bool m_WantSmall;
        int m_LargeSeen;
        bool m_LargeGone;
        bool m_RelaysLog;
        int m_Heard;

        static void Say(string text)
        {
            Console.WriteLine("session: " + text);
        }

        void Start()
        {
            string[] words = File.ReadAllText(Path.Combine(Application.persistentDataPath, "session.txt")).Split(' ');
            m_Server = words[0] == "server";
            int port = int.Parse(words[1]);
            if (words.Length >= 4 && words[2] == "burst")
            {
                m_Burst = int.Parse(words[3]);
                m_SendsBurst = (words[4] == "up") != m_Server;
                string mode = words.Length >= 6 ? words[5].Trim() : "";
                s_Once = mode == "once";
                s_OneFrame = s_Once || mode == "whole";
            }
            m_RelaysLog = words.Length >= 3 && words[2].Trim() == "relaylog";
            if (m_RelaysLog)
            {
                if (m_Server)
                {
                    Network.incomingPassword = "right";
                    Application.RegisterLogCallback(RelayLog);
                }
                else
                {
                    Say("client start " + Network.Connect("127.0.0.1", port, "right"));
                    return;
                }
            }
            if (m_Server)
            {
                NetworkConnectionError started = Network.InitializeServer(4, port, false);
                Say("server start " + started);
                // Another process took the port: the test starts again on another.
                if (started != NetworkConnectionError.NoError)
                    Application.Quit();
            }
            else
                Say("client start " + Network.Connect("127.0.0.1", port));
        }

        void RelayLog(string condition, string stackTrace, LogType type)
        {
            if (!condition.Contains("wrong password") || Network.connections.Length == 0)
                return;
            networkView.RPC("Heard", RPCMode.Others, condition);
            Say("log relayed");
            // The second ends the session from inside the callback.
            if (++m_Heard == 2)
            {
                Network.Disconnect();
                Application.Quit();
            }
        }

        [RPC]
        void Heard(string line)
        {
            Say("heard " + line);
        }

        void OnServerInitialized()
        {
            Say("server initialized as player " + Network.player + " view " + networkView.viewID);
        }

        void OnPlayerConnected(NetworkPlayer player)
        {
            Say("player " + player + " connected, " + Network.connections.Length + " connection");
            if (m_Burst > 0)
            {
                if (m_SendsBurst)
                    SendBurst(RPCMode.Others);
                return;
            }
            if (m_RelaysLog)
                return;
            networkView.RPC("Greet", RPCMode.Others, "hello", 7);
        }

        void OnConnectedToServer()
        {
            Say("connected as player " + Network.player + " view " + networkView.viewID + " mine " + networkView.isMine);
            if (m_Burst > 0 && m_SendsBurst)
                SendBurst(RPCMode.Server);
        }

        static int BurstSize(int i)
        {
            return s_Once ? kLargest - 14 + i : kLargest - i % 15;
        }

        static byte[] BurstBytes(int i, int size)
        {
            byte[] bytes = new byte[size];
            bytes[0] = (byte)i;
            bytes[1] = (byte)(i >> 8);
            bytes[size - 1] = (byte)(i * 7 + 1);
            bytes[size / 2] = (byte)(i * 3 + 2);
            return bytes;
        }

        void SendBurst(RPCMode to)
        {
            Say("burst sending " + m_Burst);
            m_SendTo = to;
            m_Sending = true;
            SendSome();
        }

        // A frame's share of the burst: 15 calls a frame, the frames in a row, so that the frame that
        // packs them stays short however slow the machine is.
        void SendSome()
        {
            float packStart = Time.realtimeSinceStartup;
            for (int n = 0; (s_OneFrame || n < kPerFrame) && m_Sent < m_Burst; ++n, ++m_Sent)
            {
                int i = m_Sent;
                networkView.RPC("Large", m_SendTo, BurstBytes(i, BurstSize(i)));
                if (!s_Once && i % 4 == 0)
                    networkView.RPC("Large", m_SendTo, BurstBytes(i, kLargest + 64 + i % 36));
                networkView.RPC("Small", m_SendTo, i);
            }
            if (m_Sent == m_Burst)
            {
                m_Sending = false;
                Say("burst sent");
                Console.WriteLine("burst last frame's calls took " + (Time.realtimeSinceStartup - packStart) + " s");
            }
        }

        [RPC]
        void Large(byte[] bytes)
        {
            int i = m_Index;
            int size = BurstSize(i);
            if (m_Index == 0 && !m_WantSmall)
                m_BurstStart = Time.realtimeSinceStartup;
            if (m_WantSmall || m_LargeGone || bytes.Length != size || bytes[0] != (byte)i ||
                bytes[1] != (byte)(i >> 8) || bytes[size - 1] != (byte)(i * 7 + 1) ||
                bytes[size / 2] != (byte)(i * 3 + 2))
                BurstBroken("large " + bytes.Length + " bytes");
            m_WantSmall = true;
            ++m_LargeSeen;
        }

        [RPC]
        void Small(int index)
        {
            if (index != m_Index || (!s_Once && !m_WantSmall))
                BurstBroken("small " + index);
            // Sizes rise: once one is missing, none after it may come.
            m_LargeGone |= !m_WantSmall;
            m_WantSmall = false;
            ++m_Index;
            if (!m_Broken && m_Index == m_Burst)
            {
                Say("burst received " + m_Burst + " in order, " + m_LargeSeen + " large");
                Console.WriteLine("burst seconds " + (Time.realtimeSinceStartup - m_BurstStart));
                Network.Disconnect();
                Application.Quit();
            }
        }

        void BurstBroken(string what)
        {
            if (m_Broken)
                return;
            Say("burst broken at " + m_Index + ": " + what);
            m_Broken = true;
            Network.Disconnect();
            Application.Quit();
        }

        [RPC]
        void Greet(string text, int number, NetworkMessageInfo info)
        {
            Say("rpc Greet " + text + " " + number + " from " + info.sender);
            networkView.RPC("Reply", RPCMode.Server, "thanks");
        }

        [RPC]
        void Reply(string text, NetworkMessageInfo info)
        {
            Say("rpc Reply " + text + " from " + info.sender);
            transform.position = new Vector3(3, 4, 5);
        }

        void Update()
        {
            if (m_Sending)
                SendSome();
            if (!m_Server && !m_RelaysLog && !m_Synchronised && transform.position.x == 3)
            {
                m_Synchronised = true;
                Say("synchronised " + transform.position);
                Network.Disconnect();
            }
            if (Time.realtimeSinceStartup > (m_Burst > 0 ? 1800 : 120))
            {
                Say("timed out");
                Application.Quit();
            }
        }

        void OnPlayerDisconnected(NetworkPlayer player)
        {
            Say("player " + player + " disconnected");
            Network.RemoveRPCs(player);
            Network.Disconnect();
            Application.Quit();
        }

        void OnFailedToConnect(NetworkConnectionError error)
        {
            Say("failed to connect " + error);
            Application.Quit();
        }

        void OnDisconnectedFromServer(NetworkDisconnection info)
        {
            Say("disconnected " + info);
            if (!m_Server)
                Application.Quit();
        }
    }
}
