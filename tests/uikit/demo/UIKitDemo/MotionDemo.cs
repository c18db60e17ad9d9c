using System.Text;
using VeltoEngine;

namespace UIKitDemo
{
    // What the scene's value link writes into.
    public class DemoLabel : MonoBehaviour
    {
        public string text;
    }

    // A screen that fades in, a button that pulses, a panel that springs to a target and a counter that
    // the scene's value links copy into a label; every frame prints what they show.
    public class MotionDemo : MonoBehaviour
    {
        public int counter;
        private int secretCount = 0;
        private QuadWidget screen;
        private GameObject button;
        private UIPanel springPanel;
        private DemoLabel label;
        private int frames;

        public void Start()
        {
            Material look = new Material(Shader.Find(UIKitConstants.DefaultShaderName));
            look.name = "motion look";
            GameObject screenHolder = new GameObject("Screen Panel");
            UIPanel panel = screenHolder.AddComponentOfType<UIPanel>();
            GameObject quad = new GameObject("Screen");
            quad.transform.parent = panel.transform;
            quad.transform.localPosition = Vector3.zero;
            quad.transform.localScale = Vector3.one;
            screen = quad.AddComponentOfType<QuadWidget>();
            screen.look = look;
            screen.SetSize(200, 200);
            screen.color = new Color(1F, 0F, 0F, 0F);
            UIAlphaTween fade = UIAlphaTween.Begin(quad, 0.1F, 1F);
            fade.AddFinishedCallback(delegate { Debug.Log("motion fade finished at frame " + frames); });

            button = new GameObject("Button");
            UIScaleTween pulse = UIScaleTween.Begin(button, 0.1F, new Vector3(1.2F, 1.2F, 1F));
            pulse.style = UITweenStyle.PingPong;

            GameObject springHolder = new GameObject("Spring Panel");
            springPanel = springHolder.AddComponentOfType<UIPanel>();
            UIPanelSpring spring = UIPanelSpring.Begin(springHolder, new Vector3(0F, 100F, 0F), 10F);
            spring.onFinished = delegate { Debug.Log("motion spring arrived at frame " + frames); };

            label = GameObject.Find("Label").GetComponent<DemoLabel>();
        }

        public void Update()
        {
            frames++;
            counter = frames * 10;
            StringBuilder text = new StringBuilder("motion frame ");
            text.Append(frames);
            text.Append(" alpha=").Append(screen.opacity);
            text.Append(" scale=").Append(button.transform.localScale.x);
            text.Append(" spring=").Append(springPanel.transform.localPosition.y);
            text.Append(" clip=").Append(springPanel.clipOffset.y);
            text.Append(" label=").Append(label.text);
            text.Append(" secret=").Append(secretCount);
            Debug.Log(text.ToString());
        }
    }
}
