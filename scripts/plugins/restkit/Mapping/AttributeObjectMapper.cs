using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;
using VeltoEngine;

// Names the map key that feeds a field, and the element type of a nested object or list.
[AttributeUsage(AttributeTargets.Field)]
public class JsonFieldAttribute : Attribute
{
    public string name;
    public Type elementType;
    public bool isList;

    public JsonFieldAttribute(string name)
    {
        this.name = name;
    }

    public JsonFieldAttribute(string name, Type elementType)
    {
        this.name = name;
        this.elementType = elementType;
    }

    public JsonFieldAttribute(string name, Type elementType, bool isList)
    {
        this.name = name;
        this.elementType = elementType;
        this.isList = isList;
    }
}

// Copies decoded maps into the attributed fields of new objects, and such objects back into maps.
// Values that cannot be converted raise their conversion error.
public static class AttributeObjectMapper
{
    private const BindingFlags kInstanceFields = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
    private const string kListForPlainField = "JSON key '{0}' holds a list but field {1}.{2} is not one";

    private static readonly MethodInfo s_MapToObject = typeof(AttributeObjectMapper).GetMethod("mapToObject");
    private static readonly MethodInfo s_MapsToList = typeof(AttributeObjectMapper).GetMethod("mapsToList");

    public static T mapToObject<T>(IDictionary<string, object> map)
    {
        T target = (T)CacheResolver.CreateInstance(typeof(T));
        // Fields of a value type are set on one box, unboxed at the end.
        object boxed = target;
        foreach (FieldInfo field in typeof(T).GetFields(kInstanceFields))
        {
            JsonFieldAttribute attribute = (JsonFieldAttribute)TypeTests.FindAttribute(field, typeof(JsonFieldAttribute));
            object value;
            if (attribute == null || !map.TryGetValue(attribute.name, out value))
                continue;
            if (value is IDictionary<string, object>)
            {
                field.SetValue(boxed, invoke(s_MapToObject, attribute.elementType, value));
            }
            else if (value is IList<object>)
            {
                if (!attribute.isList)
                {
                    Debug.LogError(string.Format(kListForPlainField, attribute.name, typeof(T).Name, field.Name));
                    continue;
                }
                field.SetValue(boxed, invoke(s_MapsToList, attribute.elementType, value));
            }
            else
            {
                field.SetValue(boxed, Convert.ChangeType(value, field.FieldType, CultureInfo.InvariantCulture));
            }
        }
        return (T)boxed;
    }

    public static List<T> mapsToList<T>(IList<object> maps)
    {
        List<T> list = new List<T>(maps.Count);
        foreach (object item in maps)
            list.Add(item == null ? default(T) : mapToObject<T>((IDictionary<string, object>)item));
        return list;
    }

    private static object invoke(MethodInfo method, Type elementType, object argument)
    {
        try
        {
            return method.MakeGenericMethod(elementType).Invoke(null, new[] {argument});
        }
        catch (TargetInvocationException error)
        {
            throw error.InnerException;
        }
    }

    public static Dictionary<string, object> objectToMap(object value)
    {
        return (Dictionary<string, object>)toMap(value, false, 0);
    }

    public static Hashtable objectToTable(object value)
    {
        return (Hashtable)toMap(value, true, 0);
    }

    private static IDictionary toMap(object value, bool asTable, int depth)
    {
        if (depth >= RestKitConstants.MaxNestingDepth)
            throw new InvalidOperationException("attributed objects nest deeper than " +
                                                RestKitConstants.MaxNestingDepth + " levels or contain themselves");
        IDictionary map = asTable ? (IDictionary)new Hashtable() : new Dictionary<string, object>();
        foreach (FieldInfo field in value.GetType().GetFields(kInstanceFields))
        {
            JsonFieldAttribute attribute = (JsonFieldAttribute)TypeTests.FindAttribute(field, typeof(JsonFieldAttribute));
            if (attribute == null)
                continue;
            object item = field.GetValue(value);
            IEnumerable sequence = item as IEnumerable;
            if (sequence != null && !(item is string))
            {
                List<object> copy = new List<object>();
                foreach (object element in sequence)
                    copy.Add(isPlain(element) ? element : toMap(element, asTable, depth + 1));
                item = copy;
            }
            map[attribute.name] = item;
        }
        return map;
    }

    // Elements that are already JSON values stay as they are.
    private static bool isPlain(object value)
    {
        return value == null || value is string || value is bool || value is DateTime || JsonTokenCodec.isNumeric(value);
    }
}
