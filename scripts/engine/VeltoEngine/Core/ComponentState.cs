using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // The owning game object's transform, sibling components, activation and tag. A component
    // without a game object answers only gameObject (null) and active (false); the rest raise.
    public partial class Component
    {
        public Transform transform
        {
            get { return InternalGetTransform(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Transform InternalGetTransform();

        public extern Camera camera
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);
    }
}
