using System;
using System.Runtime.Serialization;

namespace VeltoEngine
{
    // The engine's own script exception, raised by internal calls.
    [Serializable]
    public class VeltoException : SystemException
    {
        private const int Result = unchecked((int)0x80004003);

        public VeltoException() : base("A Velto error has occurred.")
        {
            HResult = Result;
        }

        public VeltoException(string message) : base(message)
        {
            HResult = Result;
        }

        public VeltoException(string message, Exception innerException) : base(message, innerException)
        {
            HResult = Result;
        }

        protected VeltoException(SerializationInfo info, StreamingContext context) : base(info, context) {}
    }
}
