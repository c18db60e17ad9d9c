using System;
using System.Linq;
using System.Reflection;

// Prints the concrete behaviour classes of an assembly, one a line: its name, then its base classes
// names up to the behaviour base ("RunTracker PersistentSingleton`1 MonoBehaviour").
static class ListBehaviours
{
    static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: ListBehaviours ASSEMBLY.dll");
            return 2;
        }
        Assembly assembly = Assembly.LoadFrom(args[0]);
        Type[] types;
        try { types = assembly.GetTypes(); }
        catch (ReflectionTypeLoadException e) { types = e.Types.Where(t => t != null).ToArray(); }
        foreach (Type type in types.OrderBy(t => t.FullName))
        {
            if (type.IsAbstract || type.IsGenericTypeDefinition || !type.IsClass)
                continue;
            string line = type.FullName;
            for (Type b = type.BaseType; b != null; b = b.BaseType)
            {
                line += " " + b.Name;
                if (b.FullName == "VeltoEngine.MonoBehaviour")
                {
                    Console.WriteLine(line);
                    break;
                }
            }
        }
        return 0;
    }
}
