using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Removes a character's bone transforms, keeping the exposed ones (paths relative to the game
    // object) under the avatar root, and rebuilds them from the avatar.
    public class AnimatorUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OptimizeTransformHierarchy(GameObject go, string[] exposedTransforms);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DeoptimizeTransformHierarchy(GameObject go);
    }
}
