using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    public enum SpriteMeshType
    {
        FullRect = 0,
        Tight = 1,
    }

    public enum SpritePackingMode
    {
        Tight = 0,
        Rectangle = 1,
    }

    public enum SpritePackingRotation
    {
        None = 0,
        Any = 15,
    }

    // A rectangle of a texture with a pivot, a pixels-per-unit scale and a nine-slice border.
    public sealed class Sprite : Object
    {
        public Sprite() {}

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsToUnits, uint extrude,
                                    SpriteMeshType meshType, Vector4 border)
        {
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsToUnits, extrude, meshType, ref border);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsToUnits, uint extrude,
                                    SpriteMeshType meshType)
        {
            return Create(texture, rect, pivot, pixelsToUnits, extrude, meshType, Vector4.zero);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsToUnits, uint extrude)
        {
            return Create(texture, rect, pivot, pixelsToUnits, extrude, SpriteMeshType.Tight, Vector4.zero);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsToUnits)
        {
            return Create(texture, rect, pivot, pixelsToUnits, 0, SpriteMeshType.Tight, Vector4.zero);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot)
        {
            return Create(texture, rect, pivot, 100F, 0, SpriteMeshType.Tight, Vector4.zero);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Sprite INTERNAL_CALL_Create(Texture2D texture, ref Rect rect, ref Vector2 pivot,
                                                          float pixelsToUnits, uint extrude, SpriteMeshType meshType,
                                                          ref Vector4 border);

        public extern Bounds bounds { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Rect rect { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float pixelsPerUnit { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Texture2D texture { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Raises for a tightly packed sprite.
        public extern Rect textureRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Vector2 textureRectOffset
        {
            get
            {
                Vector2 offset = new Vector2(0F, 0F);
                Internal_GetTextureRectOffset(this, out offset);
                return offset;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_GetTextureRectOffset(Sprite sprite, out Vector2 output);

        public extern bool packed { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Both raise for a sprite that is not packed.
        public extern SpritePackingMode packingMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern SpritePackingRotation packingRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern Vector4 border { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    // Draws one sprite with a tint.
    public sealed class SpriteRenderer : Renderer
    {
        public SpriteRenderer() {}

        public Sprite sprite
        {
            get { return GetSprite_INTERNAL(); }
            set { SetSprite_INTERNAL(value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Sprite GetSprite_INTERNAL();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetSprite_INTERNAL(Sprite sprite);

        public Color color
        {
            get
            {
                Color value = new Color(0F, 0F, 0F, 0F);
                INTERNAL_get_color(out value);
                return value;
            }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_color(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_color(ref Color value);
    }
}

namespace VeltoEngine.Sprites
{
    // Texture coordinates, padding and minimum size of a sprite, for sliced drawing.
    public sealed class DataUtility
    {
        public DataUtility() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector4 GetInnerUV(Sprite sprite);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector4 GetOuterUV(Sprite sprite);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector4 GetPadding(Sprite sprite);

        public static Vector2 GetMinSize(Sprite sprite)
        {
            Vector2 size = new Vector2(0F, 0F);
            Internal_GetMinSize(sprite, out size);
            return size;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_GetMinSize(Sprite sprite, out Vector2 output);
    }
}
