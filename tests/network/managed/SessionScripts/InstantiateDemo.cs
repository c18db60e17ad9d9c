using System;
using System.IO;
using VeltoEngine;

namespace SessionScripts
{
    // One side of a session with a network-instantiated prefab. "session.txt" in the documents
    // folder says "server PORT", "client PORT" or "late PORT". The server instantiates the ship once
    // the first client has joined; the late client joins after that and gets it from the buffer.
    public class InstantiateDemo : MonoBehaviour
    {
        public GameObject ship;
        string m_Role;

        static void Say(string text)
        {
            Console.WriteLine("instantiate: " + text);
        }

        void Start()
        {
            string[] words = File.ReadAllText(Path.Combine(Application.persistentDataPath, "session.txt")).Split(' ');
            m_Role = words[0];
            int port = int.Parse(words[1]);
            if (m_Role == "server")
            {
                NetworkConnectionError started = Network.InitializeServer(4, port, false);
                Say("server start " + started);
                // Another process took the port: the test starts again on another.
                if (started != NetworkConnectionError.NoError)
                    Application.Quit();
            }
            else
                Say(m_Role + " start " + Network.Connect("127.0.0.1", port));
        }

        void OnPlayerConnected(NetworkPlayer player)
        {
            Say("player " + player + " connected");
            if (player.ToString() == "1")
                Say("instantiated " + (Network.Instantiate(ship, new Vector3(1, 2, 3), Quaternion.identity, 0) != null));
        }

        void OnPlayerDisconnected(NetworkPlayer player)
        {
            Say("player " + player + " disconnected");
            if (player.ToString() == "2")
            {
                Network.Disconnect();
                Application.Quit();
            }
        }

        void OnDisconnectedFromServer(NetworkDisconnection info)
        {
            if (m_Role == "client")
                Application.Quit();
        }

        void Update()
        {
            if (m_Role == "late" && GameObject.Find("Ship(Clone)") != null)
            {
                Network.Disconnect();
                Application.Quit();
            }
            if (Time.realtimeSinceStartup > 120)
            {
                Say("timed out");
                Application.Quit();
            }
        }
    }

    // On the ship prefab: says where it was made.
    public class ShipProbe : MonoBehaviour
    {
        void OnNetworkInstantiate(NetworkMessageInfo info)
        {
            Console.WriteLine("instantiate: " + name + " from player " + info.sender + " view " + networkView.viewID +
                              " at " + transform.position);
        }
    }
}
