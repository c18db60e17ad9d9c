using System;
using System.Collections.Generic;

namespace VeltoEngine.UI
{
    // In run order: three layout stages over the layout queue, then two graphic stages.
    public enum RebuildStage
    {
        BeforeLayout = 0,
        LayoutPass = 1,
        AfterLayout = 2,
        BeforeRender = 3,
        FinalBeforeRender = 4,
    }

    public interface ICanvasElement
    {
        void RunRebuild(RebuildStage stage);

        // Orders the layout queue and is the context of a logged failure.
        Transform ElementTransform { get; }

        bool IsGone();
    }

    // Canvas elements queue their layout and geometry work here; it all runs once, when the engine
    // is about to draw the canvases. The layout queue takes additions during its own stages, the
    // graphic queue does not.
    public class CanvasRebuildQueue
    {
        private static CanvasRebuildQueue s_Instance;
        private static readonly Comparison<ICanvasElement> s_ByDepth = ByDepth;
        private static Predicate<ICanvasElement> s_IsDropped;

        private readonly List<ICanvasElement> m_LayoutQueue = new List<ICanvasElement>();
        private readonly List<ICanvasElement> m_GraphicQueue = new List<ICanvasElement>();
        private bool m_InLayoutPass;
        private bool m_InGraphicPass;

        protected CanvasRebuildQueue()
        {
            Canvas.beforeCanvasesRender += RunRebuilds;
        }

        public static CanvasRebuildQueue Instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = new CanvasRebuildQueue();
                return s_Instance;
            }
        }

        public static void QueueLayoutRebuild(ICanvasElement element)
        {
            CanvasRebuildQueue queue = Instance;
            if (!queue.m_LayoutQueue.Contains(element))
                queue.m_LayoutQueue.Add(element);
        }

        public static void QueueGraphicRebuild(ICanvasElement element)
        {
            CanvasRebuildQueue queue = Instance;
            if (queue.m_InGraphicPass)
            {
                Debug.LogError("Refused to queue " + Describe(element) + " for a graphic rebuild while the graphic " +
                               "rebuilds run");
                return;
            }
            if (!queue.m_GraphicQueue.Contains(element))
                queue.m_GraphicQueue.Add(element);
        }

        public static void Dequeue(ICanvasElement element)
        {
            CanvasRebuildQueue queue = Instance;
            if (queue.m_InLayoutPass)
                LogRefusedDequeue(element);
            else
                queue.m_LayoutQueue.Remove(element);
            if (queue.m_InGraphicPass)
                LogRefusedDequeue(element);
            else
                queue.m_GraphicQueue.Remove(element);
        }

        private static void LogRefusedDequeue(ICanvasElement element)
        {
            Debug.LogError("Refused to take " + Describe(element) + " out of a rebuild queue while that queue runs");
        }

        public static bool IsInLayoutPass()
        {
            return Instance.m_InLayoutPass;
        }

        public static bool IsInGraphicPass()
        {
            return Instance.m_InGraphicPass;
        }

        public static bool IsLive(ICanvasElement element)
        {
            if (element == null)
                return false;
            Object engineObject = element as Object;
            return (object)engineObject == null || engineObject != null;
        }

        public static int DepthOf(Transform t)
        {
            if (t == null)
                return 0;
            int depth = 0;
            for (Transform parent = t.parent; parent != null; parent = parent.parent)
                depth++;
            return depth;
        }

        public static int ByDepth(ICanvasElement a, ICanvasElement b)
        {
            return DepthOf(a.ElementTransform) - DepthOf(b.ElementTransform);
        }

        private static string Describe(ICanvasElement element)
        {
            if (element == null)
                return "null";
            Object engineObject = element as Object;
            if ((object)engineObject != null && engineObject == null)
                return "a destroyed " + element.GetType();
            return "'" + element + "'";
        }

        private static bool IsDropped(ICanvasElement element)
        {
            return element == null || element.IsGone();
        }

        private void RunRebuilds()
        {
            if (s_IsDropped == null)
                s_IsDropped = IsDropped;
            m_LayoutQueue.RemoveAll(s_IsDropped);
            m_GraphicQueue.RemoveAll(s_IsDropped);

            m_InLayoutPass = true;
            m_LayoutQueue.Sort(s_ByDepth);
            for (RebuildStage stage = RebuildStage.BeforeLayout; stage <= RebuildStage.AfterLayout; stage++)
                RunStage(m_LayoutQueue, stage);
            m_LayoutQueue.Clear();
            m_InLayoutPass = false;

            m_InGraphicPass = true;
            for (RebuildStage stage = RebuildStage.BeforeRender; stage <= RebuildStage.FinalBeforeRender; stage++)
                RunStage(m_GraphicQueue, stage);
            m_GraphicQueue.Clear();
            m_InGraphicPass = false;
        }

        // The length is read on every step: layout elements queued during a stage still run in it.
        private static void RunStage(List<ICanvasElement> queue, RebuildStage stage)
        {
            for (int i = 0; i < queue.Count; i++)
            {
                ICanvasElement element = queue[i];
                if (!IsLive(element))
                    continue;
                try
                {
                    element.RunRebuild(stage);
                }
                catch (Exception failure)
                {
                    Object context = null;
                    try
                    {
                        context = element.ElementTransform;
                    }
                    catch (Exception)
                    {
                    }
                    Debug.LogException(failure, context);
                }
            }
        }
    }
}
