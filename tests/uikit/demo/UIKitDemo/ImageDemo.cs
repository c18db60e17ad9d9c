using System.Collections.Generic;
using System.Globalization;
using System.Text;
using VeltoEngine;

namespace UIKitDemo
{
    // A menu-like screen from one generated atlas, made under a new UI hierarchy: a nine-slice frame,
    // a bar and a full-arc meter at 0.6, a texture widget, an engine-sprite widget, a looping and a
    // one-shot flipbook and two frame animators. Each frame it prints what the animations show; at
    // start it tries the kit's saved files and effects volume.
    public class ImageDemo : MonoBehaviour
    {
        public int reportFrame = 3;
        public int swapFrame = 5;
        private readonly List<UIWidget> reported = new List<UIWidget>();
        private UIPanel panel;
        private UISpriteFlipbook looping;
        private UISpriteFlipbook once;
        private UISpriteFrameAnimator forward;
        private UISpriteFrameAnimator backward;
        private UISpriteAssetWidget forwardWidget;
        private UITextureWidget texture;
        private int frames;
        private UISpriteAtlas letters;

        private static readonly Color32 Red = new Color32(255, 0, 0, 255);
        private static readonly Color32 Blue = new Color32(0, 0, 255, 255);
        private static readonly Color32 Green = new Color32(0, 255, 0, 255);
        private static readonly Color32 Yellow = new Color32(255, 255, 0, 255);

        // Fills an atlas rectangle given in pixels from the top-left.
        private static void Paint(Color32[] pixels, int size, int x, int y, int w, int h, Color32 c)
        {
            for (int row = y; row < y + h; row++)
                for (int col = x; col < x + w; col++)
                    pixels[(size - 1 - row) * size + col] = c;
        }

        private static Texture2D Solid(int w, int h, Color32 c)
        {
            Texture2D t = new Texture2D(w, h);
            Color32[] pixels = new Color32[w * h];
            for (int i = 0; i < pixels.Length; i++)
                pixels[i] = c;
            t.SetPixels32(pixels);
            t.filterMode = FilterMode.Point;
            t.Apply();
            return t;
        }

        private static UISpriteData Record(string name, int x, int y, int w, int h)
        {
            UISpriteData r = new UISpriteData();
            r.name = name;
            r.SetRect(x, y, w, h);
            return r;
        }

        private UISpriteAtlas MakeAtlas()
        {
            const int size = 64;
            Color32[] pixels = new Color32[size * size];
            Paint(pixels, size, 0, 0, 16, 16, Red);
            Paint(pixels, size, 4, 4, 8, 8, Blue);
            Paint(pixels, size, 16, 0, 16, 8, Green);
            Paint(pixels, size, 32, 0, 16, 16, Yellow);
            Paint(pixels, size, 0, 16, 8, 8, new Color32(255, 255, 255, 255));
            Paint(pixels, size, 8, 16, 8, 8, new Color32(0, 255, 255, 255));
            Paint(pixels, size, 16, 16, 8, 8, new Color32(255, 0, 255, 255));
            Texture2D tex = new Texture2D(size, size);
            tex.SetPixels32(pixels);
            tex.filterMode = FilterMode.Point;
            tex.Apply();
            Material look = new Material(Shader.Find(UIKitConstants.ImageShaderName));
            look.name = "demo atlas";
            look.mainTexture = tex;

            GameObject holder = new GameObject("Demo Atlas");
            UISpriteAtlas atlas = holder.AddComponentOfType<UISpriteAtlas>();
            atlas.material = look;
            UISpriteData frame = Record("frame", 0, 0, 16, 16);
            frame.SetInsets(4, 4, 4, 4);
            List<UISpriteData> records = new List<UISpriteData>();
            records.Add(frame);
            records.Add(Record("bar", 16, 0, 16, 8));
            records.Add(Record("ring", 32, 0, 16, 16));
            records.Add(Record("icon_2", 16, 16, 8, 8));
            records.Add(Record("icon_10", 8, 16, 8, 8));
            records.Add(Record("icon_01", 0, 16, 8, 8));
            atlas.sprites = records;

            GameObject second = new GameObject("Letters Atlas");
            letters = second.AddComponentOfType<UISpriteAtlas>();
            letters.material = look;
            List<UISpriteData> abc = new List<UISpriteData>();
            abc.Add(Record("a", 0, 16, 8, 8));
            abc.Add(Record("b", 8, 16, 8, 8));
            abc.Add(Record("c", 16, 16, 8, 8));
            letters.sprites = abc;
            return atlas;
        }

