using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;

// Fills any type that has a parameterless constructor from a decoded map by member name,
// converting each value to the member's type; errors of one member are logged and the rest goes on.
public static class ObjectDecoder
{
    private const BindingFlags kInstanceMembers = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
    private const string kMemberFailed = "Could not decode {0}.{1}: {2}";
    private const string kNotAList = "JSON value for {0} is a {1}, not a list";
    private const string kNotAMap = "JSON value for {0} is a {1}, not a map";

    public static T decodeText<T>(string json, string rootKey)
    {
        object value = JsonCodec.readValue(json);
        if (value == null)
            return default(T);
        return decodeValue<T>(value, rootKey);
    }

    public static T decodeValue<T>(object value, string rootKey)
    {
        if (rootKey != null)
        {
            IDictionary<string, object> root = value as IDictionary<string, object>;
            if (root == null || !root.TryGetValue(rootKey, out value))
            {
                KitUtilities.logValue(string.Format(RestKitConstants.RootKeyMissing, rootKey));
                return default(T);
            }
        }
        Type type = typeof(T);
        if (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(List<>))
        {
            IList<object> items = value as IList<object>;
            if (items == null)
            {
                KitUtilities.logValue(string.Format(kNotAList, type.Name, typeName(value)));
                return default(T);
            }
            Type elementType = type.GetGenericArguments()[0];
            IList list = (IList)CacheResolver.CreateInstance(type);
            foreach (object item in items)
            {
                IDictionary<string, object> map = item as IDictionary<string, object>;
                if (map == null)
                    KitUtilities.logValue(string.Format(kNotAMap, elementType.Name, typeName(item)));
                else
                    list.Add(decodeMap(elementType, map));
            }
            return (T)list;
        }
        IDictionary<string, object> fields = value as IDictionary<string, object>;
        if (fields == null)
        {
            KitUtilities.logValue(string.Format(kNotAMap, type.Name, typeName(value)));
            return default(T);
        }
        return decodeMap<T>(fields);
    }

    public static T decodeMap<T>(IDictionary<string, object> map)
    {
        return (T)decodeMap(typeof(T), map);
    }

    private static object decodeMap(Type type, IDictionary<string, object> map)
    {
        object target = CacheResolver.CreateInstance(type);
        Dictionary<string, MemberSetter> setters = settersForType(type);
        foreach (KeyValuePair<string, object> entry in map)
        {
            MemberSetter setter;
            if (!setters.TryGetValue(entry.Key, out setter))
                continue;
            try
            {
                setter(target, entry.Value);
            }
            catch (Exception error)
            {
                Exception cause = error is TargetInvocationException && error.InnerException != null
                                      ? error.InnerException : error;
                KitUtilities.logValue(string.Format(kMemberFailed, type.Name, entry.Key, cause.Message));
            }
        }
        return target;
    }

    private static bool isBaseLibraryType(Type type)
    {
        return type.Namespace != null &&
               type.Namespace.StartsWith(RestKitConstants.BaseLibraryNamespace, StringComparison.Ordinal);
    }

    // The first member of a name wins (a derived class's over its base's).
    public static Dictionary<string, MemberSetter> settersForType(Type type)
    {
        Dictionary<string, MemberSetter> setters = new Dictionary<string, MemberSetter>();
        foreach (FieldInfo field in type.GetFields(kInstanceMembers))
        {
            if (!isBaseLibraryType(field.FieldType) || setters.ContainsKey(field.Name))
                continue;
            Type memberType = field.FieldType;
            setters.Add(field.Name, (target, value) => field.SetValue(target, convert(value, memberType)));
        }
        foreach (PropertyInfo property in type.GetProperties(kInstanceMembers))
        {
            MethodInfo setter = property.GetSetMethod(true);
            if (setter == null || property.GetIndexParameters().Length > 0 || !isBaseLibraryType(property.PropertyType) ||
                setters.ContainsKey(property.Name))
                continue;
            Type memberType = property.PropertyType;
            setters.Add(property.Name, (target, value) => setter.Invoke(target, new[] {convert(value, memberType)}));
        }
        return setters;
    }

    private static object convert(object value, Type type)
    {
        return Convert.ChangeType(value, type, CultureInfo.InvariantCulture);
    }

    private static string typeName(object value)
    {
        return value == null ? "null" : value.GetType().Name;
    }
}
