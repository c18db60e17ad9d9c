using System;

namespace VeltoEngine
{
    // Serializes a private field of a script.
    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute
    {
    }

    // Keeps a serialized field out of the inspector.
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = false)]
    public sealed class HideInInspector : Attribute
    {
    }

    // Serializes every private field of a script class.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SerializePrivateVariables : Attribute
    {
    }

    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }
}

namespace VeltoEngine.Serialization
{
    // Loads the field also from data saved under an earlier name. The engine's serializer finds
    // this class by its name in this namespace and reads previousName.
    [AttributeUsage(AttributeTargets.Field, AllowMultiple = true, Inherited = false)]
    public class FormerlySerializedAsAttribute : Attribute
    {
        private string m_PreviousName;

        public FormerlySerializedAsAttribute(string previousName)
        {
            m_PreviousName = previousName;
        }

        public string previousName
        {
            get { return m_PreviousName; }
        }
    }
}