        private T Place<T>(T w, string name, float x, float y, int width, int height) where T : UIWidget
        {
            w.name = name;
            w.transform.localPosition = new Vector3(x, y, 0F);
            w.SetSize(width, height);
            reported.Add(w);
            return w;
        }

        public void Start()
        {
            ReportFiles();
            panel = UIKitTools.CreateUIHierarchy(null, false, -1);
            GameObject top = panel.gameObject;
            UISpriteAtlas atlas = MakeAtlas();

            Place(UIKitTools.CreateAtlasSprite(top, atlas, "frame"), "frame", -80F, 160F, 120, 80);
            UIAtlasSprite bar = Place(UIKitTools.CreateAtlasSprite(top, atlas, "bar"), "bar", 60F, 160F, 100, 20);
            bar.drawMode = UISpriteDrawMode.Meter;
            bar.meterShape = UIMeterShape.Horizontal;
            bar.meterAmount = 0.6F;
            UIAtlasSprite ring = Place(UIKitTools.CreateAtlasSprite(top, atlas, "ring"), "ring", -80F, 40F, 80, 80);
            ring.drawMode = UISpriteDrawMode.Meter;
            ring.meterShape = UIMeterShape.FullArc;
            ring.meterAmount = 0.6F;

            texture = Place(UIKitTools.CreateWidget<UITextureWidget>(top), "texture", 60F, 40F, 64, 64);
            texture.mainTexture = Solid(32, 32, new Color32(255, 128, 0, 255));
            UISpriteAssetWidget engineSprite =
                Place(UIKitTools.CreateWidget<UISpriteAssetWidget>(top), "engine sprite", -80F, -80F, 64, 64);
            Texture2D purple = Solid(32, 32, new Color32(128, 0, 255, 255));
            engineSprite.spriteAsset = Sprite.Create(purple, new Rect(0F, 0F, 32F, 32F), new Vector2(0.5F, 0.5F));

            UIAtlasSprite icon = Place(UIKitTools.CreateAtlasSprite(top, atlas, "icon_01"), "flipbook", 60F, -80F, 32, 32);
            looping = icon.gameObject.AddComponentOfType<UISpriteFlipbook>();
            looping.snapAfterFrame = false;
            looping.framesPerSecond = 12;
            looping.namePrefix = "icon_";
            UIAtlasSprite abc = Place(UIKitTools.CreateAtlasSprite(top, letters, "a"), "once", 60F, -160F, 16, 16);
            once = abc.gameObject.AddComponentOfType<UISpriteFlipbook>();
            once.loop = false;
            once.snapAfterFrame = false;
            once.RebuildFrameList();

            Sprite[] steps = new Sprite[3];
            Color32[] colours = {Red, Green, Blue};
            for (int i = 0; i < 3; i++)
            {
                steps[i] = Sprite.Create(Solid(8, 8, colours[i]), new Rect(0F, 0F, 8F, 8F), new Vector2(0.5F, 0.5F));
                steps[i].name = "step " + i;
            }
            forwardWidget = Place(UIKitTools.CreateWidget<UISpriteAssetWidget>(top), "forward", -100F, -170F, 32, 32);
            forward = forwardWidget.gameObject.AddComponentOfType<UISpriteFrameAnimator>();
            forward.frames = steps;
            UISpriteAssetWidget back = Place(UIKitTools.CreateWidget<UISpriteAssetWidget>(top), "backward", -40F, -170F, 32, 32);
            backward = back.gameObject.AddComponentOfType<UISpriteFrameAnimator>();
            backward.frames = steps;
            backward.framesPerSecond = -20;
            backward.frameIndex = 2;
        }

