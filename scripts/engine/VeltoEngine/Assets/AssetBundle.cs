using System;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // An opened asset bundle: assets by name, loaded on demand. Bundles come only from the
    // creation methods and stay open until Unload.
    public sealed class AssetBundle : Object
    {
        public AssetBundle() {}

        // Starts building the bundle from the bytes in the background; null for null bytes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest CreateFromMemory(byte[] binary);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromMemoryImmediate(byte[] binary);

        // An uncompressed bundle file, read in place.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromFile(string path);

        public extern Object mainAsset
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Names are matched ignoring the case of ASCII letters.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Contains(string name);

        public Object Load(string name)
        {
            return Load(name, typeof(Object));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object Load(string name, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AssetBundleRequest LoadAsync(string name, Type type);

        public Object[] LoadAll()
        {
            return LoadAll(typeof(Object));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object[] LoadAll(Type type);

        // Closes the bundle; with true the objects loaded from it are destroyed too.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);
    }

    public sealed partial class AssetBundleCreateRequest
    {
        // Null until the request is done.
        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Has an effect only before the bundle is built.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DisableCompatibilityChecks();
    }

    public sealed partial class AssetBundleRequest
    {
        // Read before the load is done, it loads the asset on the spot.
        public Object asset
        {
            get { return ((AssetBundle)m_AssetBundle).Load(m_Path, m_Type); }
        }
    }

    public partial class AsyncOperation
    {
        // Drops the reference the managed side holds on the native operation.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalDestroy();

        ~AsyncOperation()
        {
            InternalDestroy();
        }

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float progress
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
