using System;
using System.Collections.Generic;
using System.Text;

namespace VeltoEngine.EventSystems
{
    // Runs the canvas UI's event processing: each frame it refreshes the input sources on its object,
    // keeps or switches the one in charge and lets it process the frame. It owns the selection and
    // raycasts every active raycaster for a pointer.
    public class UIEventCenter : CanvasBehaviour
    {
        private static UIEventCenter s_ActiveInstance;
        private static readonly Comparison<RaycastResult> s_CompareHits = CompareHitOrder;

        private readonly List<InputSource> m_Sources = new List<InputSource>();
        private InputSource m_ActiveSource;
        [SerializeField]
        private GameObject m_InitialSelection;
        private GameObject m_Selection;
        private GameObject m_PreviousSelection;
        private BaseEventData m_SharedEventData;
        [SerializeField]
        private bool m_NavigationEnabled = true;
        [SerializeField]
        private int m_DragStartPixels = 5;
        private bool m_IsChangingSelection;

        public static UIEventCenter ActiveInstance
        {
            get { return s_ActiveInstance; }
            set { s_ActiveInstance = value; }
        }

        public static Comparison<RaycastResult> CompareHits { get { return s_CompareHits; } }

        public bool navigationEnabled
        {
            get { return m_NavigationEnabled; }
            set { m_NavigationEnabled = value; }
        }

        public int dragStartPixels
        {
            get { return m_DragStartPixels; }
            set { m_DragStartPixels = value; }
        }

        public InputSource activeSource { get { return m_ActiveSource; } }
        public GameObject initialSelection { get { return m_InitialSelection; } }
        public GameObject selection { get { return m_Selection; } }
        public GameObject previousSelection { get { return m_PreviousSelection; } }
        public bool isChangingSelection { get { return m_IsChangingSelection; } }

        public BaseEventData sharedEventData
        {
            get
            {
                if (m_SharedEventData == null)
                    m_SharedEventData = new BaseEventData(this);
                return m_SharedEventData;
            }
        }

        public void SetSelection(GameObject target)
        {
            SetSelection(target, sharedEventData);
        }

        public void SetSelection(GameObject target, BaseEventData data)
        {
            if (m_IsChangingSelection)
            {
                Debug.LogError("Refused to select '" + (target == null ? "nothing" : target.name) +
                               "' while the selection is already changing", this);
                return;
            }
            m_IsChangingSelection = true;
            if (target == m_Selection)
            {
                m_IsChangingSelection = false;
                return;
            }
            HandlerDispatch.SendTo(m_Selection, data, HandlerDispatch.DeselectCall);
            m_PreviousSelection = m_Selection;
            m_Selection = target;
            HandlerDispatch.SendTo(m_Selection, data, HandlerDispatch.SelectCall);
            m_IsChangingSelection = false;
        }

        public void RefreshSources()
        {
            GetComponents(m_Sources);
            for (int i = m_Sources.Count - 1; i >= 0; i--)
            {
                if (m_Sources[i] == null || !m_Sources[i].IsOperational())
                    m_Sources.RemoveAt(i);
            }
        }

        public void TickSources()
        {
            for (int i = 0; i < m_Sources.Count; i++)
            {
                if (m_Sources[i] != null)
                    m_Sources[i].Refresh();
            }
        }

        public void SwitchSource(InputSource source)
        {
            if (source == m_ActiveSource)
                return;
            if (m_ActiveSource != null)
                m_ActiveSource.Deactivate();
            if (source != null)
                source.Activate();
            m_ActiveSource = source;
        }

        protected virtual void Update()
        {
            if (s_ActiveInstance != this)
                return;
            TickSources();
            // A source that left the list (disabled or destroyed) must not go on processing input.
            if (m_ActiveSource != null && !m_Sources.Contains(m_ActiveSource))
                SwitchSource(null);
            else if ((object)m_ActiveSource != null && m_ActiveSource == null)
                m_ActiveSource = null;
            bool changed = false;
            for (int i = 0; i < m_Sources.Count; i++)
            {
                InputSource source = m_Sources[i];
                if (source.IsSupported() && source.WantsActivation())
                {
                    if (source != m_ActiveSource)
                    {
                        SwitchSource(source);
                        changed = true;
                    }
                    break;
                }
            }
            if (m_ActiveSource == null)
            {
                for (int i = 0; i < m_Sources.Count; i++)
                {
                    if (m_Sources[i].IsSupported())
                    {
                        SwitchSource(m_Sources[i]);
                        changed = true;
                        break;
                    }
                }
            }
            // A source processes events from the frame after the one in which it was activated.
            if (!changed && m_ActiveSource != null)
                m_ActiveSource.RunFrame();
        }

        public void RaycastEverything(PointerEventData data, List<RaycastResult> results)
        {
            results.Clear();
            List<PointerRaycaster> raycasters = ActiveRaycasters.All;
            for (int i = 0; i < raycasters.Count; i++)
            {
                PointerRaycaster raycaster = raycasters[i];
                if (raycaster == null || !raycaster.enabled)
                    continue;
                raycaster.CollectHits(data, results);
            }
            results.Sort(s_CompareHits);
        }

        private static int CompareHitOrder(RaycastResult a, RaycastResult b)
        {
            Camera cameraA = a.raycaster != null ? a.raycaster.viewCamera : null;
            Camera cameraB = b.raycaster != null ? b.raycaster.viewCamera : null;
            if (cameraA != null && cameraB != null && cameraA.depth != cameraB.depth)
                return cameraA.depth < cameraB.depth ? 1 : -1;
            if (a.raycaster != null && b.raycaster != null)
            {
                if (a.raycaster.orderPriority != b.raycaster.orderPriority)
                    return b.raycaster.orderPriority.CompareTo(a.raycaster.orderPriority);
                if (a.raycaster.drawPriority != b.raycaster.drawPriority)
                    return b.raycaster.drawPriority.CompareTo(a.raycaster.drawPriority);
            }
            if (a.sortDepth != b.sortDepth)
                return b.sortDepth.CompareTo(a.sortDepth);
            if (a.hitDistance != b.hitDistance)
                return a.hitDistance.CompareTo(b.hitDistance);
            return a.orderIndex.CompareTo(b.orderIndex);
        }

        public bool IsPointerOverObject()
        {
            return IsPointerOverObject(-1);
        }

        public bool IsPointerOverObject(int pointerKey)
        {
            return m_ActiveSource != null && m_ActiveSource.IsPointerOverObject(pointerKey);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (s_ActiveInstance == null)
                s_ActiveInstance = this;
        }

        protected override void OnDisable()
        {
            if (m_ActiveSource != null)
            {
                m_ActiveSource.Deactivate();
                m_ActiveSource = null;
            }
            if (s_ActiveInstance == this)
                s_ActiveInstance = null;
            base.OnDisable();
        }

        private static string NameOf(GameObject target)
        {
            return target == null ? "none" : target.name;
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.AppendLine("Selected: " + NameOf(m_Selection));
            text.AppendLine("Previously selected: " + NameOf(m_PreviousSelection));
            text.AppendLine();
            text.AppendLine();
            text.AppendLine(m_ActiveSource != null ? m_ActiveSource.ToString() : "No input source in charge");
            return text.ToString();
        }
    }
}
