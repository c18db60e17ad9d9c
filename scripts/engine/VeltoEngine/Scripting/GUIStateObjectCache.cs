using System;
using System.Collections.Generic;

namespace VeltoEngine
{
    // Per-control state objects of the immediate-mode GUI, by control id.
    internal class GUIStateObjectCache
    {
        private static Dictionary<int, object> s_StateCache;

        static GUIStateObjectCache()
        {
            s_StateCache = new Dictionary<int, object>();
        }

        // An object of exactly that type is kept; any other is replaced by a new one.
        public static object GetOrCreateState(Type t, int controlID)
        {
            object instance;
            if (s_StateCache.TryGetValue(controlID, out instance) && instance.GetType() == t)
                return instance;
            instance = Activator.CreateInstance(t);
            s_StateCache[controlID] = instance;
            return instance;
        }

        // A missing id raises the dictionary's KeyNotFoundException.
        public static object FindState(Type t, int controlID)
        {
            object instance = s_StateCache[controlID];
            return t.IsInstanceOfType(instance) ? instance : null;
        }
    }
}
