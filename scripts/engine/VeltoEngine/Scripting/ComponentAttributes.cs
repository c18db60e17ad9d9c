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

namespace VeltoEngine
{
    // A menu entry with a label and an order for the script class; nothing reads it in the player.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = false)]
    public sealed class ComponentMenuEntryAttribute : Attribute
    {
        private string m_Label;
        private int m_Order;

        public ComponentMenuEntryAttribute(string label)
        {
            m_Label = label;
            m_Order = 0;
        }

        public ComponentMenuEntryAttribute(string label, int order)
        {
            m_Label = label;
            m_Order = order;
        }

        public string label
        {
            get { return m_Label; }
        }

        public int order
        {
            get { return m_Order; }
        }
    }

    // A help label for the script class; nothing reads it in the player.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = false)]
    public sealed class ComponentLabelAttribute : Attribute
    {
        private string m_Label;

        public ComponentLabelAttribute(string label)
        {
            m_Label = label;
        }

        public string label
        {
            get { return m_Label; }
        }
    }
}
