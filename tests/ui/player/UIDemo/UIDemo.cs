using System.Collections.Generic;
using VeltoEngine;
using VeltoEngine.EventSystems;
using VeltoEngine.UI;

namespace UIDemo
{
    // An input source that takes charge at once and, in its first frames, selects and clicks the
    // button through the event center and the dispatch.
    public class DemoSource : InputSource
    {
        public GameObject button;
        private int m_Frames;

        public override void Activate()
        {
            Debug.Log("ui: source activated at frame " + Time.frameCount);
        }

        public override void RunFrame()
        {
            m_Frames++;
            if (m_Frames == 1)
            {
                Debug.Log("ui: source runs from frame " + Time.frameCount);
                eventCenter.SetSelection(button);
                PointerEventData click = new PointerEventData(eventCenter);
                HandlerDispatch.SendUpHierarchy(button, click, HandlerDispatch.PointerClickCall);
            }
        }
    }

    public class DemoHandler : MonoBehaviour, ISelectHandler
    {
        public void HandleSelect(BaseEventData data)
        {
            Debug.Log("ui: selected " + name);
        }

        public void Clicked(BaseEventData data)
        {
            Debug.Log("ui: row clicked " + name);
        }

        private void Hidden(BaseEventData data)
        {
            Debug.Log("ui: hidden method ran on " + name);
        }

        public void Touch()
        {
            Hidden(null);
        }
    }

    // A queued element that logs each stage it runs.
    public class StageLogger : ICanvasElement
    {
        private readonly Transform m_Place;
        private readonly List<string> m_Log;

        public StageLogger(Transform place, List<string> log)
        {
            m_Place = place;
            m_Log = log;
        }

        public void RunRebuild(RebuildStage stage) { m_Log.Add(m_Place.name + ":" + stage); }

        public Transform ElementTransform { get { return m_Place; } }

        public bool IsGone() { return m_Place == null; }
    }

    // Raises the will-render notification by hand over queued elements and runs two colour
    // transitions while the time scale is 0: the unscaled one finishes, the scaled one never moves.
    public class DemoDriver : MonoBehaviour
    {
        public Transform parentPlace;
        public Transform childPlace;
        private readonly TransitionRunner<ColorTransition> m_Unscaled = new TransitionRunner<ColorTransition>();
        private readonly TransitionRunner<ColorTransition> m_Scaled = new TransitionRunner<ColorTransition>();
        private readonly TransitionRunner<ColorTransition> m_Restarted = new TransitionRunner<ColorTransition>();
        private int m_FirstSteps;
        private int m_SecondSteps;
        private GameObject m_Disposed;
        private Color m_UnscaledColor;
        private Color m_ScaledColor;
        private int m_UnscaledSteps;
        private bool m_UnscaledDoneLogged;

        private void Start()
        {
            Debug.Log("ui: screen dpi " + Screen.dpi + ", on-screen keyboard " + TouchScreenKeyboard.supportedOnPlatform);
            List<string> log = new List<string>();
            StageLogger child = new StageLogger(childPlace, log);
            StageLogger parent = new StageLogger(parentPlace, log);
            CanvasRebuildQueue.QueueLayoutRebuild(child);
            CanvasRebuildQueue.QueueLayoutRebuild(parent);
            CanvasRebuildQueue.QueueGraphicRebuild(child);
            Canvas.UpdateCanvasesNow();
            Debug.Log("ui: stages " + string.Join(" ", log.ToArray()));

            // Stopped a frame before the transitions begin: their first step adds this frame's time.
            Time.timeScale = 0F;
            m_Unscaled.Attach(this);
            m_Scaled.Attach(this);
            m_Restarted.Attach(this);
        }

        private static ColorTransition Transition(bool unscaled, VeltoEngine.Events.EventAction<Color> listener)
        {
            ColorTransition transition = new ColorTransition();
            transition.fromColor = new Color(1F, 0F, 0F, 1F);
            transition.toColor = new Color(0F, 0F, 1F, 1F);
            transition.seconds = 0.1F;
            transition.unscaledTime = unscaled;
            transition.AddColorListener(listener);
            return transition;
        }

        private void Update()
        {
            if (Time.frameCount == 3)
            {
                m_Unscaled.Begin(Transition(true, color => { m_UnscaledColor = color; m_UnscaledSteps++; }));
                m_Scaled.Begin(Transition(false, color => m_ScaledColor = color));
                m_Restarted.Begin(Transition(true, color => m_FirstSteps++));
            }
            // The second transition on one runner stops the first where it is.
            if (Time.frameCount == 4)
                m_Restarted.Begin(Transition(true, color => m_SecondSteps++));
            if (Time.frameCount == 10)
            {
                m_Disposed = new GameObject("disposed");
                m_Disposed.transform.parent = transform;
                UIObjectDisposal.DisposeObject(m_Disposed);
                Debug.Log("ui: disposed object detached " + (m_Disposed.transform.parent == null) + ", still there " +
                          (m_Disposed != null));
            }
            if (Time.frameCount == 11)
                Debug.Log("ui: disposed object gone " + (m_Disposed == null) + ", children left " + transform.childCount);
            if (!m_UnscaledDoneLogged && m_UnscaledColor == new Color(0F, 0F, 1F, 1F))
            {
                m_UnscaledDoneLogged = true;
                Debug.Log("ui: unscaled transition done at frame " + Time.frameCount + " after " + m_UnscaledSteps + " steps");
            }
            if (Time.frameCount == 20)
            {
                Debug.Log("ui: scaled transition at frame 20 shows " + m_ScaledColor);
                Debug.Log("ui: restarted transition: first " + m_FirstSteps + " steps, second " + m_SecondSteps + " steps");
            }
        }
    }
}
