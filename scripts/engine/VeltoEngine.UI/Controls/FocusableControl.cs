using System;
using System.Collections.Generic;
using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    public enum NavigationKind
    {
        Off = 0,
        Sideways = 1,
        UpDown = 2,
        Auto = 3,
        Manual = 4,
    }

    // How a control hands the selection on: by its four stored links (Manual) or by a search in the
    // allowed directions (bit 0: left and right, bit 1: up and down).
    [Serializable]
    public struct NavigationSetting
    {
        [SerializeField]
        private NavigationKind m_Kind;
        [SerializeField]
        private FocusableControl m_UpNeighbour;
        [SerializeField]
        private FocusableControl m_DownNeighbour;
        [SerializeField]
        private FocusableControl m_LeftNeighbour;
        [SerializeField]
        private FocusableControl m_RightNeighbour;

        public NavigationKind kind { get { return m_Kind; } set { m_Kind = value; } }
        public FocusableControl upNeighbour { get { return m_UpNeighbour; } set { m_UpNeighbour = value; } }
        public FocusableControl downNeighbour { get { return m_DownNeighbour; } set { m_DownNeighbour = value; } }
        public FocusableControl leftNeighbour { get { return m_LeftNeighbour; } set { m_LeftNeighbour = value; } }
        public FocusableControl rightNeighbour { get { return m_RightNeighbour; } set { m_RightNeighbour = value; } }

        public static NavigationSetting Default
        {
            get
            {
                NavigationSetting setting = new NavigationSetting();
                setting.m_Kind = NavigationKind.Auto;
                return setting;
            }
        }
    }

    // The sprites a control shows in each state; the idle state shows the graphic's own sprite.
    [Serializable]
    public struct StateSprites
    {
        [SerializeField]
        private Sprite m_HoveredSprite;
        [SerializeField]
        private Sprite m_HeldSprite;
        [SerializeField]
        private Sprite m_InactiveSprite;

        public Sprite hoveredSprite { get { return m_HoveredSprite; } set { m_HoveredSprite = value; } }
        public Sprite heldSprite { get { return m_HeldSprite; } set { m_HeldSprite = value; } }
        public Sprite inactiveSprite { get { return m_InactiveSprite; } set { m_InactiveSprite = value; } }
    }

    // The base of every interactive canvas control: pointer and focus events give one visual state,
    // shown on a graphic by tint, sprite or animator trigger; every enabled control is listed for
    // keyboard and pad navigation.
    public partial class FocusableControl : CanvasBehaviour, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler,
                                    IPointerUpHandler, ISelectHandler, IDeselectHandler, IMoveHandler
    {
        public enum VisualMode
        {
            None = 0,
            Tint = 1,
            SpriteReplace = 2,
            AnimatorTrigger = 3,
        }

        public enum VisualState
        {
            Idle = 0,
            Hovered = 1,
            Held = 2,
            Inactive = 3,
        }

        private static readonly List<FocusableControl> s_AllControls = new List<FocusableControl>();

        [SerializeField]
        private NavigationSetting m_NeighbourLinks = NavigationSetting.Default;
        [SerializeField]
        private StateSprites m_StateSprites;
        [SerializeField]
        private StateTriggerNames m_TriggerNames = new StateTriggerNames();
        [SerializeField]
        private Graphic m_StateGraphic;
        private readonly List<CanvasGroup> m_GroupScratch = new List<CanvasGroup>();
        [SerializeField]
        private VisualMode m_VisualMode = VisualMode.Tint;
        [SerializeField]
        private ColorBlock m_StateColors = ColorBlock.Defaults;
        [SerializeField]
        private bool m_AcceptsInput = true;
        private bool m_CanvasGroupsAllow = true;
        private VisualState m_CurrentState = VisualState.Idle;
        private bool m_PointerOver;
        private bool m_PointerHeld;
        private bool m_Focused;

        protected FocusableControl() {}

        // The list itself, in enable order.
        public static List<FocusableControl> AllControls { get { return s_AllControls; } }

        public NavigationSetting neighbourLinks
        {
            get { return m_NeighbourLinks; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_NeighbourLinks, value))
                    AfterSettingChanged();
            }
        }

        public VisualMode visualMode
        {
            get { return m_VisualMode; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_VisualMode, value))
                    AfterSettingChanged();
            }
        }

        public ColorBlock stateColors
        {
            get { return m_StateColors; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_StateColors, value))
                    AfterSettingChanged();
            }
        }

        public StateSprites stateSprites
        {
            get { return m_StateSprites; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_StateSprites, value))
                    AfterSettingChanged();
            }
        }

        public StateTriggerNames triggerNames
        {
            get { return m_TriggerNames; }
            set
            {
                if (PropertyAssign.AssignReference(ref m_TriggerNames, value))
                    AfterSettingChanged();
            }
        }

        public Graphic stateGraphic
        {
            get { return m_StateGraphic; }
            set
            {
                if (PropertyAssign.AssignReference(ref m_StateGraphic, value))
                    AfterSettingChanged();
            }
        }

        public bool acceptsInput
        {
            get { return m_AcceptsInput; }
            set
            {
                if (PropertyAssign.AssignValue(ref m_AcceptsInput, value))
                    AfterSettingChanged();
            }
        }

        protected bool pointerOver { get { return m_PointerOver; } set { m_PointerOver = value; } }
        protected bool pointerHeld { get { return m_PointerHeld; } set { m_PointerHeld = value; } }
        protected bool focused { get { return m_Focused; } set { m_Focused = value; } }

        public SpriteGraphic SpriteTarget
        {
            get { return m_StateGraphic as SpriteGraphic; }
            set { m_StateGraphic = value; }
        }

        public VisualState CurrentState { get { return m_CurrentState; } }

        protected override void Awake()
        {
            if (m_StateGraphic == null)
                m_StateGraphic = GetComponent<Graphic>();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            s_AllControls.Add(this);
            m_CurrentState = m_Focused ? VisualState.Hovered : VisualState.Idle;
            RefreshLook(true);
        }

        protected override void OnDisable()
        {
            s_AllControls.Remove(this);
            ResetLookNow();
            base.OnDisable();
        }

        protected override void OnCanvasGroupChanged()
        {
            bool allow = true;
            for (Transform t = transform; t != null; t = t.parent)
            {
                t.GetComponents(m_GroupScratch);
                for (int i = 0; i < m_GroupScratch.Count; i++)
                {
                    if (!m_GroupScratch[i].interactable)
                    {
                        allow = false;
                        break;
                    }
                    if (m_GroupScratch[i].ignoreParentGroups)
                        break;
                }
            }
            m_GroupScratch.Clear();
            if (allow != m_CanvasGroupsAllow)
            {
                m_CanvasGroupsAllow = allow;
                AfterSettingChanged();
            }
        }

        protected override void OnDidApplyAnimationProperties()
        {
            AfterSettingChanged();
        }

        public virtual bool AcceptsInteraction()
        {
            return m_CanvasGroupsAllow && m_AcceptsInput;
        }

        protected virtual void ResetLookNow()
        {
            string idle = m_TriggerNames != null ? m_TriggerNames.idleTrigger : null;
            m_PointerOver = false;
            m_PointerHeld = false;
            m_Focused = false;
            switch (m_VisualMode)
            {
                case VisualMode.Tint: TintTo(Color.white, true); break;
                case VisualMode.SpriteReplace: ReplaceSprite(null); break;
                case VisualMode.AnimatorTrigger: FireTrigger(idle); break;
            }
        }

        protected virtual void ShowState(VisualState state, bool instant)
        {
            Color tint;
            Sprite sprite;
            string trigger;
            StateTriggerNames names = m_TriggerNames ?? new StateTriggerNames();
            switch (state)
            {
                case VisualState.Idle:
                    tint = m_StateColors.idleColor;
                    sprite = null;
                    trigger = names.idleTrigger;
                    break;
                case VisualState.Hovered:
                    tint = m_StateColors.hoverColor;
                    sprite = m_StateSprites.hoveredSprite;
                    trigger = names.hoverTrigger;
                    break;
                case VisualState.Held:
                    tint = m_StateColors.heldColor;
                    sprite = m_StateSprites.heldSprite;
                    trigger = names.heldTrigger;
                    break;
                case VisualState.Inactive:
                    tint = m_StateColors.inactiveColor;
                    sprite = m_StateSprites.inactiveSprite;
                    trigger = names.inactiveTrigger;
                    break;
                default:
                    tint = Color.black;
                    sprite = null;
                    trigger = string.Empty;
                    break;
            }
            if (!gameObject.activeInHierarchy)
                return;
            switch (m_VisualMode)
            {
                case VisualMode.Tint: TintTo(tint * m_StateColors.tintScale, instant); break;
                case VisualMode.SpriteReplace: ReplaceSprite(sprite); break;
                case VisualMode.AnimatorTrigger: FireTrigger(trigger); break;
            }
        }

        // The look a state change shows now; the stored state keeps Held under the inactive look.
        protected void RefreshLook(bool instant)
        {
            VisualState state = m_CurrentState;
            if (IsOperational() && !AcceptsInteraction())
                state = VisualState.Inactive;
            ShowState(state, instant);
        }

        protected void AfterSettingChanged()
        {
            RefreshLook(false);
        }

        protected bool IsHeldDown()
        {
            if (!IsOperational())
                return false;
            return m_PointerOver && m_PointerHeld;
        }

        protected bool IsHeldDown(BaseEventData eventData)
        {
            return IsHeldDown();
        }

        protected bool ShowsHover(BaseEventData eventData)
        {
            if (!IsOperational() || IsHeldDown())
                return false;
            bool highlighted = m_Focused;
            PointerEventData pointer = eventData as PointerEventData;
            if (pointer != null)
            {
                GameObject press = pointer.pressTarget;
                highlighted |= (m_PointerHeld && !m_PointerOver && press == gameObject) ||
                               (!m_PointerHeld && m_PointerOver && press == gameObject) ||
                               (!m_PointerHeld && m_PointerOver && press == null);
            }
            else
            {
                highlighted |= m_PointerOver;
            }
            return highlighted;
        }

        protected void RecomputeState(BaseEventData eventData)
        {
            if (IsHeldDown())
                m_CurrentState = VisualState.Held;
            else if (ShowsHover(eventData))
                m_CurrentState = VisualState.Hovered;
            else
                m_CurrentState = VisualState.Idle;
        }

        protected void RefreshFromEvent(BaseEventData eventData)
        {
            if (!IsOperational())
                return;
            RecomputeState(eventData);
            RefreshLook(false);
        }

        protected void TintTo(Color tint, bool instant)
        {
            if (m_StateGraphic == null)
                return;
            m_StateGraphic.FadeColorTo(tint, instant ? 0F : m_StateColors.fadeSeconds, true, true);
        }

        protected void ReplaceSprite(Sprite sprite)
        {
            SpriteGraphic target = SpriteTarget;
            if (target == null)
                return;
            target.replacementSprite = sprite;
        }

        public Animator AnimatorOf { get { return GetComponent<Animator>(); } }

        // The state's trigger on the control's animator, the other state triggers reset first.
        protected void FireTrigger(string trigger)
        {
            Animator animator = AnimatorOf;
            if (animator == null || animator.runtimeAnimatorController == null || string.IsNullOrEmpty(trigger))
                return;
            StateTriggerNames names = m_TriggerNames ?? new StateTriggerNames();
            animator.ResetTrigger(names.idleTrigger);
            animator.ResetTrigger(names.heldTrigger);
            animator.ResetTrigger(names.hoverTrigger);
            animator.ResetTrigger(names.inactiveTrigger);
            animator.SetTrigger(trigger);
        }

        public virtual void HandlePointerDown(PointerEventData eventData)
        {
            if (eventData.pointerButton != PointerButton.Primary)
                return;
            // No enabled center (a press delivered by code): the control is held but not selected.
            UIEventCenter center = UIEventCenter.ActiveInstance;
            if (AcceptsInteraction() && m_NeighbourLinks.kind != NavigationKind.Off && center != null)
                center.SetSelection(gameObject, eventData);
            m_PointerHeld = true;
            RefreshFromEvent(eventData);
        }

        public virtual void HandlePointerUp(PointerEventData eventData)
        {
            if (eventData.pointerButton != PointerButton.Primary)
                return;
            m_PointerHeld = false;
            RefreshFromEvent(eventData);
        }

        public virtual void HandlePointerEnter(PointerEventData eventData)
        {
            m_PointerOver = true;
            RefreshFromEvent(eventData);
        }

        public virtual void HandlePointerExit(PointerEventData eventData)
        {
            m_PointerOver = false;
            RefreshFromEvent(eventData);
        }

        public virtual void HandleSelect(BaseEventData eventData)
        {
            m_Focused = true;
            RefreshFromEvent(eventData);
        }

        public virtual void HandleDeselect(BaseEventData eventData)
        {
            m_Focused = false;
            RefreshFromEvent(eventData);
        }
    }
}
