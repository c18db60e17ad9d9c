using System;
using System.Collections;
using VeltoEngine.Events;
using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    // A push control: a primary click or a submit raises clicked. A submit has no pointer holding the
    // button, so it shows the held look for one fade duration.
    public class ClickButton : FocusableControl, IPointerClickHandler, ISubmitHandler
    {
        [Serializable]
        public class ClickEvent : ScriptEvent
        {
        }

        [SerializeField]
        private ClickEvent m_Clicked = new ClickEvent();

        protected ClickButton() {}

        public ClickEvent clicked { get { return m_Clicked; } set { m_Clicked = value; } }

        private void Fire()
        {
            if (!IsOperational() || !AcceptsInteraction())
                return;
            m_Clicked.Raise();
        }

        public virtual void HandlePointerClick(PointerEventData data)
        {
            if (data.pointerButton != PointerButton.Primary)
                return;
            Fire();
        }

        public virtual void HandleSubmit(BaseEventData data)
        {
            Fire();
            if (!IsOperational() || !AcceptsInteraction())
                return;
            ShowState(VisualState.Held, false);
            StartCoroutine(HoldHeldLook());
        }

        private IEnumerator HoldHeldLook()
        {
            float fadeTime = stateColors.fadeSeconds;
            float elapsed = 0F;
            while (elapsed < fadeTime)
            {
                elapsed += Time.unscaledDeltaTime;
                yield return null;
            }
            ShowState(CurrentState, false);
        }
    }
}
