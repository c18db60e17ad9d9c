using System;
using System.Reflection;

public delegate object MemberGetter(object instance);
public delegate void MemberSetter(object instance, object value);
public delegate void MemberMapFiller(Type type, SafeDictionary<string, CacheResolver.MemberMap> maps);
public delegate object InstanceFactory();

// Per-type reflection done once: accessors of each member, and factories of instances.
public class CacheResolver
{
    private const BindingFlags kInstanceMembers = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

    private static readonly SafeDictionary<Type, InstanceFactory> factoriesByType =
        new SafeDictionary<Type, InstanceFactory>();

    private readonly MemberMapFiller filler;
    private readonly SafeDictionary<Type, SafeDictionary<string, MemberMap>> mapsByType;

    public CacheResolver(MemberMapFiller filler)
    {
        mapsByType = new SafeDictionary<Type, SafeDictionary<string, MemberMap>>();
        this.filler = filler;
    }

    public static object CreateInstance(Type type)
    {
        InstanceFactory factory;
        if (factoriesByType.TryGetValue(type, out factory))
            return factory();
        ConstructorInfo constructor = type.GetConstructor(kInstanceMembers, null, Type.EmptyTypes, null);
        // A type without one still gets its factory: every creation then fails the same way.
        if (constructor == null)
            factory = () => { throw new MissingMethodException(type.FullName, ".ctor"); };
        else
            factory = () => constructor.Invoke(null);
        factoriesByType.Add(type, factory);
        return factory();
    }

    public SafeDictionary<string, MemberMap> GetMemberMaps(Type type)
    {
        if (type == null || type == typeof(object))
            return null;
        SafeDictionary<string, MemberMap> maps;
        if (mapsByType.TryGetValue(type, out maps))
            return maps;
        maps = new SafeDictionary<string, MemberMap>();
        filler(type, maps);
        mapsByType.Add(type, maps);
        return maps;
    }

    public static MemberGetter MakeGetter(FieldInfo field)
    {
        return instance => field.GetValue(instance);
    }

    public static MemberGetter MakeGetter(PropertyInfo property)
    {
        MethodInfo getter = property.GetGetMethod(true);
        if (getter == null)
            return null;
        return instance => getter.Invoke(instance, new object[0]);
    }

    public static MemberSetter MakeSetter(FieldInfo field)
    {
        if (field.IsInitOnly || field.IsLiteral)
            return null;
        return (instance, value) => field.SetValue(instance, value);
    }

    public static MemberSetter MakeSetter(PropertyInfo property)
    {
        MethodInfo setter = property.GetSetMethod(true);
        if (setter == null)
            return null;
        return (instance, value) => setter.Invoke(instance, new object[] {value});
    }

    // The accessors of one field or property.
    public sealed class MemberMap
    {
        public readonly MemberInfo Member;
        public readonly Type MemberType;
        public readonly MemberGetter Getter;
        public readonly MemberSetter Setter;

        public MemberMap(PropertyInfo property)
        {
            Member = property;
            MemberType = property.PropertyType;
            Getter = MakeGetter(property);
            Setter = MakeSetter(property);
        }

        public MemberMap(FieldInfo field)
        {
            Member = field;
            MemberType = field.FieldType;
            Getter = MakeGetter(field);
            Setter = MakeSetter(field);
        }
    }
}
