using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // The raw IEEE pattern of a single, read through an overlay rather than a float hash, so that the
    // value types hash the same bits on every runtime.
    [StructLayout(LayoutKind.Explicit)]
    internal struct SingleBits
    {
        [FieldOffset(0)] public float value;
        [FieldOffset(0)] public int bits;
    }

    internal static class MathBits
    {
        internal static int Bits(float value)
        {
            SingleBits overlay = new SingleBits();
            overlay.value = value;
            return overlay.bits;
        }

        // Single equality of the class library: exact, +0 equal to -0, NaN equal to NaN.
        internal static bool SameSingle(float a, float b)
        {
            return a == b || (float.IsNaN(a) && float.IsNaN(b));
        }

        // Raised by every three- and four-component indexer that shares one text.
        internal static System.IndexOutOfRangeException BadComponentIndex()
        {
            return new System.IndexOutOfRangeException("Component index out of range.");
        }
    }
}
