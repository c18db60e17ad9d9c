using System;
using System.Collections;
using VeltoEngine.Events;

namespace VeltoEngine.UI
{
    public interface ITweenTarget
    {
        void ApplyProgress(float percentage);
        bool UsesUnscaledTime { get; }
        float Seconds { get; }
        bool HasTarget();
    }

    public enum ColorTransitionChannels
    {
        AllChannels = 0,
        RgbOnly = 1,
        AlphaOnly = 2,
    }

    [Serializable]
    public class ColorTransitionEvent : ScriptEvent<Color>
    {
    }

    // Moves a colour from fromColor to toColor and reports every step to its callback.
    public struct ColorTransition : ITweenTarget
    {
        private ColorTransitionEvent m_Callback;
        private Color m_FromColor;
        private Color m_ToColor;
        private ColorTransitionChannels m_Channels;
        private float m_Seconds;
        private bool m_UnscaledTime;

        public Color fromColor
        {
            get { return m_FromColor; }
            set { m_FromColor = value; }
        }

        public Color toColor
        {
            get { return m_ToColor; }
            set { m_ToColor = value; }
        }

        public ColorTransitionChannels channels
        {
            get { return m_Channels; }
            set { m_Channels = value; }
        }

        public float seconds
        {
            get { return m_Seconds; }
            set { m_Seconds = value; }
        }

        public bool unscaledTime
        {
            get { return m_UnscaledTime; }
            set { m_UnscaledTime = value; }
        }

        public bool UsesUnscaledTime { get { return m_UnscaledTime; } }

        public float Seconds { get { return m_Seconds; } }

        public bool GetUnscaledTime()
        {
            return m_UnscaledTime;
        }

        public float GetSeconds()
        {
            return m_Seconds;
        }

        public bool HasTarget()
        {
            return m_Callback != null;
        }

        public void ApplyProgress(float percentage)
        {
            if (!HasTarget())
                return;
            Color color = Color.Lerp(m_FromColor, m_ToColor, percentage);
            if (m_Channels == ColorTransitionChannels.AlphaOnly)
                color = new Color(m_FromColor.r, m_FromColor.g, m_FromColor.b, color.a);
            else if (m_Channels == ColorTransitionChannels.RgbOnly)
                color.a = m_FromColor.a;
            m_Callback.Raise(color);
        }

        public void AddColorListener(EventAction<Color> listener)
        {
            if (m_Callback == null)
                m_Callback = new ColorTransitionEvent();
            m_Callback.Subscribe(listener);
        }
    }

    // Runs one tween at a time as a coroutine on its host; the last one begun wins.
    public class TransitionRunner<T> where T : struct, ITweenTarget
    {
        private MonoBehaviour m_Host;
        private IEnumerator m_Running;

        public TransitionRunner() {}

        public void Attach(MonoBehaviour host)
        {
            m_Host = host;
        }

        public void Begin(T tween)
        {
            if (m_Host == null)
            {
                Debug.LogWarning("A transition was begun on a runner without a host behaviour");
                return;
            }
            if (m_Running != null)
            {
                m_Host.StopCoroutine(m_Running);
                m_Running = null;
            }
            // An inactive host runs no coroutines: show the end state at once.
            if (!m_Host.gameObject.activeInHierarchy)
            {
                tween.ApplyProgress(1F);
                return;
            }
            m_Running = Animate(tween);
            m_Host.StartCoroutine(m_Running);
        }

        public static IEnumerator Animate(T tween)
        {
            if (!tween.HasTarget())
                yield break;
            float elapsed = 0F;
            while (elapsed < tween.Seconds)
            {
                elapsed += tween.UsesUnscaledTime ? Time.unscaledDeltaTime : Time.deltaTime;
                tween.ApplyProgress(Mathf.Clamp01(elapsed / tween.Seconds));
                yield return null;
            }
            tween.ApplyProgress(1F);
        }
    }
}
