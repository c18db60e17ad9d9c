using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    public enum CursorMode
    {
        Auto = 0,
        ForceSoftware = 1,
    }

    // The pointer cursor's image; nothing draws it on a touch screen, the choice is kept.
    public sealed class Cursor
    {
        public Cursor() {}

        public static void SetCursor(Texture2D texture, Vector2 hotspot, CursorMode cursorMode)
        {
            INTERNAL_CALL_SetCursor(texture, ref hotspot, cursorMode);
        }

        public static void SetCursor(Texture2D texture, CursorMode cursorMode)
        {
            SetCursor(texture, Vector2.zero, cursorMode);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetCursor(Texture2D texture, ref Vector2 hotspot, CursorMode cursorMode);
    }

    // A box in local space where the occlusion data is valid.
    public sealed class OcclusionArea : Component
    {
        public OcclusionArea() {}

        public Vector3 center
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_center(out value);
                return value;
            }
            set { INTERNAL_set_center(ref value); }
        }

        public Vector3 size
        {
            get
            {
                Vector3 value = new Vector3();
                INTERNAL_get_size(out value);
                return value;
            }
            set { INTERNAL_set_size(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_center(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_center(ref Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_size(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_size(ref Vector3 value);
    }

    // Whether visibility passes through this gate of the occlusion data.
    public sealed class OcclusionPortal : Component
    {
        public OcclusionPortal() {}

        public extern bool open
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
