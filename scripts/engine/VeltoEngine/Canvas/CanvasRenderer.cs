using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // The geometry of one canvas UI element: its vertices, colour, material and mask flag.
    public sealed class CanvasRenderer : Component
    {
        // Index buffers of the canvas batches are 16-bit.
        private const int kMaxVertices = 65535;
        private const string kTooManyVertices = "Number of vertices set exceeds {0}; the element's geometry is cleared.";

        public CanvasRenderer() {}

        public void SetColor(Color color)
        {
            INTERNAL_CALL_SetColor(this, ref color);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetColor(CanvasRenderer self, ref Color color);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Color GetColor();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetAlpha();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetAlpha(float alpha);

        public extern bool isMask
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetMaterial(Material material, Texture texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Material GetMaterial();

        // Too many vertices empties the caller's list and clears the element.
        public void SubmitVertices(List<UIVertex> vertices)
        {
            if (vertices != null && vertices.Count > kMaxVertices)
            {
                Debug.LogWarning(string.Format(kTooManyVertices, kMaxVertices), this);
                vertices.Clear();
            }
            SetVerticesInternal(vertices);
        }

        public void SubmitVertices(UIVertex[] vertices, int size)
        {
            if (size > kMaxVertices)
            {
                Debug.LogWarning(string.Format(kTooManyVertices, kMaxVertices), this);
                size = 0;
            }
            SetVerticesInternalArray(vertices, size);
        }

        // The list's element storage and count are read natively; null clears the vertices.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetVerticesInternal(object vertices);

        // The first size vertices, at most the array's length; a negative size or a null array
        // clears the vertices.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetVerticesInternalArray(UIVertex[] vertices, int size);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Clear();

        public extern int relativeDepth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int absoluteDepth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
