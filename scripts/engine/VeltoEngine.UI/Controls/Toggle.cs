using System;
using VeltoEngine.Events;
using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    [Serializable]
    public class ToggleChangedEvent : ScriptEvent<bool>
    {
    }

    // An on/off control shown by the alpha of a check graphic; in a set, at most one member is on.
    public class Toggle : FocusableControl, IPointerClickHandler, ISubmitHandler, ICanvasElement
    {
        public enum CheckTransition
        {
            Instant = 0,
            CrossFade = 1,
        }

        private const float kCheckFadeSeconds = 0.1F;

        [SerializeField]
        private Graphic m_CheckGraphic;
        [SerializeField]
        private ToggleSet m_ToggleSet;
        [SerializeField]
        private ToggleChangedEvent m_ValueChanged = new ToggleChangedEvent();
        [SerializeField]
        private CheckTransition m_TransitionMode = CheckTransition.CrossFade;
        [SerializeField]
        private bool m_SwitchedOn;

        protected Toggle() {}

        public Graphic checkGraphic { get { return m_CheckGraphic; } set { m_CheckGraphic = value; } }
        public ToggleChangedEvent valueChanged { get { return m_ValueChanged; } set { m_ValueChanged = value; } }
        public CheckTransition transitionMode { get { return m_TransitionMode; } set { m_TransitionMode = value; } }

        public ToggleSet toggleSet
        {
            get { return m_ToggleSet; }
            set
            {
                // JoinSet stores the field itself, after leaving the old set.
                JoinSet(value, true);
                ShowCheck(true);
            }
        }

        public bool switchedOn
        {
            get { return m_SwitchedOn; }
            set { Store(value); }
        }

        public void Store(bool value)
        {
            Store(value, true);
        }

        public void Store(bool value, bool notify)
        {
            if (m_SwitchedOn == value)
                return;
            m_SwitchedOn = value;
            if (m_ToggleSet != null && IsOperational())
            {
                if (m_SwitchedOn || (!m_ToggleSet.HasMemberOn() && !m_ToggleSet.permitAllOff))
                {
                    m_SwitchedOn = true;
                    m_ToggleSet.TurnOthersOff(this);
                }
            }
            ShowCheck(m_TransitionMode == CheckTransition.Instant);
            if (notify)
                m_ValueChanged.Raise(m_SwitchedOn);
        }

        public void JoinSet(ToggleSet newSet, bool updateField)
        {
            ToggleSet old = m_ToggleSet;
            if (m_ToggleSet != null)
                m_ToggleSet.RemoveMember(this);
            if (updateField)
                m_ToggleSet = newSet;
            if (m_ToggleSet != null && IsOperational())
                m_ToggleSet.AddMember(this);
            if (newSet != null && newSet != old && m_SwitchedOn && IsOperational())
                m_ToggleSet.TurnOthersOff(this);
        }

        public void ShowCheck(bool instant)
        {
            if (m_CheckGraphic == null)
                return;
            m_CheckGraphic.FadeAlphaTo(m_SwitchedOn ? 1F : 0F, instant ? 0F : kCheckFadeSeconds, true);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            JoinSet(m_ToggleSet, false);
            ShowCheck(true);
        }

        protected override void OnDisable()
        {
            JoinSet(null, false);
            base.OnDisable();
        }

        protected override void Start()
        {
            ShowCheck(true);
        }

        private void Flip()
        {
            if (!IsOperational() || !AcceptsInteraction())
                return;
            switchedOn = !m_SwitchedOn;
        }

        public virtual void HandlePointerClick(PointerEventData eventData)
        {
            if (eventData.pointerButton != PointerButton.Primary)
                return;
            Flip();
        }

        public virtual void HandleSubmit(BaseEventData eventData)
        {
            Flip();
        }

        public virtual void RunRebuild(RebuildStage stage) {}

        public Transform ElementTransform { get { return transform; } }
    }
}
