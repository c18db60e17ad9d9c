using System;
using System.Collections;

namespace VeltoEngine.Internal
{
    // The default a parameter takes in the shorter overloads of a family, as its source text.
    [Serializable]
    [AttributeUsage(AttributeTargets.Parameter | AttributeTargets.GenericParameter)]
    public class ParameterDefaultAttribute : Attribute
    {
        private object m_Value;

        public ParameterDefaultAttribute(string value)
        {
            m_Value = value;
        }

        public object Value
        {
            get { return m_Value; }
        }

        public override bool Equals(object obj)
        {
            ParameterDefaultAttribute other = obj as ParameterDefaultAttribute;
            if (other == null)
                return false;
            if (m_Value == null)
                return other.Value == null;
            return m_Value.Equals(other.Value);
        }

        public override int GetHashCode()
        {
            if (m_Value == null)
                return base.GetHashCode();
            return m_Value.GetHashCode();
        }
    }

    // Marks an overload that only fills defaults and calls the full form.
    [Serializable]
    public class DefaultsOverloadAttribute : Attribute
    {
    }

    // Marks an internal call whose native body takes the arguments as they are, with no managed
    // wrapper of its own.
    [AttributeUsage(AttributeTargets.Method | AttributeTargets.Property)]
    public class PlainInternalCallAttribute : Attribute
    {
    }

    // How a query's result type follows from its arguments.
    public enum ResultTypeRule
    {
        TypeOfFirstArgument,
        ArrayOfTypeOfFirstArgument,
        GenericTypeArgument,
        ArrayOfGenericTypeArgument,
    }

    // Tells tools the result type of a query typed loosely (object or an engine base class).
    [AttributeUsage(AttributeTargets.Method)]
    public class ResultTypeRuleAttribute : Attribute
    {
        private readonly string m_Rule;

        public ResultTypeRuleAttribute(ResultTypeRule rule) : this(rule.ToString())
        {
        }

        public ResultTypeRuleAttribute(string rule)
        {
            m_Rule = rule;
        }

        public override string ToString()
        {
            return m_Rule;
        }
    }

    // A plain object stack under a name of the engine's own.
    public class ObjectStack : Stack
    {
        public ObjectStack()
        {
        }
    }
}
