using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // The script handle of a native game object: an ordered list of components.
    public sealed partial class GameObject : Object
    {
        public GameObject(string name)
        {
            Internal_CreateGameObject(this, name);
        }

        public GameObject()
        {
            Internal_CreateGameObject(this, null);
        }

        public GameObject(string name, params Type[] components)
        {
            Internal_CreateGameObject(this, name);
            for (int i = 0; i < components.Length; i++)
                AddComponentOfType(components[i]);
        }

        // Makes the native object (one Transform; "New Game Object" for a null name) and binds self.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateGameObject(GameObject self, string name);

        public GameObject ownGameObject
        {
            get { return this; }
        }

        // Single look-ups.

        // The first component of the type, inactive objects included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        public T GetComponent<T>() where T : Component
        {
            int classID = EngineClassIDCache<T>.classID;
            if (classID == 0)
                classID = EngineClassIDCache<T>.Resolve();
            return (classID > 0 ? GetComponentOfEngineClassID(classID) : GetComponent(typeof(T))) as T;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Component GetComponentOfEngineClassID(int classID);

        // The engine class id of an engine component type, -1 for a script class, 0 off the main
        // thread.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int EngineClassIDOfType(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponentByName(string type);

        public Component GetComponent(string type)
        {
            return GetComponentByName(type);
        }

        // This object and its subtree, depth first in child order, active objects only. An inactive
        // object is skipped but its children are still visited (they yield nothing either).
        public Component GetComponentInSubtree(Type type)
        {
            if (activeInHierarchy)
            {
                Component own = GetComponent(type);
                if (own != null)
                    return own;
            }
            Transform self = transform;
            if (self == null)
                return null;
            int count = self.childCount;
            for (int i = 0; i < count; i++)
            {
                Component found = self.GetChild(i).gameObject.GetComponentInSubtree(type);
                if (found != null)
                    return found;
            }
            return null;
        }

        public T GetComponentInSubtree<T>() where T : Component
        {
            return GetComponentInSubtree(typeof(T)) as T;
        }

        // This object, then each ancestor, active objects only.
        public Component GetComponentInAncestry(Type type)
        {
            if (activeInHierarchy)
            {
                Component own = GetComponent(type);
                if (own != null)
                    return own;
            }
            Transform self = transform;
            for (Transform p = self != null ? self.parent : null; p != null; p = p.parent)
            {
                GameObject ancestor = p.gameObject;
                if (ancestor.activeInHierarchy)
                {
                    Component found = ancestor.GetComponent(type);
                    if (found != null)
                        return found;
                }
            }
            return null;
        }

        public T GetComponentInAncestry<T>() where T : Component
        {
            return GetComponentInAncestry(typeof(T)) as T;
        }

        public Component GetComponentInChildren(Type type)
        {
            return GetComponentInSubtree(type);
        }

        public T GetComponentInChildren<T>() where T : Component
        {
            return GetComponentInSubtree<T>();
        }

        public Component GetComponentInParent(Type type)
        {
            return GetComponentInAncestry(type);
        }

        public T GetComponentInParent<T>() where T : Component
        {
            return GetComponentInAncestry<T>();
        }

        // Collected look-ups.

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Array GetComponentsInternal(Type type, bool useSearchTypeAsArrayReturnType, bool recursive,
                                                   bool includeInactive, bool reverse);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void GetComponentsForListInternal(Type searchType, Type listElementType, bool recursive,
                                                         bool includeInactive, bool reverse, object resultList);

        public Component[] GetComponents(Type type)
        {
            return (Component[])GetComponentsInternal(type, false, false, true, false);
        }

        public T[] GetComponents<T>() where T : Component
        {
            return (T[])GetComponentsInternal(typeof(T), true, false, true, false);
        }

        public void GetComponents(Type type, List<Component> results)
        {
            GetComponentsForListInternal(type, typeof(Component), false, true, false, results);
        }

        public void GetComponents<T>(List<T> results) where T : Component
        {
            GetComponentsForListInternal(typeof(T), typeof(T), false, true, false, results);
        }

        public Component[] GetComponentsInSubtree(Type type, bool includeInactive)
        {
            return (Component[])GetComponentsInternal(type, false, true, includeInactive, false);
        }

        public Component[] GetComponentsInSubtree(Type type)
        {
            return GetComponentsInSubtree(type, false);
        }

        public T[] GetComponentsInSubtree<T>(bool includeInactive) where T : Component
        {
            return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, false);
        }

        public T[] GetComponentsInSubtree<T>() where T : Component
        {
            return GetComponentsInSubtree<T>(false);
        }

        public void GetComponentsInSubtree<T>(bool includeInactive, List<T> results) where T : Component
        {
            GetComponentsForListInternal(typeof(T), typeof(T), true, includeInactive, false, results);
        }

        public void GetComponentsInSubtree<T>(List<T> results) where T : Component
        {
            GetComponentsInSubtree<T>(false, results);
        }

        public Component[] GetComponentsInAncestry(Type type, bool includeInactive)
        {
            return (Component[])GetComponentsInternal(type, false, true, includeInactive, true);
        }

        public Component[] GetComponentsInAncestry(Type type)
        {
            return GetComponentsInAncestry(type, false);
        }

        public T[] GetComponentsInAncestry<T>(bool includeInactive) where T : Component
        {
            return (T[])GetComponentsInternal(typeof(T), true, true, includeInactive, true);
        }

        public T[] GetComponentsInAncestry<T>() where T : Component
        {
            return GetComponentsInAncestry<T>(false);
        }

        public void GetComponentsInAncestry<T>(bool includeInactive, List<T> results) where T : Component
        {
            GetComponentsForListInternal(typeof(T), typeof(T), true, includeInactive, true, results);
        }

        public Component[] GetComponentsInChildren(Type type, bool includeInactive)
        {
            return GetComponentsInSubtree(type, includeInactive);
        }

        public Component[] GetComponentsInChildren(Type type)
        {
            return GetComponentsInSubtree(type, false);
        }

        public T[] GetComponentsInChildren<T>(bool includeInactive) where T : Component
        {
            return GetComponentsInSubtree<T>(includeInactive);
        }

        public T[] GetComponentsInChildren<T>() where T : Component
        {
            return GetComponentsInSubtree<T>(false);
        }

        public void GetComponentsInChildren<T>(bool includeInactive, List<T> results) where T : Component
        {
            GetComponentsInSubtree<T>(includeInactive, results);
        }

        public void GetComponentsInChildren<T>(List<T> results) where T : Component
        {
            GetComponentsInSubtree<T>(false, results);
        }

        public Component[] GetComponentsInParent(Type type, bool includeInactive)
        {
            return GetComponentsInAncestry(type, includeInactive);
        }

        public Component[] GetComponentsInParent(Type type)
        {
            return GetComponentsInAncestry(type, false);
        }

        public T[] GetComponentsInParent<T>(bool includeInactive) where T : Component
        {
            return GetComponentsInAncestry<T>(includeInactive);
        }

        public T[] GetComponentsInParent<T>() where T : Component
        {
            return GetComponentsInAncestry<T>(false);
        }

        // Adding components; a refusal is in the log and gives null.

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component AddComponent(string className);

        public Component AddComponentOfType(Type componentType)
        {
            return Internal_AddComponentWithType(componentType);
        }

        public T AddComponentOfType<T>() where T : Component
        {
            return AddComponentOfType(typeof(T)) as T;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component Internal_AddComponentWithType(Type componentType);
    }
}
