using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // Text labels in the generated bitmap font of TextLayoutChecks.
    public static class LabelChecks
    {
        static UITextLabel Label(UIPanel panel, UIKitFont font, string text, int w, int h)
        {
            UITextLabel label = UIScene.Widget<UITextLabel>(panel, "label " + text, 0);
            label.kitFont = font;
            label.SetSize(w, h);
            label.text = text;
            return label;
        }

        public static void Sizes(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("label panel", 0);
            UIKitFont font = TextLayoutChecks.BitmapFont("label font");
            UITextLabel label = Label(panel, font, "abc", 200, 40);
            label.fontSize = 300;
            table.Int("fontSize 300", label.fontSize, 256);
            label.fontSize = -5;
            table.Int("fontSize -5", label.fontSize, 0);
            label.fontSize = 16;

            // Box 2 x 2 never fits: the last try is at 2 (of 16) or at 1 (of 15).
            UITextLabel never16 = Label(panel, font, "aaaaaaaa", 2, 2);
            never16.Relayout();
            table.Near("a never-fitting label of 16 ends at 2", never16.shrinkScale, 2F / 16F, 1e-6F);
            UIKitFont font15 = TextLayoutChecks.BitmapFont("label font 15");
            font15.bitmapData.LineHeight = 15;
            UITextLabel never15 = Label(panel, font15, "aaaaaaaa", 2, 2);
            never15.fontSize = 15;
            never15.Relayout();
            table.Near("of 15 ends at 1", never15.shrinkScale, 1F / 15F, 1e-6F);
            UITextLabel fits = Label(panel, font, "ab", 100, 20);
            table.Equal("a fitting label keeps its size", fits.shrinkScale + " " + fits.wrappedText, "1 ab");
            // A word wider than the line breaks inside; the wrapped text shows that break as well as
            // the one at the blank.
            UITextLabel narrow = Label(panel, font, "abcdefgh ab", 40, 200);
            narrow.fitMode = UILabelFit.ClipToBox;
            table.Equal("breaks inside a long word show", narrow.wrappedText.Replace("\n", "|"), "abcd|efgh|ab");
            UITextLabel shrunk = Label(panel, font, "abcdef", 40, 20);
            table.Near("one that fits at 10 of 16 after three tries", shrunk.shrinkScale, 10F / 16F, 1e-6F);

            // Line height 55 at size 33: one glyph of advance 169 measures 101.4 by 33.
            UIKitFont grow = TextLayoutChecks.BitmapFont("grow font");
            grow.bitmapData.LineHeight = 55;
            grow.bitmapData.FindGlyph('Z').advanceX = 169;
            UITextLabel both = Label(panel, grow, "Z", 10, 10);
            both.fontSize = 33;
            both.fitMode = UILabelFit.GrowBoth;
            both.Relayout();
            table.Equal("GrowBoth 101.4 x 33", both.measuredSize.x.ToString("F1") + " x " + both.measuredSize.y +
                                               " -> " + both.width + " x " + both.height, "101.4 x 33 -> 102 x 34");

            UITextLabel region = Label(panel, font, "abc", 200, 40);
            region.drawRegion = new Vector4(0F, 0F, 0.5F, 1F);
            region.Relayout();
            table.Equal("draw region of half the width", UITextLayout.wrapWidth + " of " + UITextLayout.boxWidth, "100 of 200");

            UITextLabel pivoted = Label(panel, font, "abc", 200, 40);
            int[] pivots = {3, 4, 8};
            string aligned = "";
            for (int i = 0; i < pivots.Length; i++)
            {
                pivoted.pivot = (UIWidgetPivot)pivots[i];
                pivoted.PushLayoutSettings();
                aligned += (i > 0 ? " " : "") + UITextLayout.lineAlign;
            }
            table.Equal("alignment 0 follows the pivot", aligned, "Left Centre Right");
            pivoted.alignment = 3;
            pivoted.PushLayoutSettings();
            table.Equal("a stored alignment wins", UITextLayout.lineAlign.ToString(), "Right");
            UITextLayout.kitFont = null;

            // Changes of a font, its replacement or its atlas lay out every label that uses it again.
            UIKitFont front = TextLayoutChecks.BitmapFont("front font");
            UITextLabel fronted = Label(panel, front, "abc", 100, 20);
            table.Bool("laid out", fronted.wrappedText == "abc" && !fronted.layoutPending, true);
            front.replacement = font;
            table.Bool("a new replacement relays out the label", fronted.layoutPending, true);
            table.Equal("which prints with it", fronted.wrappedText, "abc");
            UISpriteAtlas atlas = ImageChecks.MakeAtlas("label atlas", 64, ImageChecks.Record("glyphs", 32, 32));
            font.atlas = atlas;
            fronted.Relayout();
            atlas.pixelScale = 2F;
            table.Bool("an atlas change relays out labels of its fonts", fronted.layoutPending, true);

            label.text = null;
            label.text = "";
            table.Bool("null on an empty label stays empty", label.text == "", true);
            UIScene.Clear();
        }

        public static void Effects(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("effect panel", 0);
            UIKitFont font = TextLayoutChecks.BitmapFont("effect font");
            UITextLabel label = Label(panel, font, "ab", 100, 20);
            GrowList<Vector3> p = new GrowList<Vector3>();
            GrowList<Vector2> uv = new GrowList<Vector2>();
            GrowList<Color32> c = new GrowList<Color32>();
            label.FillGeometry(p, uv, c);
            int n = p.count;
            Vector3[] text = p.ToTrimmedArray();
            label.effectKind = UILabelEffect.Outline;
            p.ResetCount();
            uv.ResetCount();
            c.ResetCount();
            label.FillGeometry(p, uv, c);
            bool lastAreText = p.count == 5 * n && uv.count == 5 * n && c.count == 5 * n;
            for (int i = 0; i < n && lastAreText; i++)
                lastAreText = p[4 * n + i] == text[i];
            table.Bool("Outline on n vertices gives 5n, the last n the text", lastAreText, true);
            table.Equal("the first copy is shifted by (1, -1)", p[0] - text[0], new Vector3(1F, -1F, 0F));

            label.effectTint = new Color(0F, 0F, 0F, 0.5F);
            GrowList<Vector3> one = new GrowList<Vector3>();
            GrowList<Vector2> oneUv = new GrowList<Vector2>();
            GrowList<Color32> oneColor = new GrowList<Color32>();
            one.Add(Vector3.zero);
            oneUv.Add(Vector2.zero);
            oneColor.Add(new Color32(255, 255, 255, 128));
            label.AppendEffectCopy(one, oneUv, oneColor, 0, 1, 1F, 1F);
            table.Int("an effect copy of alpha 128 gets 128/255 of the tint's", oneColor[0].a, 64);
            table.Int("and the text keeps its own", oneColor[1].a, 128);
            UIScene.Clear();
        }

        public static void Queries(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("query panel", 0);
            UIKitFont font = TextLayoutChecks.BitmapFont("query font");
            UITextLabel label = Label(panel, font, "ab\ncd", 100, 40);
            label.pivot = UIWidgetPivot.TopLeft;
            table.Int("up on the first line", label.CharacterIndexAfterKey(1, KeyCode.UpArrow), 0);
            table.Int("down from the first line", label.CharacterIndexAfterKey(1, KeyCode.DownArrow), 4);
            table.Int("end", label.CharacterIndexAfterKey(3, KeyCode.End), 5);

            string linked = "see [url=https://a.example/]here[/url] end";
            label.text = linked;
            table.Equal("LinkAtCharacter inside the link", label.LinkAtCharacter(linked.IndexOf("here") + 1),
                        "https://a.example/");
            table.Bool("after the closing tag", label.LinkAtCharacter(linked.IndexOf(" end") + 1) == null, true);
            table.Bool("before any link", label.LinkAtCharacter(1) == null, true);
            table.Equal("WordAtCharacter strips markup", label.WordAtCharacter(linked.IndexOf("here")), "here");

            Font shared = new Font("shared engine font");
            UITextLabel first = UIScene.Widget<UITextLabel>(panel, "first", 0);
            UITextLabel second = UIScene.Widget<UITextLabel>(panel, "second", 0);
            first.engineFont = shared;
            second.engineFont = shared;
            table.Bool("two labels on one engine font set its callback", shared.textureRebuildHandler != null, true);
            first.enabled = false;
            table.Bool("disabling one keeps it", shared.textureRebuildHandler != null, true);
            second.enabled = false;
            table.Bool("disabling both clears it", shared.textureRebuildHandler == null, true);
            UIScene.Clear();
        }
    }
}
