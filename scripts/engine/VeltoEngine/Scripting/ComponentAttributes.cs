using System;

namespace VeltoEngine
{
    // Components a script needs on its game object; the engine adds them with the script.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequiresComponentsAttribute : Attribute
    {
        public Type m_Type0;
        public Type m_Type1;
        public Type m_Type2;

        public RequiresComponentsAttribute(Type requiredComponent)
        {
            m_Type0 = requiredComponent;
        }

        public RequiresComponentsAttribute(Type requiredComponent, Type requiredComponent2)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
        }

        public RequiresComponentsAttribute(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
            m_Type2 = requiredComponent3;
        }
    }

    // At most one component of the marked class (or of a class derived from it) per game object.
    [AttributeUsage(AttributeTargets.Class, Inherited = false, AllowMultiple = false)]
    public sealed class SingleInstanceComponentAttribute : Attribute
    {
    }

    // The script's callbacks also run outside play mode.
    [AttributeUsage(AttributeTargets.Class, Inherited = false, AllowMultiple = false)]
    public sealed class RunsInEditModeAttribute : Attribute
    {
    }
}
