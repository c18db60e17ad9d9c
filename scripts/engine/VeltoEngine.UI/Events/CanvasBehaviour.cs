namespace VeltoEngine.EventSystems
{
    // The base of every canvas UI component: one overridable hook per engine message it may react
    // to, and whether it is operational (enabled, its enable seen, active in the hierarchy).
    // Overrides of OnEnable and OnDisable run the base first.
    public abstract class CanvasBehaviour : MonoBehaviour
    {
        private bool m_EnabledSeen;

        protected CanvasBehaviour() {}

        // True between the engine's OnEnable and OnDisable; never saved.
        public bool enabledSeen { get { return m_EnabledSeen; } }

        protected virtual void OnCanvasGroupChanged() {}

        protected virtual void OnDidApplyAnimationProperties() {}

        protected virtual void OnTransformParentChanged() {}

        protected virtual void OnBeforeTransformParentChanged() {}

        protected virtual void OnRectTransformDimensionsChange() {}

        public virtual bool IsOperational()
        {
            return enabled && m_EnabledSeen && gameObject.activeInHierarchy;
        }

        protected virtual void OnDestroy() {}

        protected virtual void OnDisable()
        {
            m_EnabledSeen = false;
        }

        protected virtual void Start() {}

        protected virtual void OnEnable()
        {
            m_EnabledSeen = true;
        }

        protected virtual void Awake() {}

        public bool IsGone()
        {
            return this == null;
        }
    }
}
