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
        private MoveEventData m_MoveData;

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

        protected virtual MoveEventData PrepareMoveData(float x, float y, float deadZone)
        {
            if (m_MoveData == null)
                m_MoveData = new MoveEventData(m_EventCenter);
            m_MoveData.ClearConsumed();
            m_MoveData.axisVector = new Vector2(x, y);
            m_MoveData.direction = DirectionOf(x, y, deadZone);
            return m_MoveData;
        }

        public abstract void RunFrame();

        public static RaycastResult FirstUsableHit(List<RaycastResult> hits)
        {
            for (int i = 0; i < hits.Count; i++)
            {
                if (hits[i].hitObject != null)
                    return hits[i];
            }
            return new RaycastResult();
        }

        public static NavigationDirection DirectionOf(float x, float y)
        {
            return DirectionOf(x, y, 0.6F);
        }

        public static NavigationDirection DirectionOf(float x, float y, float deadZone)
        {
            if ((double)x * x + (double)y * y < (double)deadZone * deadZone)
                return NavigationDirection.NoDirection;
            if (Mathf.Abs(x) > Mathf.Abs(y))
                return x > 0F ? NavigationDirection.TowardRight : NavigationDirection.TowardLeft;
            return y > 0F ? NavigationDirection.TowardUp : NavigationDirection.TowardDown;
        }

        public static GameObject SharedAncestor(GameObject a, GameObject b)
        {
            if (a == null || b == null)
                return null;
            for (Transform ta = a.transform; ta != null; ta = ta.parent)
            {
                for (Transform tb = b.transform; tb != null; tb = tb.parent)
                {
                    if (ta == tb)
                        return ta.gameObject;
                }
            }
            return null;
        }

        // Objects that hold both the old and the new target get neither exit nor enter.
        public void UpdateHoverTarget(PointerEventData data, GameObject newTarget)
        {
            if (data.hoverTarget == newTarget)
                return;
            GameObject common = SharedAncestor(data.hoverTarget, newTarget);
            Transform stop = common != null ? common.transform : null;
            if (data.hoverTarget != null)
            {
                for (Transform t = data.hoverTarget.transform; t != null && t != stop; t = t.parent)
                    HandlerDispatch.SendTo(t.gameObject, data, HandlerDispatch.PointerExitCall);
            }
            if (newTarget != null)
            {
                for (Transform t = newTarget.transform; t != null && t != stop; t = t.parent)
                    HandlerDispatch.SendTo(t.gameObject, data, HandlerDispatch.PointerEnterCall);
            }
            data.hoverTarget = newTarget;
        }
    }
}
