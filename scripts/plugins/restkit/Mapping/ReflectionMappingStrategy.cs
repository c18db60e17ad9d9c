using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;

// The default mapping: objects are written as maps of their fields and properties, and decoded
// values are turned into the asked type by reflection, cached per type.
public class ReflectionMappingStrategy : JsonMappingStrategy
{
    private const BindingFlags kInstanceMembers = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;
    private const string kGuidFormat = "D";
    // 2 to the 63: the first tick count a signed 64-bit integer cannot hold.
    private const double kTickLimit = 9223372036854775808.0;
    private static readonly DateTime s_UnixEpoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);

    // Element 0 writes; all three read.
    public static readonly string[] DateTimePatterns;

    protected readonly CacheResolver resolver;

    static ReflectionMappingStrategy()
    {
        DateTimePatterns = new[] {"yyyy-MM-dd\\THH:mm:ss.FFFFFFF\\Z", "yyyy-MM-dd\\THH:mm:ss\\Z",
                                  "yyyy-MM-dd\\THH:mm:ssK"};
    }

    public ReflectionMappingStrategy()
    {
        resolver = new CacheResolver(FillMemberMaps);
    }

    bool JsonMappingStrategy.TryMakeJsonValue(object value, out object result)
    {
        return TryMakeJsonValue(value, out result);
    }

    object JsonMappingStrategy.ConvertToType(object value, Type type)
    {
        return ConvertToType(value, type);
    }

    public virtual bool TryMakeMemberValue(object value, out object result)
    {
        result = null;
        Type type = value.GetType();
        if (type.FullName == null)
            return false;
        JsonMap map = new JsonMap();
        SafeDictionary<string, CacheResolver.MemberMap> maps = resolver.GetMemberMaps(type);
        // A bare object has no members: it is written as an empty object.
        if (maps != null)
        {
            foreach (KeyValuePair<string, CacheResolver.MemberMap> entry in maps)
            {
                if (entry.Value.Getter != null)
                    map.Add(entry.Key, entry.Value.Getter(value));
            }
        }
        result = map;
        return true;
    }

    public virtual bool TryMakeKnownTypeValue(object value, out object result)
    {
        if (value is DateTime)
        {
            result = ((DateTime)value).ToUniversalTime().ToString(DateTimePatterns[0], CultureInfo.InvariantCulture);
            return true;
        }
        if (value is Guid)
        {
            result = ((Guid)value).ToString(kGuidFormat);
            return true;
        }
        if (value is Uri)
        {
            result = value.ToString();
            return true;
        }
        if (value is Enum)
        {
            result = EnumToJsonValue(value);
            return true;
        }
        result = null;
        return false;
    }

    public virtual object EnumToJsonValue(object value)
    {
        return Convert.ToDouble(value, CultureInfo.InvariantCulture);
    }

    public virtual object ConvertToType(object value, Type type)
    {
        object plain;
        if (TryConvertPlain(value, type, out plain))
            return TypeTests.IsNullable(type) ? TypeTests.ConvertForNullable(plain, type) : plain;

        IDictionary<string, object> map = value as IDictionary<string, object>;
        if (map != null)
            return ConvertMap(map, type);
        IList<object> list = value as IList<object>;
        if (list != null)
            return ConvertList(list, type);
        return null;
    }

    // Strings, booleans, null and numbers; false for containers and anything else.
    private bool TryConvertPlain(object value, Type type, out object result)
    {
        result = value;
        string text = value as string;
        if (text != null)
        {
            if (text.Length > 0 && (type == typeof(DateTime) ||
                                    (TypeTests.IsNullable(type) && Nullable.GetUnderlyingType(type) == typeof(DateTime))))
            {
                result = DateTime.ParseExact(text, DateTimePatterns, CultureInfo.InvariantCulture,
                                             DateTimeStyles.AssumeUniversal | DateTimeStyles.AdjustToUniversal);
            }
            return true;
        }
        if (value is bool || value == null)
            return true;
        if ((value is long && type == typeof(long)) || (value is double && type == typeof(double)))
            return true;
        if (value is long || value is double)
        {
            if (value is long && type == typeof(DateTime))
            {
                double milliseconds = (long)value;
                double ticks = Math.Round(milliseconds * 10000.0);
                if (ticks >= kTickLimit || ticks < -kTickLimit)
                    throw new ArgumentOutOfRangeException("value", value, "the Unix time has no tick count");
                result = s_UnixEpoch.AddTicks((long)ticks);
            }
            else if (type.IsEnum)
            {
                // Enumerations are written as their numeric value; change-type cannot make one.
                result = Enum.ToObject(type, Convert.ToInt64(value, CultureInfo.InvariantCulture));
            }
            else if (typeof(IConvertible).IsAssignableFrom(type))
            {
                result = Convert.ChangeType(value, type, CultureInfo.InvariantCulture);
            }
            return true;
        }
        return false;
    }

    private object ConvertMap(IDictionary<string, object> map, Type type)
    {
        if (TypeTests.IsDictionaryType(type))
        {
            Type[] arguments = type.GetGenericArguments();
            if (arguments.Length < 2)
                throw new InvalidCastException("cannot fill the non-generic dictionary type " + type.FullName);
            Type dictionaryType = typeof(Dictionary<,>).MakeGenericType(arguments[0], arguments[1]);
            IDictionary dictionary = (IDictionary)CacheResolver.CreateInstance(dictionaryType);
            foreach (KeyValuePair<string, object> entry in map)
                dictionary.Add(entry.Key, ConvertToType(entry.Value, arguments[1]));
            return dictionary;
        }
        object instance = CacheResolver.CreateInstance(type);
        SafeDictionary<string, CacheResolver.MemberMap> maps = resolver.GetMemberMaps(type);
        if (maps == null)
            return map;
        foreach (KeyValuePair<string, CacheResolver.MemberMap> member in maps)
        {
            object item;
            if (member.Value.Setter != null && map.TryGetValue(member.Key, out item))
                member.Value.Setter(instance, ConvertToType(item, member.Value.MemberType));
        }
        return instance;
    }

    private object ConvertList(IList<object> list, Type type)
    {
        if (type.IsArray)
        {
            Type elementType = type.GetElementType();
            Array array = Array.CreateInstance(elementType, list.Count);
            for (int i = 0; i < list.Count; i++)
                array.SetValue(ConvertToType(list[i], elementType), i);
            return array;
        }
        if (TypeTests.IsGenericCollectionInterface(type) || typeof(IList).IsAssignableFrom(type))
        {
            Type[] arguments = type.GetGenericArguments();
            if (arguments.Length < 1)
                throw new InvalidCastException("cannot fill the non-generic list type " + type.FullName);
            Type itemType = arguments[0];
            IList typed = (IList)CacheResolver.CreateInstance(typeof(List<>).MakeGenericType(itemType));
            foreach (object item in list)
                typed.Add(ConvertToType(item, itemType));
            return typed;
        }
        return null;
    }

    public virtual bool TryMakeJsonValue(object value, out object result)
    {
        return TryMakeKnownTypeValue(value, out result) || TryMakeMemberValue(value, out result);
    }

    public virtual void FillMemberMaps(Type type, SafeDictionary<string, CacheResolver.MemberMap> maps)
    {
        foreach (PropertyInfo property in type.GetProperties(kInstanceMembers))
        {
            // An indexer has no value of its own to read or write.
            if (property.GetIndexParameters().Length == 0)
                maps.Add(property.Name, new CacheResolver.MemberMap(property));
        }
        foreach (FieldInfo field in type.GetFields(kInstanceMembers))
            maps.Add(field.Name, new CacheResolver.MemberMap(field));
    }
}
