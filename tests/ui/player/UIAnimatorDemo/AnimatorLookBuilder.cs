using System.Globalization;
using VeltoEngine;
using VeltoEngine.EventSystems;
using VeltoEngine.UI;

namespace UIAnimatorDemo
{
    // An overlay canvas on a 200 x 200 screen with one button at (50..150, 80..120) whose looks are
    // animator triggers; every frame prints the control's state, the animator's state and the scale
    // its clip gives the button. The button stops taking input at frame 30.
    public class AnimatorLookBuilder : MonoBehaviour
    {
        public RuntimeAnimatorController buttonLooks;
        private ClickButton m_Button;
        private Animator m_Animator;

        private static readonly string[] kStates = {"Normal", "Highlighted", "Pressed", "Disabled"};

        private void Start()
        {
            GameObject centerObject = new GameObject("EventCenter");
            centerObject.AddComponentOfType<UIEventCenter>();
            centerObject.AddComponentOfType<MouseAndAxesSource>().allowOnMobile = true;

            GameObject canvasObject = new GameObject("Canvas", typeof(RectTransform));
            canvasObject.AddComponentOfType<Canvas>().renderMode = RenderMode.ScreenSpaceOverlay;
            canvasObject.AddComponentOfType<CanvasRaycaster>();

            GameObject go = new GameObject("Go", typeof(RectTransform), typeof(CanvasRenderer));
            RectTransform rt = go.GetComponent<RectTransform>();
            rt.SetParent(canvasObject.transform, false);
            rt.anchorMin = Vector2.zero;
            rt.anchorMax = Vector2.zero;
            rt.sizeDelta = new Vector2(100F, 40F);
            rt.anchoredPosition = new Vector2(100F, 100F);
            go.AddComponentOfType<TextureGraphic>();
            m_Animator = go.AddComponentOfType<Animator>();
            m_Animator.runtimeAnimatorController = buttonLooks;
            m_Button = go.AddComponentOfType<ClickButton>();
            m_Button.visualMode = FocusableControl.VisualMode.AnimatorTrigger;
        }

        private void Update()
        {
            if (Time.frameCount == 30 && m_Button != null)
                m_Button.acceptsInput = false;
        }

        private void LateUpdate()
        {
            if (m_Button == null)
                return;
            AnimatorStateInfo info = m_Animator.GetCurrentAnimatorStateInfo(0);
            string state = "none";
            foreach (string name in kStates)
                if (info.MatchesName(name))
                    state = name;
            Debug.Log("ui-anim: " + Time.frameCount + " " + m_Button.CurrentState + " animator " + state + " scale " +
                      m_Button.transform.localScale.x.ToString("0.00", CultureInfo.InvariantCulture));
        }
    }
}
