using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // The download cache of asset bundles (the current cache, "Shared" by default).
    public sealed class Caching
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CleanCache();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CleanNamedCache(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool DeleteFromCache(string url);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetVersionFromCache(string url);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool IsVersionCached(string url, int version);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool MarkAsUsed(string url, int version);

        // Marks the cached files of that download to be left out of device backups, or not.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetNoBackupFlag(string url, int version);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetNoBackupFlag(string url, int version);

        public static CacheIndex[] index
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static long spaceFree
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static long spaceAvailable
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static long spaceOccupied
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static long spaceUsed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static long maximumAvailableDiskSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static int expirationDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static bool ready
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
