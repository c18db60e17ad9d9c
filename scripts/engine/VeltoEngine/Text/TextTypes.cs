using System;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // One glyph record of a font.
    public struct CharacterInfo
    {
        public int index;
        public Rect uv;
        public Rect vert;
        public float width;
        public int size;
        public int style;
        public bool flipped;
    }

    public sealed class Font : Object
    {
        public delegate void FontTextureRebuildCallback();

        public FontTextureRebuildCallback textureRebuildCallback;

        private void InvokeFontTextureRebuildCallback_Internal()
        {
            if (textureRebuildCallback != null)
                textureRebuildCallback();
        }
    }

    [StructLayout(LayoutKind.Sequential)]
    public sealed class TextGenerator
    {
#pragma warning disable 0649
        internal IntPtr m_Ptr;
#pragma warning restore 0649
    }

    public struct UIVertex
    {
        public Vector3 position;
        public Vector3 normal;
        public Color32 color;
        public Vector2 uv0;
        public Vector2 uv1;
        public Vector4 tangent;
    }

    public struct UICharInfo
    {
        public Vector2 cursorPos;
        public float charWidth;
    }

    public struct UILineInfo
    {
        public int startCharIdx;
        public int height;
    }
}
