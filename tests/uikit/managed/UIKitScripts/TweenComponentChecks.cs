using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // The eleven tween components: their targets, interpolation and start functions.
    public static class TweenComponentChecks
    {
        public static void Values(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("tweens", 0);

            // Height and width round halves to the even neighbour.
            QuadWidget w = UIScene.Quad(panel, "sized", 0, UIScene.Look("sized"));
            UIHeightTween h = UIHeightTween.Begin(w, 1F, 101);
            h.curve = null;
            int[,] heights = { { 100, 101, 100 }, { 101, 102, 102 }, { 100, 104, 102 } };
            for (int i = 0; i < heights.GetLength(0); i++)
            {
                h.from = heights[i, 0];
                h.to = heights[i, 1];
                h.Sample(0.5F, false);
                table.Int("height " + heights[i, 0] + " to " + heights[i, 1] + " at 0.5", w.height, heights[i, 2]);
            }
            UIWidthTween wt = UIWidthTween.Begin(w, 1F, 101);
            wt.curve = null;
            wt.from = 101;
            wt.to = 102;
            wt.Sample(0.5F, false);
            table.Int("width 101 to 102 at 0.5", w.width, 102);

            // A layout request goes to the grid above; without one the flag switches off.
            UIGridLayout grid = panel.gameObject.AddComponentOfType<UIGridLayout>();
            wt.repositionLayout = true;
            wt.Sample(1F, false);
            table.Bool("the grid above is asked to arrange", grid.arrangePending, true);
            GameObject loose = UIScene.Object("loose", null);
            UIScaleTween ls = UIScaleTween.Begin(loose, 1F, Vector3.one);
            ls.repositionLayout = true;
            ls.Sample(0.5F, false);
            table.Bool("no grid: the request flag switches off", ls.repositionLayout, false);

            // Clamped lerp for alpha, none for scale: bounce overshoot shows only in the scale.
            QuadWidget faded = UIScene.Quad(panel, "faded", 1, UIScene.Look("faded"));
            UIAlphaTween a = UIAlphaTween.Begin(faded.gameObject, 1F, 1F);
            a.from = 0F;
            a.curve = null;
            a.method = UITweenMethod.BounceAtEnd;
            a.Sample(0.3636F, false);
            table.Same("alpha never passes its end value", faded.opacity, 1F);
            GameObject scaled = UIScene.Object("scaled", null);
            UIScaleTween s = UIScaleTween.Begin(scaled, 1F, new Vector3(2F, 2F, 2F));
            s.curve = null;
            s.method = UITweenMethod.BounceAtEnd;
            s.Sample(0.3636F, false);
            table.Bool("scale overshoots its end value", scaled.transform.localScale.x > 2F, true);

            // An element and a sprite renderer: only the element fades.
            GameObject both = UIScene.Quad(panel, "both", 2, UIScene.Look("both")).gameObject;
            SpriteRenderer sr = both.AddComponentOfType<SpriteRenderer>();
            sr.color = new Color(1F, 1F, 1F, 1F);
            UIAlphaTween.Begin(both, 0F, 0.25F);
            table.Equal("alpha on element and sprite renderer: element, sprite",
                        both.GetComponent<UIWidget>().opacity + " " + sr.color.a, "0.25 1");

            // Lights follow the colour's brightness.
            GameObject lit = UIScene.Object("lit", null);
            Light light = lit.AddComponentOfType<Light>();
            float[,] colours = { { 0.005F, 0.003F, 0.001F }, { 0.005F, 0.005F, 0.005F }, { 1F, 0F, 0F } };
            bool[] lightOn = { false, true, true };
            for (int i = 0; i < lightOn.Length; i++)
            {
                UIColorTween.Begin(lit, 0F, new Color(colours[i, 0], colours[i, 1], colours[i, 2], 1F));
                table.Bool("light coloured (" + colours[i, 0] + ", " + colours[i, 1] + ", " + colours[i, 2] + ") enabled",
                           light.enabled, lightOn[i]);
            }

            // Anchored widgets move by whole units and take their anchors along.
            GameObject frame = UIScene.Quad(panel, "frame", 3, UIScene.Look("frame")).gameObject;
            QuadWidget anchored = UIScene.Quad(panel, "anchored", 3, UIScene.Look("anchored"));
            anchored.AnchorTo(frame, -10, -10, 10, 10);
            Vector3 before = anchored.transform.localPosition;
            UIPositionTween p = UIPositionTween.Begin(anchored.gameObject, 1F, before);
            p.value = before + new Vector3(2.4F, -1.5F, 0.7F);
            table.Same("anchored move of (2.4, -1.5, 0.7)", anchored.transform.localPosition - before,
                       new Vector3(2F, -1F, 0F));
            table.Equal("the side anchors moved along", anchored.anchorLeft.offset + " " + anchored.anchorRight.offset + " " +
                            anchored.anchorBottom.offset + " " + anchored.anchorTop.offset, "-8 12 -11 9");
            anchored.RunAnchorPassNow();
            table.Same("and the anchor pass keeps it there", anchored.transform.localPosition - before,
                       new Vector3(2F, -1F, 0F));
            GameObject plain = UIScene.Object("plain", null);
            UIPositionTween.Begin(plain, 0F, new Vector3(2.4F, -1.5F, 0.7F));
            table.Same("an unanchored object moves exactly", plain.transform.localPosition, new Vector3(2.4F, -1.5F, 0.7F));

            // Rotation eases each angle: half of 0 to 350 is 175, not -5.
            GameObject turned = UIScene.Object("turned", null);
            UIRotationTween r = UIRotationTween.Begin(turned, 1F, Quaternion.Euler(0F, 0F, 350F));
            r.curve = null;
            table.Near("rotation end angle", r.to.z, 350F, 0.001F);
            r.Sample(0.5F, false);
            table.Near("rotation 0 to 350 at 0.5 turns 175", turned.transform.localRotation.eulerAngles.z, 175F, 0.01F);

            // Without a target the reads give their fallbacks and the writes do nothing.
            GameObject bare = UIScene.Object("bare", null);
            table.Equal("no target: alpha, colour, fov, ortho, height, width",
                        UIAlphaTween.Begin(bare, 0F, 0.5F).value + " " + UIColorTween.Begin(bare, 0F, Color.white).value.r + " " +
                            UIFieldOfViewTween.Begin(bare, 0F, 30F).value + " " + UIOrthoSizeTween.Begin(bare, 0F, 3F).value + " " +
                            bare.AddComponentOfType<UIHeightTween>().value + " " + bare.AddComponentOfType<UIWidthTween>().value,
                        "1 0 0 0 0 0");

            // The start and end values of a fresh tween, set by each kind of tween's base.
            GameObject fresh = UIScene.Object("fresh", null);
            UIFieldOfViewTween ff = fresh.AddComponentOfType<UIFieldOfViewTween>();
            UIOrthoSizeTween fo = fresh.AddComponentOfType<UIOrthoSizeTween>();
            UIAlphaTween fa = fresh.AddComponentOfType<UIAlphaTween>();
            UIVolumeTween fv = fresh.AddComponentOfType<UIVolumeTween>();
            UIWidthTween fw = fresh.AddComponentOfType<UIWidthTween>();
            UIScaleTween fs = fresh.AddComponentOfType<UIScaleTween>();
            UIPositionTween fp = fresh.AddComponentOfType<UIPositionTween>();
            table.Equal("fresh from/to: fov, ortho, alpha, volume, width, scale.y, position.y",
                        ff.from + "/" + ff.to + " " + fo.from + "/" + fo.to + " " + fa.from + "/" + fa.to + " " + fv.from +
                            "/" + fv.to + " " + fw.from + "/" + fw.to + " " + fs.from.y + "/" + fs.to.y + " " + fp.from.y + "/" +
                            fp.to.y,
                        "45/45 1/1 1/1 1/1 100/100 1/1 0/0");
            UIScene.Clear();
        }

        // Every start function with duration 0 writes the end value at once, disables and stays silent;
        // the volume one waits for its first update.
        public static void ImmediateStarts(CheckTable table)
        {
            UIPanel panel = UIScene.Panel("starts", 0);
            int calls = 0;
            UICallbackHandler count = delegate { calls++; };

            QuadWidget w = UIScene.Quad(panel, "w", 0, UIScene.Look("w"));
            UIAlphaTween alpha = w.gameObject.AddComponentOfType<UIAlphaTween>();
            alpha.AddFinishedCallback(count);
            alpha = UIAlphaTween.Begin(w.gameObject, 0F, 0.5F);
            table.Equal("alpha: value, enabled", w.opacity + " " + alpha.enabled, "0.5 False");

            UIColorTween colour = w.gameObject.AddComponentOfType<UIColorTween>();
            colour.AddFinishedCallback(count);
            colour = UIColorTween.Begin(w.gameObject, -1F, new Color(1F, 0F, 0F, 1F));
            table.Equal("colour: red, enabled", w.color.g + " " + colour.enabled, "0 False");

            UIHeightTween height = UIHeightTween.Begin(w, 0F, 40);
            UIWidthTween width = UIWidthTween.Begin(w, 0F, 60);
            table.Equal("height, width: values, enabled", w.height + " " + w.width + " " + height.enabled + " " + width.enabled,
                        "40 60 False False");

            GameObject cam = UIScene.Object("cam", null);
            Camera c = cam.AddComponentOfType<Camera>();
            UIFieldOfViewTween fov = UIFieldOfViewTween.Begin(cam, 0F, 30F);
            UIOrthoSizeTween ortho = UIOrthoSizeTween.Begin(cam, 0F, 3F);
            table.Equal("fov, ortho: values, enabled", c.fieldOfView + " " + c.orthographicSize + " " + fov.enabled + " " + ortho.enabled,
                        "30 3 False False");

            GameObject go = UIScene.Object("moved", null);
            UIPositionTween pos = go.AddComponentOfType<UIPositionTween>();
            pos.AddFinishedCallback(count);
            UIPositionTween.Begin(go, 0F, new Vector3(1F, 2F, 3F));
            UIRotationTween.Begin(go, 0F, Quaternion.Euler(0F, 90F, 0F));
            UIScaleTween.Begin(go, 0F, new Vector3(2F, 2F, 2F));
            table.Same("position", go.transform.localPosition, new Vector3(1F, 2F, 3F));
            table.Near("rotation", go.transform.localRotation.eulerAngles, new Vector3(0F, 90F, 0F), 0.001F);
            table.Same("scale", go.transform.localScale, new Vector3(2F, 2F, 2F));
            table.Bool("position, rotation, scale disabled",
                       go.GetComponent<UIPositionTween>().enabled || go.GetComponent<UIRotationTween>().enabled ||
                           go.GetComponent<UIScaleTween>().enabled, false);

            GameObject target = UIScene.Object("target", null);
            target.transform.position = new Vector3(5F, 0F, 0F);
            GameObject carried = UIScene.Object("carried", null);
            UITransformTween tt = carried.AddComponentOfType<UITransformTween>();
            tt.reparentAtEnd = true;
            UITransformTween.Begin(carried, 0F, target.transform);
            table.Same("transform: moved onto the target", carried.transform.position, new Vector3(5F, 0F, 0F));
            table.Bool("and made its child", carried.transform.parent == target.transform, true);
            table.Int("no finished callback ran", calls, 0);

            GameObject sound = UIScene.Object("sound", null);
            AudioSource source = sound.AddComponentOfType<AudioSource>();
            source.volume = 1F;
            UIVolumeTween v = UIVolumeTween.Begin(sound, 0F, 0.5F);
            table.Same("volume: unchanged by Begin", source.volume, 1F);
            table.Bool("and still enabled", v.enabled, true);
            v.Update();
            table.Equal("the first update writes it and finishes", source.volume + " " + v.enabled, "0.5 False");
            UIVolumeTween.Begin(sound, 0F, 0F).Update();
            table.Bool("a silent source is switched off", source.enabled, false);

            // No audio source: logged once, disabled, reads 0.
            UIVolumeTween mute = UIScene.Object("mute", null).AddComponentOfType<UIVolumeTween>();
            table.Same("no source reads 0", mute.value, 0F);
            table.Bool("and disables the tween", mute.enabled, false);
            table.Bool("a width start without a widget gives null", UIWidthTween.Begin(null, 1F, 10) == null, true);
            UIScene.Clear();
        }
    }
}
