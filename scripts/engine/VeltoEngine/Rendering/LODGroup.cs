using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // One level of detail: the screen-relative height below which the next level takes over, and
    // the renderers drawn at this level (null entries allowed). Native code reads it field by field.
    [StructLayout(LayoutKind.Sequential)]
    public struct LOD
    {
        public float screenRelativeHeight;
        public Renderer[] renderers;

        public LOD(float screenRelativeHeight, Renderer[] renderers)
        {
            this.screenRelativeHeight = screenRelativeHeight;
            this.renderers = renderers;
        }
    }

    // Switches between renderer sets by the object's size on screen. Not a behaviour, so it has an
    // enabled flag of its own.
    public sealed class LODGroup : Component
    {
        public LODGroup() {}

        public Vector3 localReferencePoint
        {
            get
            {
                Vector3 value;
                INTERNAL_get_localReferencePoint(out value);
                return value;
            }
            set { INTERNAL_set_localReferencePoint(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_localReferencePoint(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_localReferencePoint(ref Vector3 value);

        public extern float size
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern int lodCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateBounds();

        // At most 8 levels, heights clamped to 0..1 and strictly falling; a rising or equal height
        // keeps the old levels.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetLODS(LOD[] scriptingLODs);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void ForceLOD(int index);
    }
}