        // The texture widget is alone in its batch and has no material: the batch takes the new
        // texture and the widget is not rebuilt.
        private void SwapTexture()
        {
            Texture2D green = Solid(32, 32, Green);
            UIDrawBatch before = texture.drawBatch;
            texture.changedFlag = false;
            texture.mainTexture = green;
            Debug.Log("image swap alone=" + (before && before.widgetCount == 1) + " batch=" +
                      (texture.drawBatch == before && before.texture == green) + " rebuilt=" + texture.changedFlag);
        }

        private static void ReportFiles()
        {
            byte[] bytes = {1, 2, 3, 250};
            StringBuilder text = new StringBuilder("image files");
            text.Append(" save=").Append(UIKitTools.SaveBytes("x.bin", bytes));
            UIKitTools.SaveBytes("gone.bin", bytes);
            text.Append(" delete=").Append(UIKitTools.SaveBytes("gone.bin", null));
            byte[] back = UIKitTools.LoadBytes("x.bin");
            text.Append(" load=").Append(back != null ? back.Length : -1);
            text.Append(" missing=").Append(UIKitTools.LoadBytes("missing.bin") == null);
            text.Append(" escape=").Append(UIKitTools.SaveBytes("../escape.bin", bytes));
            text.Append(" keep=").Append(UIKitTools.SaveBytes("keep.bin", bytes));
            text.Append(" absolute=").Append(UIKitTools.LoadBytes("/etc/hostname") == null);
            UIKitTools.effectsVolume = 0.25F;
            text.Append(" volume=").Append(UIKitTools.effectsVolume);
            Debug.Log(text.ToString());
        }

        private static string Name(Sprite s)
        {
            return s ? s.name : "none";
        }

        public void LateUpdate()
        {
            frames++;
            StringBuilder text = new StringBuilder();
            text.Append("image frame ").Append(frames);
            text.Append(" t=").Append(Time.unscaledTime.ToString("F2", CultureInfo.InvariantCulture));
            text.Append(" flipbook=").Append(looping.targetSprite.spriteName);
            text.Append(" elapsed=").Append(looping.elapsed.ToString("F4", CultureInfo.InvariantCulture));
            text.Append(" once=").Append(once.targetSprite.spriteName).Append('/').Append(once.frameIndex);
            text.Append('/').Append(once.isPlaying);
            text.Append(" forward=").Append(forward.frameIndex).Append('/').Append(Name(forwardWidget.spriteAsset));
            text.Append(" backward=").Append(backward.frameIndex).Append('/').Append(backward.enabled);
            Debug.Log(text.ToString());
            if (frames == swapFrame)
                SwapTexture();
            if (frames != reportFrame)
                return;
            StringBuilder report = new StringBuilder();
            Camera cam = panel.GetComponentInChildren<Camera>();
            report.Append("image hierarchy root=").Append(panel.name);
            report.Append(" style=").Append(panel.GetComponent<UIScaleRoot>().scalingStyle);
            report.Append(" clear=").Append((int)cam.clearFlags).Append(" size=").Append(cam.orthographicSize);
            report.Append(" depth=").Append(cam.depth).Append('\n');
            for (int i = 0; i < reported.Count; i++)
            {
                UIWidget w = reported[i];
                report.Append("image widget \"").Append(w.name).Append("\" quads=").Append(w.meshData.positions.count / 4);
                report.Append('\n');
            }
            report.Append("image panel batches=").Append(panel.batches.Count);
            Debug.Log(report.ToString());
        }
    }
}
