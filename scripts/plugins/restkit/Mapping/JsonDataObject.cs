using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;

// A data object filled by name from a decoded map: its public fields and writable properties of
// base-library, non-generic types take the map's values as they are, without conversion.
public class JsonDataObject
{
    private const string kSetFailed = "Could not set {0}.{1}: {2}";
    private const string kHeading = "{0}:";
    private const string kMemberLine = "  {0} = {1}";

    public static List<T> listFromText<T>(string json) where T : JsonDataObject, new()
    {
        List<T> list = new List<T>();
        IList<object> items = json.textToList();
        if (items == null)
            return list;
        foreach (object item in items)
        {
            T target = new T();
            IDictionary<string, object> map = item as IDictionary<string, object>;
            if (map != null)
                target.populateFromMap(map);
            list.Add(target);
        }
        return list;
    }

    public void populateFromText(string json)
    {
        IDictionary<string, object> map = json.textToMap();
        if (map != null)
            populateFromMap(map);
    }

    public void populateFromMap(IDictionary<string, object> map)
    {
        Dictionary<string, Action<object>> setters = settersOf(this);
        foreach (KeyValuePair<string, object> entry in map)
        {
            Action<object> setter;
            if (!setters.TryGetValue(entry.Key, out setter))
                continue;
            try
            {
                setter(entry.Value);
            }
            catch (Exception error)
            {
                KitUtilities.logValue(string.Format(kSetFailed, GetType().Name, entry.Key, error.Message));
            }
        }
    }

    private static bool isFillable(Type type)
    {
        return !type.IsGenericType && type.Namespace != null &&
               type.Namespace.StartsWith(RestKitConstants.BaseLibraryNamespace, StringComparison.Ordinal);
    }

    private static Dictionary<string, Action<object>> settersOf(object target)
    {
        Dictionary<string, Action<object>> setters = new Dictionary<string, Action<object>>();
        Type type = target.GetType();
        foreach (FieldInfo field in type.GetFields(BindingFlags.Instance | BindingFlags.Public))
        {
            if (isFillable(field.FieldType))
                setters[field.Name] = value => field.SetValue(target, value);
        }
        foreach (PropertyInfo property in type.GetProperties(BindingFlags.Instance | BindingFlags.Public))
        {
            MethodInfo setter = property.GetSetMethod();
            if (setter != null && isFillable(property.PropertyType) && property.GetIndexParameters().Length == 0)
                setters[property.Name] = value => setter.Invoke(target, new[] {value});
        }
        return setters;
    }

    public override string ToString()
    {
        Type type = GetType();
        StringBuilder text = new StringBuilder();
        text.AppendFormat(kHeading, type.Name);
        foreach (FieldInfo field in type.GetFields(BindingFlags.Instance | BindingFlags.Public))
        {
            text.AppendLine();
            text.AppendFormat(kMemberLine, field.Name, field.GetValue(this) ?? "null");
        }
        foreach (PropertyInfo property in type.GetProperties(BindingFlags.Instance | BindingFlags.Public))
        {
            if (property.GetGetMethod() == null || property.GetIndexParameters().Length > 0)
                continue;
            text.AppendLine();
            text.AppendFormat(kMemberLine, property.Name, property.GetValue(this, null) ?? "null");
        }
        return text.ToString();
    }
}
