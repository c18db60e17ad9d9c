using VeltoEngine;

namespace UIKitDemo
{
    // Labels in a generated 5 x 7 bitmap font and in the built-in dynamic font (outline, gradient,
    // shrink, grow), a text field edited through the on-screen keyboard, and a log scrolled by drags.
    // It prints what the labels hold and how the field and the log change, frame by frame.
    public class TextDemo : MonoBehaviour
    {
        static readonly string[] Patterns = {
            "H", "10001100011000111111100011000110001",
            "E", "11111100001000011110100001000011111",
            "L", "10000100001000010000100001000011111",
            "O", "01110100011000110001100011000101110",
            "I", "01110001000010000100001000010001110",
            "U", "10001100011000110001100011000101110",
            "!", "00100001000010000100001000000000100",
        };
        const int Cell = 8;

        UITextLabel bitmapLabel;
        UITextLabel dynamicLabel;
        UITextLabel shrinkLabel;
        UITextLabel fieldLabel;
        UITextInput field;
        UITextLog log;
        int submits;

        static void Say(string text)
        {
            Debug.Log("uikit text " + Time.frameCount + " " + text);
        }

        UIKitFont MakeBitmapFont()
        {
            Texture2D tex = new Texture2D(64, 64);
            Color32[] pixels = new Color32[64 * 64];
            UIGlyphTable data = new UIGlyphTable();
            data.TextureWidth = 64;
            data.TextureHeight = 64;
            data.LineHeight = 9;
            for (int p = 0; p < Patterns.Length; p += 2)
            {
                int slot = p / 2;
                int cx = slot % 8 * Cell;
                int cy = slot / 8 * Cell;
                string bits = Patterns[p + 1];
                for (int row = 0; row < 7; row++)
                    for (int col = 0; col < 5; col++)
                        if (bits[row * 5 + col] == '1')
                            pixels[(63 - (cy + row)) * 64 + cx + col] = new Color32(255, 255, 255, 255);
                UIGlyph g = new UIGlyph();
                g.code = Patterns[p][0];
                g.cellX = cx;
                g.cellY = cy;
                g.cellWidth = 5;
                g.cellHeight = 7;
                g.advanceX = 6;
                g.drawOffsetY = 1;
                data.GlyphList.Add(g);
            }
            UIGlyph space = new UIGlyph();
            space.code = ' ';
            space.advanceX = 4;
            data.GlyphList.Add(space);
            tex.SetPixels32(pixels);
            tex.filterMode = FilterMode.Point;
            tex.Apply();
            Material m = new Material(Shader.Find(UIKitConstants.ImageShaderName));
            m.mainTexture = tex;
            UIKitFont font = new GameObject("5x7 font").AddComponentOfType<UIKitFont>();
            font.bitmapData = data;
            font.material = m;
            return font;
        }

        UITextLabel Label(UIPanel panel, string name, Vector3 at, int w, int h)
        {
            UITextLabel label = UIKitTools.CreateWidget<UITextLabel>(panel.gameObject);
            label.name = name;
            label.transform.localPosition = at;
            label.SetSize(w, h);
            return label;
        }

        public void Start()
        {
            UIPanel panel = UIKitTools.CreateUIHierarchy(null, false, -1);
            UIKitFont bitmap = MakeBitmapFont();
            Font dynamic = Resources.GetBuiltinResource<Font>("Arial.ttf");

            bitmapLabel = Label(panel, "bitmap", new Vector3(0F, 180F, 0F), 240, 40);
            bitmapLabel.kitFont = bitmap;
            bitmapLabel.fontSize = 36;
            bitmapLabel.color = new Color(1F, 0.9F, 0.2F, 1F);
            bitmapLabel.effectKind = UILabelEffect.Outline;
            bitmapLabel.effectTint = new Color(0F, 0F, 0.6F, 1F);
            bitmapLabel.text = "HELLO UI!";

            dynamicLabel = Label(panel, "dynamic", new Vector3(0F, 120F, 0F), 10, 10);
            dynamicLabel.engineFont = dynamic;
            dynamicLabel.fontSize = 24;
            dynamicLabel.fitMode = UILabelFit.GrowBoth;
            dynamicLabel.useGradient = true;
            dynamicLabel.gradientTopColor = new Color(1F, 1F, 1F, 1F);
            dynamicLabel.gradientBottomColor = new Color(1F, 0.3F, 0.3F, 1F);
            dynamicLabel.text = "Hello [00FF00]there[-]";

            shrinkLabel = Label(panel, "shrink", new Vector3(0F, 70F, 0F), 120, 20);
            shrinkLabel.engineFont = dynamic;
            shrinkLabel.fontSize = 20;
            shrinkLabel.text = "A text that has to shrink";

            fieldLabel = Label(panel, "field", new Vector3(0F, 10F, 0F), 200, 30);
            fieldLabel.engineFont = dynamic;
            fieldLabel.fontSize = 20;
            fieldLabel.fitMode = UILabelFit.ClipToBox;
            fieldLabel.lineLimit = 1;
            fieldLabel.text = "Your name";
            field = fieldLabel.gameObject.AddComponentOfType<UITextInput>();
            field.label = fieldLabel;
            field.value = "Ann";
            field.submitCallbacks.Add(new UICallbackBinding(() => submits++));

            UITextLabel logLabel = Label(panel, "log", new Vector3(0F, -120F, 0F), 200, 100);
            logLabel.engineFont = dynamic;
            logLabel.fontSize = 16;
            logLabel.lineSpacing = 4;
            log = logLabel.gameObject.AddComponentOfType<UITextLog>();
            log.label = logLabel;
            UIKitTools.EnsureWidgetCollider(logLabel.gameObject);
        }

        static string Sizes(UITextLabel l)
        {
            Vector2 m = l.measuredSize;
            return "\"" + l.name + "\" text=\"" + l.text + "\" wrapped=\"" + l.wrappedText.Replace("\n", "|") + "\" size=" +
                   l.width + "x" + l.height + " printed=" + Mathf.RoundToInt(m.x) + "x" + Mathf.RoundToInt(m.y);
        }

        public void Update()
        {
            int f = Time.frameCount;
            if (f == 2)
            {
                for (int i = 1; i <= 12; i++)
                    log.Add("line " + i);
                Say(Sizes(bitmapLabel));
                Say(Sizes(dynamicLabel));
                Say(Sizes(shrinkLabel) + " scale=" + shrinkLabel.shrinkScale.ToString("F3"));
                UICamera.selection = field.gameObject;
            }
            else if (f == 3 || f == 4)
            {
                TouchScreenKeyboard k = UITextInput.keyboard;
                Say("field selected=" + field.isSelected + " keyboard=" + (k != null) +
                    (k != null ? " keyboard text=\"" + k.text + "\"" : ""));
            }
            else if (f == 5)
            {
                if (UITextInput.keyboard != null)
                    UITextInput.keyboard.text = "Anna";
            }
            else if (f == 6)
            {
                Say("field value=\"" + field.value + "\" label=\"" + fieldLabel.text + "\"");
                if (UITextInput.keyboard != null)
                    UITextInput.keyboard.active = false;
            }
            else if (f == 8)
            {
                Say("field after done: selected=" + field.isSelected + " submits=" + submits + " value=\"" + field.value +
                    "\"");
            }
            if (f >= 9 && f <= 14)
                Say("log scroll=" + log.scrollValue.ToString("F4") + " first=\"" + log.label.text.Split('\n')[0] + "\"");
        }
    }
}
