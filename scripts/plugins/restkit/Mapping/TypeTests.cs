using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Reflection;

// The type tests of the mapping strategy.
public static class TypeTests
{
    public static Attribute FindAttribute(MemberInfo member, Type attributeType)
    {
        if (member == null || attributeType == null || !Attribute.IsDefined(member, attributeType))
            return null;
        return Attribute.GetCustomAttribute(member, attributeType);
    }

    public static Attribute FindAttribute(Type type, Type attributeType)
    {
        if (type == null || attributeType == null || !Attribute.IsDefined(type, attributeType))
            return null;
        return Attribute.GetCustomAttribute(type, attributeType);
    }

    public static bool IsGenericCollectionInterface(Type type)
    {
        if (!type.IsGenericType)
            return false;
        Type definition = type.GetGenericTypeDefinition();
        return definition == typeof(IList<>) || definition == typeof(ICollection<>) ||
               definition == typeof(IEnumerable<>);
    }

    public static bool IsDictionaryType(Type type)
    {
        return typeof(IDictionary).IsAssignableFrom(type) ||
               (type.IsGenericType && type.GetGenericTypeDefinition() == typeof(IDictionary<,>));
    }

    public static bool IsNullable(Type type)
    {
        return type.IsGenericType && !type.IsGenericTypeDefinition && type.GetGenericTypeDefinition() == typeof(Nullable<>);
    }

    public static object ConvertForNullable(object value, Type nullableType)
    {
        if (value == null)
            return null;
        Type underlying = Nullable.GetUnderlyingType(nullableType);
        // Enumerations are written as their numeric value; change-type cannot make one.
        if (underlying.IsEnum && !(value is Enum))
            return Enum.ToObject(underlying, Convert.ToInt64(value, CultureInfo.InvariantCulture));
        return Convert.ChangeType(value, underlying, CultureInfo.InvariantCulture);
    }
}
