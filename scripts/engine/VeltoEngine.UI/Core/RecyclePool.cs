using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace VeltoEngine.UI
{
    // Hands out reusable items so that per-frame work allocates nothing once warm.
    public class RecyclePool<T> where T : new()
    {
        private readonly Stack<T> m_IdleItems = new Stack<T>();
        private readonly HashSet<T> m_Idle = new HashSet<T>(IdentityComparer.instance);
        private readonly Action<T> m_TakeAction;
        private readonly Action<T> m_GiveBackAction;
        private int m_CreatedCount;

        public RecyclePool(Action<T> takeAction, Action<T> giveBackAction)
        {
            m_TakeAction = takeAction;
            m_GiveBackAction = giveBackAction;
        }

        public int createdCount { get { return m_CreatedCount; } }
        public int idleCount { get { return m_IdleItems.Count; } }
        public int lentCount { get { return m_CreatedCount - m_IdleItems.Count; } }

        private sealed class IdentityComparer : IEqualityComparer<T>
        {
            public static readonly IdentityComparer instance = new IdentityComparer();

            public bool Equals(T a, T b)
            {
                return ReferenceEquals(a, b);
            }

            public int GetHashCode(T item)
            {
                return RuntimeHelpers.GetHashCode(item);
            }
        }

        public T Take()
        {
            T item;
            if (m_IdleItems.Count == 0)
            {
                item = new T();
                m_CreatedCount++;
            }
            else
            {
                item = m_IdleItems.Pop();
                m_Idle.Remove(item);
            }
            if (m_TakeAction != null)
                m_TakeAction(item);
            return item;
        }

        public void GiveBack(T item)
        {
            // A second give-back would hand the same item to two later takers.
            if (!m_Idle.Add(item))
            {
                Debug.LogError("Refused to take back a " + typeof(T) +
                               " that is already in the pool (given back twice)");
                return;
            }
            if (m_GiveBackAction != null)
                m_GiveBackAction(item);
            m_IdleItems.Push(item);
        }
    }

    public static class CanvasListPool
    {
        private static readonly RecyclePool<List<Canvas>> s_Pool =
            new RecyclePool<List<Canvas>>(null, list => list.Clear());

        public static List<Canvas> Take()
        {
            return s_Pool.Take();
        }

        public static void GiveBack(List<Canvas> list)
        {
            s_Pool.GiveBack(list);
        }
    }

    public static class ComponentListPool
    {
        private static readonly RecyclePool<List<Component>> s_Pool =
            new RecyclePool<List<Component>>(null, list => list.Clear());

        public static List<Component> Take()
        {
            return s_Pool.Take();
        }

        public static void GiveBack(List<Component> list)
        {
            s_Pool.GiveBack(list);
        }
    }
}
