using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // One host of the master server's list.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class HostData
    {
        int m_Nat;
        string m_GameType;
        string m_GameName;
        int m_ConnectedPlayers;
        int m_PlayerLimit;
        string[] m_IP;
        int m_Port;
        int m_PasswordProtected;
        string m_Comment;
        string m_GUID;

        public bool useNat
        {
            get { return m_Nat != 0; }
            set { m_Nat = value ? 1 : 0; }
        }

        public string gameType
        {
            get { return m_GameType; }
            set { m_GameType = value; }
        }

        public string gameName
        {
            get { return m_GameName; }
            set { m_GameName = value; }
        }

        public int connectedPlayers
        {
            get { return m_ConnectedPlayers; }
            set { m_ConnectedPlayers = value; }
        }

        public int playerLimit
        {
            get { return m_PlayerLimit; }
            set { m_PlayerLimit = value; }
        }

        public string[] ip
        {
            get { return m_IP; }
            set { m_IP = value; }
        }

        public int port
        {
            get { return m_Port; }
            set { m_Port = value; }
        }

        public bool passwordProtected
        {
            get { return m_PasswordProtected != 0; }
            set { m_PasswordProtected = value ? 1 : 0; }
        }

        public string comment
        {
            get { return m_Comment; }
            set { m_Comment = value; }
        }

        public string guid
        {
            get { return m_GUID; }
            set { m_GUID = value; }
        }
    }

    // Registration with the master server and its host list.
    public sealed class MasterServer
    {
        public static extern string ipAddress
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern int port
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RequestHostList(string gameTypeName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern HostData[] PollHostList();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterHost(string gameTypeName, string gameName, string comment);

        public static void RegisterHost(string gameTypeName, string gameName)
        {
            RegisterHost(gameTypeName, gameName, "");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnregisterHost();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearHostList();

        public static extern int updateRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern bool dedicatedServer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
