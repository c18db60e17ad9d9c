using System;

namespace VeltoEngine.UI
{
    // The tint of each visual state of a control, a multiplier and the fade duration of a change.
    [Serializable]
    public struct ColorBlock
    {
        [SerializeField]
        private Color m_IdleColor;
        [SerializeField]
        private Color m_HoverColor;
        [SerializeField]
        private Color m_HeldColor;
        [SerializeField]
        private Color m_InactiveColor;
        [SerializeField]
        private float m_TintScale;
        [SerializeField]
        private float m_FadeSeconds;

        public Color idleColor { get { return m_IdleColor; } set { m_IdleColor = value; } }
        public Color hoverColor { get { return m_HoverColor; } set { m_HoverColor = value; } }
        public Color heldColor { get { return m_HeldColor; } set { m_HeldColor = value; } }
        public Color inactiveColor { get { return m_InactiveColor; } set { m_InactiveColor = value; } }
        public float tintScale { get { return m_TintScale; } set { m_TintScale = value; } }
        public float fadeSeconds { get { return m_FadeSeconds; } set { m_FadeSeconds = value; } }

        public static ColorBlock Defaults
        {
            get
            {
                ColorBlock block = new ColorBlock();
                block.m_IdleColor = new Color32(255, 255, 255, 255);
                block.m_HoverColor = new Color32(245, 245, 245, 255);
                block.m_HeldColor = new Color32(200, 200, 200, 255);
                block.m_InactiveColor = new Color32(200, 200, 200, 128);
                block.m_TintScale = 1F;
                block.m_FadeSeconds = 0.1F;
                return block;
            }
        }
    }

    // The animator triggers a control fires to show its state.
    [Serializable]
    public class StateTriggerNames
    {
        [SerializeField]
        private string m_IdleTrigger = "Normal";
        [SerializeField]
        private string m_HoverTrigger = "Highlighted";
        [SerializeField]
        private string m_HeldTrigger = "Pressed";
        [SerializeField]
        private string m_InactiveTrigger = "Disabled";

        public string idleTrigger { get { return m_IdleTrigger; } set { m_IdleTrigger = value; } }
        public string hoverTrigger { get { return m_HoverTrigger; } set { m_HoverTrigger = value; } }
        public string heldTrigger { get { return m_HeldTrigger; } set { m_HeldTrigger = value; } }
        public string inactiveTrigger { get { return m_InactiveTrigger; } set { m_InactiveTrigger = value; } }
    }
}
