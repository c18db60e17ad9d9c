using System;
using ScriptChecks;
using VeltoEngine;

namespace TweenScripts
{
    // The GUI tween rectangle: what reading it does to the GUI state, its font fitting and its pivot.
    public static class GuiRectChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "GuiRect": GuiRect(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            return table.Rows;
        }

        private static void GuiRect(CheckTable table)
        {
            Color savedColor = GUI.color;
            Matrix4x4 savedMatrix = GUI.matrix;
            TweenGuiRect.guiColorTouched = false;
            GUI.color = new Color(0.2F, 0.4F, 0.6F, 1F);
            GUI.matrix = Matrix4x4.identity;

            TweenGuiRect faded = new TweenGuiRect(0F, 0F, 10F, 10F, 0.5F);
            faded.opacityActive = true;
            TweenGuiRect plain = new TweenGuiRect(0F, 0F, 10F, 10F);
            Rect r = faded.CurrentRect;
            table.Same("the faded rectangle draws at its opacity", GUI.color.a, 0.5F);
            table.Same("and returns its area", r, new Rect(0F, 0F, 10F, 10F));
            r = plain.CurrentRect;
            table.Same("the next one draws with alpha 1 again", GUI.color.a, 1F);
            table.Same("keeping red, green and blue", GUI.color.b, 0.6F);
            table.Bool("and the mark is cleared", TweenGuiRect.guiColorTouched, false);

            GUIStyle style = new GUIStyle();
            float[] heights = { 23.9F, 23F, 0.5F };
            int[] sizes = { 23, 23, 0 };
            for (int i = 0; i < heights.Length; i++)
            {
                TweenGuiRect text = new TweenGuiRect(0F, 0F, 50F, heights[i]).SetGuiStyle(style).SetFitFontToHeight(true);
                r = text.CurrentRect;
                table.Int("font fitted to height " + heights[i], style.fontSize, sizes[i]);
            }
            TweenGuiRect scaled = new TweenGuiRect(0F, 0F, 50F, 0.05F).SetGuiStyle(style).SetFitFontToHeight(true)
                                      .SetScaleByReference(true, new Rect(0F, 0F, 100F, 500F));
            r = scaled.CurrentRect;
            table.Int("by reference: height times the reference height", style.fontSize, 25);
            TweenGuiRect unstyled = new TweenGuiRect(0F, 0F, 50F, 20F).SetFitFontToHeight(true);
            r = unstyled.CurrentRect;
            table.Same("fitting without a style does nothing", r.height, 20F);

            TweenGuiRect pivot = new TweenGuiRect(new Rect(10F, 20F, 100F, 50F));
            pivot.CenterPivot();
            table.Same("CenterPivot under the identity", pivot.rotationCenter, new Vector2(60F, 45F));
            pivot.area = new Rect(0F, 0F, 10F, 10F);
            pivot.CenterPivot();
            table.Same("a second call keeps it", pivot.rotationCenter, new Vector2(60F, 45F));

            GUI.matrix = Matrix4x4.TRS(new Vector3(5F, 7F, 0F), Quaternion.identity, new Vector3(2F, 3F, 1F));
            TweenGuiRect moved = new TweenGuiRect(new Rect(10F, 20F, 100F, 50F));
            moved.CenterPivot();
            table.Same("CenterPivot under scale and translation", moved.rotationCenter, new Vector2(125F, 142F));
            GUI.matrix = Matrix4x4.identity;

            TweenGuiRect flat = new TweenGuiRect(10F, 20F, 100F, 50F, 1F, 0F);
            table.Equal("angle 0: rotation off, no pivot", flat.rotationActive + " " + flat.rotationCenter, "False " + new Vector2(0F, 0F));
            TweenGuiRect turned = new TweenGuiRect(10F, 20F, 100F, 50F, 1F, 30F);
            table.Equal("angle 30: rotation on about the centre", turned.rotationActive + " " + turned.rotationCenter,
                        "True " + new Vector2(60F, 45F));
            r = turned.CurrentRect;
            table.Bool("reading a turned rectangle rotates the GUI", GUI.matrix != Matrix4x4.identity, true);
            GUI.matrix = Matrix4x4.identity;
            turned.rotationDone = true;
            r = turned.CurrentRect;
            table.Equal("a finished rotation switches off and forgets its pivot",
                        turned.rotationActive + " " + turned.rotationCenter + " " + (GUI.matrix == Matrix4x4.identity),
                        "False " + new Vector2(0F, 0F) + " True");

            TweenGuiRect empty = new TweenGuiRect();
            table.Equal("the empty form: area, opacity and rotation switches",
                        empty.area + " " + empty.opacityActive + " " + empty.rotationActive, new Rect(0F, 0F, 1F, 1F) + " True True");
            TweenGuiRect tinted = new TweenGuiRect(new Rect(1F, 2F, 3F, 4F)).SetTint(new Color(1F, 0F, 0F, 1F));
            tinted.width = 30F;
            table.Equal("tint, size, id before registering",
                        tinted.tintActive + " " + tinted.area.width + " " + tinted.HasId() + " " + tinted.referenceArea.height,
                        "True 30 False " + float.PositiveInfinity);
            tinted.SetId(3, 2);
            table.Int("unique id", tinted.UniqueId(), 3 | (2 << 16));
            table.Equal("text form", tinted.ToString(), "x:1 y:2 width:30 height:4");

            GUI.color = savedColor;
            GUI.matrix = savedMatrix;
            TweenGuiRect.guiColorTouched = false;
        }
    }
}
