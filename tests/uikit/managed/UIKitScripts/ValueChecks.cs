using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // The progress indicator, the sliders, the scroll bar and the text log's bar. Screen points come
    // from an orthographic camera looking down +z at the origin, so a world point maps to one pixel.
    public static class ValueChecks
    {
        private static int s_Fired;

        public static Camera MakeEventCamera()
        {
            GameObject go = UIScene.Object("event camera", null);
            go.transform.position = new Vector3(0F, 0F, -10F);
            Camera cam = go.AddComponentOfType<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = 500F;
            cam.nearClipPlane = 0.3F;
            cam.farClipPlane = 100F;
            UICamera.eventCamera = cam;
            return cam;
        }

        public static Vector2 Screen(Camera cam, float x, float y)
        {
            Vector3 s = cam.WorldToScreenPoint(new Vector3(x, y, 0F));
            return new Vector2(s.x, s.y);
        }

        private static QuadWidget Bar(UIPanel panel, string name, int width, int height)
        {
            QuadWidget w = UIScene.Quad(panel, name, 0, UIScene.Look(name));
            w.SetSize(width, height);
            return w;
        }

        public static void Progress(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("progress", 0);
            GameObject go = UIScene.Object("indicator", panel.gameObject);
            UIProgressIndicator p = go.AddComponentOfType<UIProgressIndicator>();
            p.stepCount = 5;
            s_Fired = 0;
            UICallbackBinding.Append(p.valueChangedCallbacks, () => s_Fired++);
            p.value = 0.3F;
            table.Equal("5 steps, 0.3: value and callbacks", p.value + " " + s_Fired, "0.25 1");
            p.value = 0.32F;
            table.Equal("then 0.32: raw, value, no more callbacks", p.rawValue + " " + p.value + " " + s_Fired,
                        "0.32 0.25 1");
            float[,] halves = { { 0.375F, 0.5F }, { 0.625F, 0.5F }, { 0.875F, 1F }, { 1.5F, 1F } };
            for (int i = 0; i < halves.GetLength(0); i++)
            {
                p.value = halves[i, 0];
                table.Same("5 steps, raw " + halves[i, 0] + " reads", p.value, halves[i, 1]);
            }
            p.stepCount = 1;
            p.value = 0.33F;
            table.Same("1 step is continuous", p.value, 0.33F);

            // A change made by a callback while the list runs fires nothing nested.
            UIProgressIndicator other = UIScene.Object("other", panel.gameObject).AddComponentOfType<UIProgressIndicator>();
            int otherFired = 0;
            bool senderSeen = false;
            UICallbackBinding.Append(other.valueChangedCallbacks, () => otherFired++);
            UICallbackBinding.Append(p.valueChangedCallbacks, () => {
                senderSeen = UIProgressIndicator.activeSender == p;
                other.value = 0.1F;
            });
            p.value = 0.7F;
            table.Equal("nested: activeSender, the other's value, its callbacks", senderSeen + " " + other.value + " " +
                        otherFired, "True 0.1 0");
            table.Bool("activeSender is cleared", UIProgressIndicator.activeSender == null, true);

            // The fill is cut to the value along its axis; a value below 0.001 hides it.
            QuadWidget fill = Bar(panel, "fill", 100, 20);
            UIProgressIndicator f = fill.gameObject.AddComponentOfType<UIProgressIndicator>();
            f.fillWidget = fill;
            object[,] regions = {
                { UIProgressIndicator.FillAxis.Rightward, new Vector4(0F, 0F, 0.25F, 1F) },
                { UIProgressIndicator.FillAxis.Leftward, new Vector4(0.75F, 0F, 1F, 1F) },
                { UIProgressIndicator.FillAxis.Upward, new Vector4(0F, 0F, 1F, 0.25F) },
                { UIProgressIndicator.FillAxis.Downward, new Vector4(0F, 0.75F, 1F, 1F) },
            };
            f.value = 0.25F;
            for (int i = 0; i < regions.GetLength(0); i++)
            {
                f.fillAxis = (UIProgressIndicator.FillAxis)regions[i, 0];
                table.Same("fill " + regions[i, 0] + " at 0.25", fill.drawRegion, (Vector4)regions[i, 1]);
            }
            f.fillAxis = UIProgressIndicator.FillAxis.Rightward;
            f.value = 0.0005F;
            table.Bool("a value below 0.001 hides the fill", fill.enabled, false);

            // The knob sits on the track in whole local units; a backward fill places it from the far end.
            GameObject knob = UIScene.Object("knob", fill.gameObject);
            f.knob = knob.transform;
            f.value = 0.333F;
            table.Same("the knob at 0.333 of a 100-wide centred track", knob.transform.localPosition,
                       new Vector3(-17F, 0F, 0F));
            f.fillAxis = UIProgressIndicator.FillAxis.Leftward;
            table.Same("backward", knob.transform.localPosition, new Vector3(17F, 0F, 0F));
            f.fillAxis = UIProgressIndicator.FillAxis.Rightward;
            table.Near("a local point maps to its share of the fill", f.LocalPointToValue(new Vector2(25F, 0F)), 0.75F,
                       1e-6F);
            QuadWidget flat = Bar(panel, "flat fill", 0, 20);
            UIProgressIndicator fl = flat.gameObject.AddComponentOfType<UIProgressIndicator>();
            fl.fillWidget = flat;
            fl.value = 0.4F;
            fl.value = fl.LocalPointToValue(new Vector2(0F, 0F));
            table.Same("a fill of no width maps every point to the current value", fl.value, 0.4F);

            // Alpha switches the colliders of every part.
            QuadWidget track = Bar(panel, "track", 100, 20);
            f.trackWidget = track;
            QuadWidget knobFace = Bar(panel, "knob face", 10, 10);
            f.knob = knobFace.transform;
            BoxCollider[] boxes = {
                fill.gameObject.AddComponentOfType<BoxCollider>(), track.gameObject.AddComponentOfType<BoxCollider>(),
                knobFace.gameObject.AddComponentOfType<BoxCollider>() };
            f.alpha = 0F;
            table.Equal("alpha 0: fill, track and knob colliders",
                        boxes[0].enabled + " " + boxes[1].enabled + " " + boxes[2].enabled, "False False False");
            f.alpha = 0.5F;
            table.Equal("alpha 0.5: enabled again, alpha read from the fill",
                        boxes[0].enabled + " " + boxes[1].enabled + " " + boxes[2].enabled + " " + f.alpha,
                        "True True True 0.5");

            // A meter sprite keeps a radial shape and only takes the amount.
            UIAtlasSprite meter = UIScene.Widget<UIAtlasSprite>(panel, "meter", 0);
            meter.drawMode = UISpriteDrawMode.Meter;
            meter.meterShape = UIMeterShape.FullArc;
            UIProgressIndicator m = meter.gameObject.AddComponentOfType<UIProgressIndicator>();
            m.fillWidget = meter;
            m.fillAxis = UIProgressIndicator.FillAxis.Downward;
            m.value = 0F;
            table.Equal("radial meter: shape, amount, shown", meter.meterShape + " " + meter.meterAmount + " " +
                        meter.enabled, "FullArc 0 True");
            meter.meterShape = UIMeterShape.Horizontal;
            m.value = 0.5F;
            table.Equal("a linear meter follows the axis", meter.meterShape + " " + meter.meterReversed + " " +
                        meter.meterAmount, "Vertical True 0.5");

            // Labels show the value of the control that fires.
            UITextLabel label = UIScene.Widget<UITextLabel>(panel, "readout", 0);
            label.kitFont = TextLayoutChecks.BitmapFont("readout font");
            UICallbackBinding.Append(m.valueChangedCallbacks, label.ShowCurrentProgress);
            m.value = 0.25F;
            string progress = label.text;
            UICallbackBinding.Detach(m.valueChangedCallbacks, label.ShowCurrentProgress);
            UICallbackBinding.Append(m.valueChangedCallbacks, label.ShowCurrentPercent);
            m.value = 0.125F;
            table.Equal("ShowCurrentProgress, ShowCurrentPercent", progress + " " + label.text, "0.25 12%");
            UIScene.Clear();
        }

        public static void Sliders(CheckTable table)
        {
            BehaviourChecks.ResetCamera();
            UIPanel panel = UIScene.Panel("sliders", 0);
            QuadWidget fill = Bar(panel, "slider fill", 100, 20);
            UIThumbSlider s = fill.gameObject.AddComponentOfType<UIThumbSlider>();
            s.fillWidget = fill;
            object[,] keys = {
                // steps, axis, key, start, expected
                { 5, UIProgressIndicator.FillAxis.Rightward, KeyCode.RightArrow, 0.5F, 0.75F },
                { 5, UIProgressIndicator.FillAxis.Rightward, KeyCode.LeftArrow, 0.5F, 0.25F },
                { 0, UIProgressIndicator.FillAxis.Rightward, KeyCode.RightArrow, 0.5F, 0.625F },
                { 1, UIProgressIndicator.FillAxis.Leftward, KeyCode.RightArrow, 0.5F, 0.375F },
                { 0, UIProgressIndicator.FillAxis.Upward, KeyCode.UpArrow, 0.5F, 0.625F },
                { 0, UIProgressIndicator.FillAxis.Downward, KeyCode.UpArrow, 0.5F, 0.375F },
                { 0, UIProgressIndicator.FillAxis.Upward, KeyCode.RightArrow, 0.5F, 0.5F },
                { 0, UIProgressIndicator.FillAxis.Rightward, KeyCode.RightArrow, 0.95F, 1F },
            };
            for (int i = 0; i < keys.GetLength(0); i++)
            {
                s.stepCount = (int)keys[i, 0];
                s.fillAxis = (UIProgressIndicator.FillAxis)keys[i, 1];
                s.value = (float)keys[i, 3];
                s.OnKeyInput((KeyCode)keys[i, 2]);
                table.Same(keys[i, 0] + " steps, " + keys[i, 1] + ", " + keys[i, 2] + " from " + keys[i, 3], s.value,
                           (float)keys[i, 4]);
            }
            s.stepCount = 0;
            s.fillAxis = UIProgressIndicator.FillAxis.Rightward;

            // Dragging: the track takes the point under the pointer, the knob keeps its offset.
            Camera cam = MakeEventCamera();
            s.value = 0.5F;
            s.OnTrackPress(fill.gameObject, true);
            UICamera.lastPointerPosition = Screen(cam, 25F, 0F);
            s.OnTrackDrag(fill.gameObject, Vector2.zero);
            table.Near("the track follows the pointer", s.value, 0.75F, 1e-4F);
            s.value = 0.5F;
            UICamera.lastPointerPosition = Screen(cam, 10F, 0F);
            s.OnKnobPress(fill.gameObject, true);
            UICamera.lastPointerPosition = Screen(cam, 30F, 0F);
            s.OnKnobDrag(fill.gameObject, Vector2.zero);
            table.Near("pressed 0.1 above its value, the knob stays 0.1 below the pointer", s.value, 0.7F, 1e-4F);
            UICamera.inputScheme = UIInputScheme.Controller;
            UICamera.lastPointerPosition = Screen(cam, -50F, 0F);
            s.OnTrackPress(fill.gameObject, true);
            table.Near("under controller input the pointer changes nothing", s.value, 0.7F, 1e-4F);
            UICamera.inputScheme = UIInputScheme.Mouse;
            int released = 0;
            s.dragReleased = () => released++;
            s.OnTrackPress(fill.gameObject, false);
            table.Int("a release reports the end of the drag", released, 1);

            // Older settings are converted once.
            UIThumbSlider old = UIScene.Object("old slider", panel.gameObject).AddComponentOfType<UIThumbSlider>();
            old.legacyDirection = 1;
            old.legacyInverted = true;
            old.legacyValue = 0.4F;
            old.legacyFill = fill.transform;
            GameObject plainKnob = UIScene.Object("plain knob", panel.gameObject);
            old.knob = plainKnob.transform;
            old.Start();
            table.Equal("legacy vertical inverted: axis, value, fill, converted",
                        old.fillAxis + " " + old.value + " " + (old.fillWidget == fill) + " " + old.legacyDirection,
                        "Downward 0.4 True 2");
            old.fillAxis = UIProgressIndicator.FillAxis.Rightward;
            old.Start();
            table.Equal("and only once", old.fillAxis.ToString(), "Rightward");
            table.Equal("a knob without a collider gets no handlers, the track does",
                        (plainKnob.GetComponent<UIDelegateListener>() != null) + " " +
                            (old.GetComponent<UIDelegateListener>() != null), "False True");

            // The volume slider stores the volume at once; another one starts at it.
            float volume = UIKitTools.effectsVolume;
            GameObject vo = UIScene.Object("volume", panel.gameObject);
            UIProgressIndicator vs = vo.AddComponentOfType<UIProgressIndicator>();
            UIVolumeSlider v = vo.AddComponentOfType<UIVolumeSlider>();
            v.Start();
            vs.value = 0.3F;
            table.Same("moving the volume slider stores the volume", UIKitTools.effectsVolume, 0.3F);
            table.Same("in the preferences", PlayerPrefs.GetFloat(UIKitConstants.EffectsVolumeKey, 1F), 0.3F);
            GameObject vo2 = UIScene.Object("volume 2", panel.gameObject);
            UIProgressIndicator vs2 = vo2.AddComponentOfType<UIProgressIndicator>();
            vo2.AddComponentOfType<UIVolumeSlider>().Start();
            table.Same("a second slider starts at it", vs2.value, 0.3F);
            UIKitTools.effectsVolume = volume;
            UIScene.Clear();
        }

        public static void ScrollTrack(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("scroll track", 0);
            QuadWidget fill = Bar(panel, "thumb", 100, 20);
            UIScrollTrack bar = fill.gameObject.AddComponentOfType<UIScrollTrack>();
            bar.fillWidget = fill;
            bar.thumbFraction = 0.2F;
            float[,] draws = { { 0F, 0F, 0.2F }, { 1F, 0.8F, 1F }, { 0.5F, 0.4F, 0.6F } };
            for (int i = 0; i < draws.GetLength(0); i++)
            {
                bar.value = draws[i, 0];
                bar.RefreshVisuals();
                Vector4 r = fill.drawRegion;
                table.Near("thumb 0.2 at " + draws[i, 0] + ": from", r.x, draws[i, 1], 1e-6F);
                table.Near("thumb 0.2 at " + draws[i, 0] + ": to", r.z, draws[i, 2], 1e-6F);
            }
            table.Near("a drag point maps inside the free travel", bar.LocalPointToValue(new Vector2(0F, 0F)), 0.5F,
                       1e-6F);
            bar.value = 0.3F;
            bar.thumbFraction = 1F;
            float[] points = { -50F, 0F, 37F };
            string mapped = "";
            for (int i = 0; i < points.Length; i++)
                mapped += bar.LocalPointToValue(new Vector2(points[i], 0F)) + " ";
            table.Equal("thumb 1 maps every drag point to the current value", mapped, "0.3 0.3 0.3 ");
            s_Fired = 0;
            UICallbackBinding.Append(bar.valueChangedCallbacks, () => s_Fired++);
            bar.thumbFraction = 1F;
            table.Int("the same size again fires nothing", s_Fired, 0);
            bar.thumbFraction = 0.5F;
            table.Equal("a new size fires with the value unchanged", s_Fired + " " + bar.value, "1 0.3");

            object[,] legacy = { { 1, false, "Downward" }, { 1, true, "Upward" }, { 0, true, "Leftward" } };
            for (int i = 0; i < legacy.GetLength(0); i++)
            {
                UIScrollTrack old = UIScene.Object("old bar " + i, panel.gameObject).AddComponentOfType<UIScrollTrack>();
                old.legacyOrientation = (int)legacy[i, 0];
                old.legacyInverted = (bool)legacy[i, 1];
                old.legacyScrollPosition = 0.25F;
                old.Start();
                table.Equal("legacy bar orientation " + legacy[i, 0] + ", inverted " + legacy[i, 1],
                            old.fillAxis + " " + old.scrollPosition + " " + old.legacyOrientation,
                            legacy[i, 2] + " 0.25 2");
            }

            // A text log's bar: its size is the visible share and its value scrolls the log.
            UITextLabel label = UIScene.Widget<UITextLabel>(panel, "log label", 0);
            label.kitFont = TextLayoutChecks.BitmapFont("log font");
            label.SetSize(200, 100);
            label.fontSize = 16;
            label.lineSpacing = 4;
            UIScrollTrack logBar = UIScene.Object("log bar", panel.gameObject).AddComponentOfType<UIScrollTrack>();
            UITextLog log = label.gameObject.AddComponentOfType<UITextLog>();
            log.scrollBar = logBar;
            log.Start();
            log.Clear();
            table.Same("no lines: bar size 1", logBar.thumbFraction, 1F);
            for (int i = 1; i <= 12; i++)
                log.Add("line " + i);
            table.Near("12 lines: bar size 5/12", logBar.thumbFraction, 5F / 12F, 1e-6F);
            table.Equal("a log from the top still shows its first lines, its bar at 0",
                        logBar.value + " " + label.text.Substring(0, 7), "0 line 1\n");
            logBar.value = 0.5F;
            table.Equal("the bar's value scrolls the log", label.text.Replace("\n", "|"),
                        "line 5|line 6|line 7|line 8|line 9");
            log.scrollValue = 0F;
            table.Equal("and the log's scroll goes through the bar", logBar.value + " " + label.text.Substring(0, 6),
                        "0 line 1");
            UITextLabel bottomLabel = UIScene.Widget<UITextLabel>(panel, "bottom label", 0);
            bottomLabel.kitFont = label.kitFont;
            bottomLabel.SetSize(200, 100);
            bottomLabel.fontSize = 16;
            bottomLabel.lineSpacing = 4;
            UITextLog bottom = bottomLabel.gameObject.AddComponentOfType<UITextLog>();
            UIScrollTrack bottomBar = UIScene.Object("bottom bar", panel.gameObject).AddComponentOfType<UIScrollTrack>();
            bottomBar.value = 0.5F;
            bottom.scrollBar = bottomBar;
            bottom.style = UITextLogStyle.FromBottom;
            bottom.Start();
            for (int i = 1; i <= 12; i++)
                bottom.Add("line " + i);
            table.Equal("a log from the bottom shows its last lines, its bar at 1",
                        bottomBar.value + " " + bottomLabel.text.Substring(0, 7), "1 line 8\n");
            UIScene.Clear();
        }
    }
}
