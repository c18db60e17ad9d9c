using System;
using System.Reflection;
using VeltoEngine;

// One field or property of one component, named in scene data and found by reflection at first use.
// Only public instance members are reached: scene data must not write statics or private state.
[Serializable]
public class UIMemberRef
{
    private static readonly int hashSeed = "UIMemberRef".GetHashCode();

    [SerializeField] private Component targetComponent;
    [SerializeField] private string targetName;
    [NonSerialized] private FieldInfo cachedField;
    [NonSerialized] private PropertyInfo cachedProperty;

    public UIMemberRef()
    {
    }

    public UIMemberRef(Component component, string memberName)
    {
        targetComponent = component;
        targetName = memberName;
    }

    public Component component
    {
        get { return targetComponent; }
        set
        {
            targetComponent = value;
            Forget();
        }
    }

    public string memberName
    {
        get { return targetName; }
        set
        {
            targetName = value;
            Forget();
        }
    }

    public void Set(Component component, string memberName)
    {
        targetComponent = component;
        targetName = memberName;
        Forget();
    }

    public void Clear()
    {
        targetComponent = null;
        targetName = null;
    }

    public void Forget()
    {
        cachedField = null;
        cachedProperty = null;
    }

    public bool isValid
    {
        get { return targetComponent && !string.IsNullOrEmpty(targetName); }
    }

    public bool isEnabled
    {
        get
        {
            if (!targetComponent)
                return false;
            Behaviour b = targetComponent as Behaviour;
            return b == null || b.enabled;
        }
    }

    private bool resolved
    {
        get { return cachedField != null || cachedProperty != null; }
    }

    public bool Resolve()
    {
        if (targetComponent && !string.IsNullOrEmpty(targetName))
        {
            Type t = targetComponent.GetType();
            const BindingFlags flags = BindingFlags.Instance | BindingFlags.Public;
            cachedField = t.GetField(targetName, flags);
            try
            {
                cachedProperty = t.GetProperty(targetName, flags);
            }
            catch (AmbiguousMatchException)
            {
                cachedProperty = null;
            }
            // Indexers take arguments and are not members a scene can name.
            if (cachedProperty != null && cachedProperty.GetIndexParameters().Length != 0)
                cachedProperty = null;
        }
        else
        {
            cachedField = null;
            cachedProperty = null;
        }
        return resolved;
    }

    private bool EnsureResolved()
    {
        if (resolved)
            return true;
        return isValid && Resolve();
    }

    public Type memberType
    {
        get
        {
            EnsureResolved();
            if (cachedProperty != null)
                return cachedProperty.PropertyType;
            if (cachedField != null)
                return cachedField.FieldType;
            return typeof(void);
        }
    }

    public object Get()
    {
        if (!EnsureResolved())
            return null;
        if (cachedProperty != null)
            return cachedProperty.CanRead ? cachedProperty.GetValue(targetComponent, null) : null;
        return cachedField.GetValue(targetComponent);
    }

    public bool TrySet(object value)
    {
        if (!EnsureResolved())
            return false;
        if (value == null)
        {
            try
            {
                if (cachedProperty != null && cachedProperty.CanWrite)
                {
                    cachedProperty.SetValue(targetComponent, null, null);
                    return true;
                }
                if (cachedProperty == null)
                {
                    cachedField.SetValue(targetComponent, null);
                    return true;
                }
            }
            catch (Exception)
            {
                return false;
            }
        }
        if (!ConvertForMember(ref value))
        {
            if (Application.isPlaying)
                Debug.LogError(UIKitConstants.MemberConvertFailedText + (value != null ? value.GetType().ToString() : UIKitConstants.MemberNullText) +
                               UIKitConstants.MemberConvertToText + memberType);
            return false;
        }
        try
        {
            if (cachedField != null)
            {
                cachedField.SetValue(targetComponent, value);
                return true;
            }
            if (cachedProperty != null && cachedProperty.CanWrite)
            {
                cachedProperty.SetValue(targetComponent, value, null);
                return true;
            }
        }
        catch (Exception failure)
        {
            Exception cause = failure.InnerException != null ? failure.InnerException : failure;
            Debug.LogError(Describe(targetComponent, targetName) + ": " + cause.Message);
        }
        return false;
    }

    private bool ConvertForMember(ref object value)
    {
        if (!targetComponent)
            return false;
        Type to = memberType;
        Type from;
        if (value == null)
        {
            if (to.IsInterface || to.IsValueType)
                return false;
            from = to;
        }
        else
        {
            from = value.GetType();
        }
        return CanConvert(ref value, from, to);
    }

    public static bool CanConvert(Type from, Type to)
    {
        object none = null;
        return CanConvert(ref none, from, to);
    }

    public static bool CanConvert(ref object value, Type to)
    {
        return CanConvert(ref value, value != null ? value.GetType() : to, to);
    }

    public static bool CanConvert(ref object value, Type from, Type to)
    {
        if (to.IsAssignableFrom(from))
            return true;
        if (to == typeof(string))
        {
            value = value != null ? value.ToString() : UIKitConstants.MemberNullText;
            return true;
        }
        if (value == null)
            return false;
        if (to == typeof(int))
        {
            if (from == typeof(string))
            {
                int parsed;
                if (int.TryParse((string)value, out parsed))
                {
                    value = parsed;
                    return true;
                }
                return false;
            }
            if (from == typeof(float))
            {
                value = Mathf.RoundToInt((float)value);
                return true;
            }
            return false;
        }
        if (to == typeof(float) && from == typeof(string))
        {
            float parsed;
            if (float.TryParse((string)value, out parsed))
            {
                value = parsed;
                return true;
            }
            return false;
        }
        return false;
    }

    public override bool Equals(object other)
    {
        if (other == null)
            return !isValid;
        UIMemberRef r = other as UIMemberRef;
        if (r == null)
            return false;
        return targetComponent == r.targetComponent && targetName == r.targetName;
    }

    public override int GetHashCode()
    {
        return hashSeed;
    }

    public override string ToString()
    {
        return Describe(targetComponent, targetName);
    }

    public static string Describe(Component component, string memberName)
    {
        if (!component)
            return null;
        string t = component.GetType().ToString();
        int dot = t.LastIndexOf('.');
        if (dot > 0)
            t = t.Substring(dot + 1);
        if (!string.IsNullOrEmpty(memberName))
            return t + UIKitConstants.MemberSeparator + memberName;
        return t + UIKitConstants.MemberUnnamedSuffix;
    }
}
