using System;

namespace VeltoEngine
{
    // The engine's own script exception, raised by internal calls.
    [Serializable]
    public class VeltoException : SystemException
    {
        public VeltoException() : base("A Velto error has occurred.") {}
        public VeltoException(string message) : base(message) {}
        public VeltoException(string message, Exception innerException) : base(message, innerException) {}
    }
}
