using System;
using System.Runtime.Serialization;

namespace VeltoEngine
{
    // Engine exceptions of the same shape as VeltoException; nothing in the engine raises them.
    [Serializable]
    public class MissingComponentException : SystemException
    {
        private const int Result = unchecked((int)0x80004003);

        public MissingComponentException() : base("A Velto error has occurred.")
        {
            HResult = Result;
        }

        public MissingComponentException(string message) : base(message)
        {
            HResult = Result;
        }

        public MissingComponentException(string message, Exception innerException) : base(message, innerException)
        {
            HResult = Result;
        }

        protected MissingComponentException(SerializationInfo info, StreamingContext context) : base(info, context) {}
    }

    [Serializable]
    public class UnassignedReferenceException : SystemException
    {
        private const int Result = unchecked((int)0x80004003);

        public UnassignedReferenceException() : base("A Velto error has occurred.")
        {
            HResult = Result;
        }

        public UnassignedReferenceException(string message) : base(message)
        {
            HResult = Result;
        }

        public UnassignedReferenceException(string message, Exception innerException) : base(message, innerException)
        {
            HResult = Result;
        }

        protected UnassignedReferenceException(SerializationInfo info, StreamingContext context)
            : base(info, context) {}
    }

    [Serializable]
    public class MissingReferenceException : SystemException
    {
        private const int Result = unchecked((int)0x80004003);

        public MissingReferenceException() : base("A Velto error has occurred.")
        {
            HResult = Result;
        }

        public MissingReferenceException(string message) : base(message)
        {
            HResult = Result;
        }

        public MissingReferenceException(string message, Exception innerException) : base(message, innerException)
        {
            HResult = Result;
        }

        protected MissingReferenceException(SerializationInfo info, StreamingContext context) : base(info, context) {}
    }
}
