using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // A state or argument stream handed to scripts by the engine. The same call writes on the owner
    // and reads on the other peers; the native stream knows its direction.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class BitStream
    {
        internal IntPtr m_Ptr;

        public BitStream() {}

        const float kDefaultMaxDelta = 1e-05F;

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializeb(ref int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializec(ref char value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializes(ref short value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializei(ref int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializef(ref float value, float maxDelta);

        void Serializeq(ref Quaternion value, float maxDelta)
        {
            INTERNAL_CALL_Serializeq(this, ref value, maxDelta);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Serializeq(BitStream self, ref Quaternion value, float maxDelta);

        void Serializev(ref Vector3 value, float maxDelta)
        {
            INTERNAL_CALL_Serializev(this, ref value, maxDelta);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Serializev(BitStream self, ref Vector3 value, float maxDelta);

        void Serializen(ref NetworkViewID value)
        {
            INTERNAL_CALL_Serializen(this, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Serializen(BitStream self, ref NetworkViewID value);

        // One bit on the wire.
        public void Serialize(ref bool value)
        {
            int bit = value ? 1 : 0;
            Serializeb(ref bit);
            value = bit != 0;
        }

        public void Serialize(ref char value) { Serializec(ref value); }

        public void Serialize(ref short value) { Serializes(ref value); }

        public void Serialize(ref int value) { Serializei(ref value); }

        public void Serialize(ref float value) { Serialize(ref value, kDefaultMaxDelta); }

        public void Serialize(ref float value, float maxDelta) { Serializef(ref value, maxDelta); }

        public void Serialize(ref Quaternion value) { Serialize(ref value, kDefaultMaxDelta); }

        public void Serialize(ref Quaternion value, float maxDelta) { Serializeq(ref value, maxDelta); }

        public void Serialize(ref Vector3 value) { Serialize(ref value, kDefaultMaxDelta); }

        public void Serialize(ref Vector3 value, float maxDelta) { Serializev(ref value, maxDelta); }

        public void Serialize(ref NetworkPlayer value)
        {
            int index = value.index;
            Serializei(ref index);
            value.index = index;
        }

        public void Serialize(ref NetworkViewID viewID) { Serializen(ref viewID); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Serialize(ref string value);

        public extern bool isReading
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isWriting
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
