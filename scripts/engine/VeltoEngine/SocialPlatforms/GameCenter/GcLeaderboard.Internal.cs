using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine.SocialPlatforms.GameCenter
{
    // A leaderboard load: native code keeps its record in the first field and calls SetScores,
    // SetLocalScore, SetMaxRange and SetTitle on this object when the load completes.
    [StructLayout(LayoutKind.Sequential)]
    public partial class GcLeaderboard
    {
        private IntPtr m_InternalLeaderboard;

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScores(string category, int from, int count, int playerScope, int timeScope);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool Loading();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Dispose();
    }
}
