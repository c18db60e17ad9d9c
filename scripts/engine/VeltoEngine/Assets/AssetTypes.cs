using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Text or bytes carried by an asset.
    public class TextAsset : Object
    {
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public override string ToString()
        {
            return text;
        }
    }

    // One entry of the download cache's index.
    public struct CacheIndex
    {
        public string name;
        public int bytesUsed;
        public int expires;
    }
}
