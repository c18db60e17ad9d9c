using VeltoEngine;

namespace UIKitDemo
{
    // A small menu under a UI camera while the game is paused: a Play button that tints, scales, plays
    // a tap sound and slides a sheet in with a clip, and two radio switches. Every fired callback, the
    // switch group's states and the clip's end are printed with their frame.
    public class MenuDemo : MonoBehaviour
    {
        private UIPushButton play;
        private UIOnOffSwitch easy;
        private UIOnOffSwitch hard;
        private Transform sheet;

        public void Start()
        {
            Time.timeScale = 0F;
            Material look = new Material(Shader.Find(UIKitConstants.DefaultShaderName));
            look.name = "menu look";

            GameObject camObject = new GameObject("UI Camera");
            camObject.transform.position = new Vector3(0F, 0F, -10F);
            Camera cam = camObject.AddComponentOfType<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = (float)Screen.height * 0.5F;
            cam.nearClipPlane = 0.3F;
            cam.farClipPlane = 100F;
            cam.cullingMask = 1;
            cam.clearFlags = CameraClearFlags.SolidColor;
            camObject.AddComponentOfType<AudioListener>();
            UICamera ui = camObject.AddComponentOfType<UICamera>();
            ui.raycastMode = UIRaycastMode.WidgetsByDepth3D;

            GameObject panelObject = new GameObject("Menu");
            UIPanel panel = panelObject.AddComponentOfType<UIPanel>();

            GameObject sheetObject = new GameObject("Sheet");
            sheet = sheetObject.transform;
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0F, 0F, 0.5F, 100F));
            Animation anim = sheetObject.AddComponentOfType<Animation>();
            anim.AddClip(clip, "slide");

            GameObject playObject = Quad(panel, "Play", new Vector3(0F, 100F, 0F), look, 1);
            play = playObject.AddComponentOfType<UIPushButton>();
            UICallbackBinding.Append(play.onTap, OnPlay);
            playObject.AddComponentOfType<UIPressScale>();
            UISoundTrigger sound = playObject.AddComponentOfType<UISoundTrigger>();
            sound.clip = Beep();
            UIAnimationTrigger slide = playObject.AddComponentOfType<UIAnimationTrigger>();
            slide.animationTarget = anim;
            slide.clipToPlay = "slide";
            UICallbackBinding.Append(slide.finishedCallbacks, OnSheetIn);

            easy = Switch(panel, "Easy", new Vector3(-80F, -60F, 0F), look, 2, true);
            hard = Switch(panel, "Hard", new Vector3(80F, -60F, 0F), look, 3, false);
        }

        public void Update()
        {
            // A hover delivered by script, the way the camera delivers it.
            if (Time.frameCount == 5)
            {
                UICamera.Dispatch(play.gameObject, UIKitConstants.HoverNotification, true);
                Note("hover Play " + play.state);
                UICamera.Dispatch(play.gameObject, UIKitConstants.HoverNotification, false);
                Note("hover off Play " + play.state);
            }
        }

        private static GameObject Quad(UIPanel panel, string name, Vector3 at, Material look, int depth)
        {
            GameObject go = new GameObject(name);
            go.transform.parent = panel.transform;
            go.transform.localPosition = at;
            go.transform.localScale = Vector3.one;
            QuadWidget quad = go.AddComponentOfType<QuadWidget>();
            quad.look = look;
            quad.width = 140;
            quad.height = 60;
            quad.depth = depth;
            BoxCollider box = go.AddComponentOfType<BoxCollider>();
            box.isTrigger = true;
            UIKitTools.FitWidgetCollider(go);
            return go;
        }

        private UIOnOffSwitch Switch(UIPanel panel, string name, Vector3 at, Material look, int depth, bool on)
        {
            GameObject go = Quad(panel, name, at, look, depth);
            UIOnOffSwitch s = go.AddComponentOfType<UIOnOffSwitch>();
            s.group = 1;
            s.startsOn = on;
            UICallbackBinding.Append(s.changedCallbacks, OnSwitch);
            return s;
        }

        private static AudioClip Beep()
        {
            const int rate = 44100;
            float[] samples = new float[rate / 5];
            for (int i = 0; i < samples.Length; i++)
                samples[i] = 0.5F * Mathf.Sin(6.2831853F * 440F * (float)i / (float)rate);
            AudioClip clip = AudioClip.Create("tap", samples.Length, 1, rate, false, false);
            clip.SetData(samples, 0);
            return clip;
        }

        public void OnPlay()
        {
            Note("tap Play, active button " + (UIPushButton.activeButton == play));
        }

        public void OnSheetIn()
        {
            Note("sheet in at x " + sheet.localPosition.x + ", time scale " + Time.timeScale);
        }

        public void OnSwitch()
        {
            UIOnOffSwitch s = UIOnOffSwitch.activeSender;
            Note("switch " + s.name + " " + s.value + "; group Easy " + easy.value + " Hard " + hard.value);
        }

        private static void Note(string what)
        {
            Debug.Log("menu " + Time.frameCount + " " + what);
        }
    }
}
