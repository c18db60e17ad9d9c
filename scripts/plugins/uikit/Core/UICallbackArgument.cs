using System;
using System.Reflection;

// One parameter of a data-configured callback: a fixed value, or a public field or property of an
// engine object (the object itself when no member is named).
[Serializable]
public class UICallbackArgument
{
    public VeltoEngine.Object source;
    public string memberName;
    public object fixedValue;
    [NonSerialized] public Type requiredType = typeof(void);
    [NonSerialized] private FieldInfo resolvedField;
    [NonSerialized] private PropertyInfo resolvedProperty;
    [NonSerialized] private bool isResolved;

    public UICallbackArgument()
    {
    }

    public UICallbackArgument(VeltoEngine.Object source, string memberName)
    {
        this.source = source;
        this.memberName = memberName;
    }

    public UICallbackArgument(object fixedValue)
    {
        this.fixedValue = fixedValue;
    }

    public object ResolveValue()
    {
        if (fixedValue != null)
            return fixedValue;
        if (!isResolved)
        {
            isResolved = true;
            if (source != null && !string.IsNullOrEmpty(memberName))
            {
                Type type = source.GetType();
                resolvedField = type.GetField(memberName, BindingFlags.Public | BindingFlags.Instance);
                if (resolvedField == null)
                    resolvedProperty = type.GetProperty(memberName, BindingFlags.Public | BindingFlags.Instance);
            }
        }
        if (resolvedField != null)
            return resolvedField.GetValue(source);
        if (resolvedProperty != null)
            return resolvedProperty.GetValue(source, null);
        return source != null ? source : null;
    }

    public Type GetArgumentType()
    {
        if (fixedValue != null)
            return fixedValue.GetType();
        if (source == null)
            return typeof(void);
        return source.GetType();
    }
}
