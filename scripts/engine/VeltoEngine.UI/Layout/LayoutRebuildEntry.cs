using System;
using System.Collections.Generic;

namespace VeltoEngine.UI
{
    // One queued layout root. Its pass measures and arranges the subtree: widths bottom-up, x
    // placement top-down, then heights and y placement, so heights may depend on widths.
    public struct LayoutRebuildEntry : ICanvasElement, IEquatable<LayoutRebuildEntry>
    {
        private static Action<Component> s_MeasureX;
        private static Action<Component> s_ArrangeX;
        private static Action<Component> s_MeasureY;
        private static Action<Component> s_ArrangeY;
        private static Predicate<Component> s_IsDisabledBehaviour;
        private static bool s_ReapplyHandlerAdded;

        private RectTransform m_Target;

        public LayoutRebuildEntry(RectTransform target)
        {
            m_Target = target;
        }

        public RectTransform target { get { return m_Target; } }

        public Transform ElementTransform { get { return m_Target; } }

        public bool IsGone()
        {
            return m_Target == null;
        }

        public bool Equals(LayoutRebuildEntry other)
        {
            return m_Target == other.m_Target;
        }

        public override bool Equals(object other)
        {
            return other is LayoutRebuildEntry && Equals((LayoutRebuildEntry)other);
        }

        public override int GetHashCode()
        {
            return (object)m_Target == null ? 0 : m_Target.GetHashCode();
        }

        public override string ToString()
        {
            return "layout of " + ((object)m_Target == null ? "null" : m_Target.ToString());
        }

        public void RunRebuild(RebuildStage stage)
        {
            if (stage != RebuildStage.LayoutPass)
                return;
            InitStatics();
            Measure(m_Target, s_MeasureX);
            Arrange(m_Target, s_ArrangeX);
            Measure(m_Target, s_MeasureY);
            Arrange(m_Target, s_ArrangeY);
        }

        public static void MarkForRebuild(RectTransform rect)
        {
            InitStatics();
            if (rect == null)
                return;
            RectTransform root = rect;
            while (true)
            {
                RectTransform parent = root.parent as RectTransform;
                if (parent == null || !HasEnabled<ILayoutContainer>(parent))
                    break;
                root = parent;
            }
            if (root == rect && !HasEnabled<ILayoutArranger>(rect))
                return;
            CanvasRebuildQueue.QueueLayoutRebuild(new LayoutRebuildEntry(root));
        }

        private static void InitStatics()
        {
            if (s_MeasureX != null)
                return;
            s_MeasureX = component => ((ILayoutElement)component).MeasureX();
            s_ArrangeX = component => ((ILayoutArranger)component).ArrangeX();
            s_MeasureY = component => ((ILayoutElement)component).MeasureY();
            s_ArrangeY = component => ((ILayoutArranger)component).ArrangeY();
            s_IsDisabledBehaviour = IsDisabledBehaviour;
            if (!s_ReapplyHandlerAdded)
            {
                s_ReapplyHandlerAdded = true;
                RectTransform.reapplyRequested += MarkForRebuild;
            }
        }

        private static bool IsDisabledBehaviour(Component component)
        {
            Behaviour behaviour = component as Behaviour;
            return (object)behaviour != null && !behaviour.enabled;
        }

        private static bool HasEnabled<T>(RectTransform rect) where T : class
        {
            List<Component> components = ComponentListPool.Take();
            rect.GetComponents(typeof(Component), components);
            bool found = false;
            for (int i = 0; i < components.Count && !found; i++)
                found = components[i] is T && !IsDisabledBehaviour(components[i]);
            ComponentListPool.GiveBack(components);
            return found;
        }

        // Only the enabled components of the rectangle implementing T.
        private static List<Component> TakeLive<T>(RectTransform rect) where T : class
        {
            List<Component> components = ComponentListPool.Take();
            rect.GetComponents(typeof(Component), components);
            int kept = 0;
            for (int i = 0; i < components.Count; i++)
                if (components[i] is T && !s_IsDisabledBehaviour(components[i]))
                    components[kept++] = components[i];
            components.RemoveRange(kept, components.Count - kept);
            return components;
        }

        private static void Measure(RectTransform rect, Action<Component> measure)
        {
            if (rect == null)
                return;
            List<Component> components = TakeLive<ILayoutElement>(rect);
            if (components.Count > 0)
            {
                for (int i = 0; i < rect.childCount; i++)
                    Measure(rect.GetChild(i) as RectTransform, measure);
                for (int i = 0; i < components.Count; i++)
                    measure(components[i]);
            }
            ComponentListPool.GiveBack(components);
        }

        private static void Arrange(RectTransform rect, Action<Component> arrange)
        {
            if (rect == null)
                return;
            List<Component> components = TakeLive<ILayoutArranger>(rect);
            if (components.Count > 0)
            {
                for (int i = 0; i < components.Count; i++)
                    if (components[i] is ILayoutSelfSizer)
                        arrange(components[i]);
                for (int i = 0; i < components.Count; i++)
                    if (!(components[i] is ILayoutSelfSizer))
                        arrange(components[i]);
                for (int i = 0; i < rect.childCount; i++)
                    Arrange(rect.GetChild(i) as RectTransform, arrange);
            }
            ComponentListPool.GiveBack(components);
        }
    }
}
