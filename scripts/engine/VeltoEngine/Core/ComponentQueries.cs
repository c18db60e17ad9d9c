using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    public partial class Component
    {
        public GameObject gameObject
        {
            get { return InternalGetGameObject(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern GameObject InternalGetGameObject();

        // The first component of the type on this game object, active or not.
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

        public Component GetComponent(string type)
        {
            return gameObject.GetComponent(type);
        }

        public Component GetComponentInChildren(Type type)
        {
            return gameObject.GetComponentInChildren(type);
        }

        public T GetComponentInChildren<T>() where T : Component
        {
            return (T)GetComponentInChildren(typeof(T));
        }

        public Component[] GetComponentsInChildren(Type type)
        {
            return GetComponentsInChildren(type, false);
        }

        public Component[] GetComponentsInChildren(Type type, bool includeInactive)
        {
            return gameObject.GetComponentsInChildren(type, includeInactive);
        }

        public T[] GetComponentsInChildren<T>(bool includeInactive) where T : Component
        {
            return gameObject.GetComponentsInChildren<T>(includeInactive);
        }

        public void GetComponentsInChildren<T>(bool includeInactive, List<T> result) where T : Component
        {
            gameObject.GetComponentsInChildren<T>(includeInactive, result);
        }

        public T[] GetComponentsInChildren<T>() where T : Component
        {
            return GetComponentsInChildren<T>(false);
        }

        public void GetComponentsInChildren<T>(List<T> result) where T : Component
        {
            GetComponentsInChildren<T>(false, result);
        }

        public Component GetComponentInParent(Type type)
        {
            return gameObject.GetComponentInParent(type);
        }

        public T GetComponentInParent<T>() where T : Component
        {
            return (T)GetComponentInParent(typeof(T));
        }

        public Component[] GetComponentsInParent(Type type)
        {
            return GetComponentsInParent(type, false);
        }

        public Component[] GetComponentsInParent(Type type, bool includeInactive)
        {
            return gameObject.GetComponentsInParent(type, includeInactive);
        }

        public T[] GetComponentsInParent<T>(bool includeInactive) where T : Component
        {
            return gameObject.GetComponentsInParent<T>(includeInactive);
        }

        public T[] GetComponentsInParent<T>() where T : Component
        {
            return GetComponentsInParent<T>(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component[] GetComponents(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Component[] GetComponentsWithCorrectReturnType(Type type);

        public T[] GetComponents<T>() where T : Component
        {
            return (T[])GetComponentsWithCorrectReturnType(typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void GetComponentsForListInternal(Type searchType, Type listElementType, bool recursive,
                                                         bool includeInactive, object resultList);

        public void GetComponents(Type type, List<Component> results)
        {
            GetComponentsForListInternal(type, typeof(Component), false, true, results);
        }

        public void GetComponents<T>(List<T> results) where T : Component
        {
            GetComponentsForListInternal(typeof(T), typeof(T), false, true, results);
        }
    }

    // The engine class id of T, asked once per type: GetComponent<T> of an engine class then
    // skips the type look-up. 0 until known, -1 for a script class.
    internal static class EngineClassIDCache<T> where T : Component
    {
        internal static int classID;

        internal static int Resolve()
        {
            // 0 off the main thread: the look-up by type raises there, and the id is asked again.
            int found = GameObject.EngineClassIDOfType(typeof(T));
            if (found != 0)
                classID = found;
            return found;
        }
    }
}
