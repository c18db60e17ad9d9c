using System.Collections.Generic;

namespace VeltoEngine.EventSystems
{
    // A component beside a UIEventCenter that turns device input into UI events; the center keeps
    // one source in charge and lets it process each frame.
    public abstract class InputSource : CanvasBehaviour
    {
        private readonly List<RaycastResult> m_HitCache = new List<RaycastResult>();
        private UIEventCenter m_EventCenter;
        private BaseEventData m_BaseData;

        protected List<RaycastResult> hitCache { get { return m_HitCache; } }

        public UIEventCenter eventCenter { get { return m_EventCenter; } }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_EventCenter = GetComponent<UIEventCenter>();
            if (m_EventCenter != null)
                m_EventCenter.RefreshSources();
            else
                Debug.LogError(GetType() + " on '" + name + "' needs a UIEventCenter on the same object", this);
        }

        protected override void OnDisable()
        {
            if (m_EventCenter != null)
                m_EventCenter.RefreshSources();
            base.OnDisable();
        }

        public virtual bool IsSupported()
        {
            return true;
        }

        public virtual void Refresh() {}

        public virtual void Activate() {}

        public virtual void Deactivate() {}

        public virtual bool WantsActivation()
        {
            return enabled && gameObject.activeInHierarchy;
        }

        public virtual bool IsPointerOverObject(int pointerKey)
        {
            return false;
        }

        protected virtual BaseEventData PrepareBaseData()
        {
            if (m_BaseData == null)
                m_BaseData = new BaseEventData(m_EventCenter);
            m_BaseData.ClearConsumed();
            return m_BaseData;
        }

        public abstract void RunFrame();
    }
}
