using System;
using System.IO;
using VeltoEngine;

namespace SessionScripts
{
    // One side of a two-Player session. "session.txt" in the documents folder says "server PORT" or
    // "client PORT". The server greets a joining client by RPC, the client replies, the server then
    // moves the shared scene object and the client disconnects once the move has reached it.
    public class SessionDemo : MonoBehaviour
    {
        bool m_Server;
        bool m_Synchronised;

        static void Say(string text)
        {
            Console.WriteLine("session: " + text);
        }

        void Start()
        {
            string[] words = File.ReadAllText(Path.Combine(Application.persistentDataPath, "session.txt")).Split(' ');
            m_Server = words[0] == "server";
            int port = int.Parse(words[1]);
            if (m_Server)
                Say("server start " + Network.InitializeServer(4, port, false));
            else
                Say("client start " + Network.Connect("127.0.0.1", port));
        }

        void OnServerInitialized()
        {
            Say("server initialized as player " + Network.player + " view " + networkView.viewID);
        }

        void OnPlayerConnected(NetworkPlayer player)
        {
            Say("player " + player + " connected, " + Network.connections.Length + " connection");
            networkView.RPC("Greet", RPCMode.Others, "hello", 7);
        }

        void OnConnectedToServer()
        {
            Say("connected as player " + Network.player + " view " + networkView.viewID + " mine " + networkView.isMine);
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
            if (!m_Server && !m_Synchronised && transform.position.x == 3)
            {
                m_Synchronised = true;
                Say("synchronised " + transform.position);
                Network.Disconnect();
            }
            if (Time.realtimeSinceStartup > 30)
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

        void OnDisconnectedFromServer(NetworkDisconnection info)
        {
            Say("disconnected " + info);
            if (!m_Server)
                Application.Quit();
        }
    }
}
