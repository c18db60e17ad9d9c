using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // A widget that prints its text at a fixed size per character, for the tooltip.
    public class FakeTooltipLabel : UIWidget, IUITooltipText
    {
        private string shown = "";

        public string text
        {
            get { return shown; }
            set { shown = value; }
        }

        public Vector2 printedSize
        {
            get { return new Vector2(10F * (float)shown.Length, 20F); }
        }
    }

    // Tooltip fade and placement, the viewport camera, the screen anchor and the screen stretch.
    public static class PlacementChecks
    {
        public static void Tooltip(CheckTable table)
        {
            GameObject go = UIScene.Object("tooltip", null);
            UITooltip tip = go.AddComponentOfType<UITooltip>();
            FakeTooltipLabel label = UIScene.Object("label", go).AddComponentOfType<FakeTooltipLabel>();
            tip.tooltipLabel = label;
            tip.Start();
            table.Bool("the last tooltip made is the active one", UITooltip.activeTooltip == tip, true);
            GameObject hovered = UIScene.Object("hovered", null);
            UICamera.rayHitObject = hovered;

            // The camera placement of a tooltip without a parent works in world units.
            GameObject camObject = UIScene.Object("tooltip camera", null);
            Camera cam = camObject.AddComponentOfType<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = 500F;
            cam.nearClipPlane = -10F;
            cam.farClipPlane = 10F;
            tip.tooltipCamera = cam;
            // The pointer rests at the screen's bottom left; "abc" prints 30 x 20.
            UITooltip.ShowText("abc");
            table.Bool("isShowing from SetText on", UITooltip.isShowing, true);
            table.Same("through the camera the bottom side stays on screen", tip.anchorPosition, new Vector3(-500F, -480F, 0F));
            tip.tooltipCamera = null;
            UITooltip.ShowText("abc");
            table.Same("and in screen space", tip.anchorPosition, new Vector3(-500F, -480F, 0F));
            tip.tooltipCamera = cam;
            table.Same("fade not yet moved", tip.currentAlpha, 0F);

            tip.Advance(1F / 60F);
            table.Near("one frame at 60 fps moves the fade by 1/6", tip.currentAlpha, 1F / 6F, 1e-6F);
            table.Near("widget alpha is the fade squared", label.color.a, 1F / 36F, 1e-6F);
            tip.currentAlpha = 0.5F;
            tip.targetAlpha = 1F;
            tip.Advance(0F);
            table.Same("at fade 0.5 the widgets show 0.25", label.color.a, 0.25F);
            tip.currentAlpha = 0.9995F;
            tip.Advance(0F);
            table.Same("within 0.001 the fade snaps", tip.currentAlpha, 1F);

            UICamera.rayHitObject = null;
            tip.Advance(1F / 60F);
            table.Bool("the pointer left: hiding at once", UITooltip.isShowing, false);
            table.Near("and fading out", tip.currentAlpha, 5F / 6F, 1e-6F);
            UITooltip.ShowText("");
            table.Bool("an empty text hides", UITooltip.isShowing, false);
            tip.tooltipLabel = null;
            UITooltip.ShowText("x");
            table.Bool("without a label only hides", UITooltip.isShowing, false);
            UIScene.Clear();
            table.Bool("a destroyed tooltip leaves no active one", UITooltip.activeTooltip == null, true);
            UITooltip.ShowText("nobody");
            UITooltip.HideTooltip();
            table.Bool("static calls without a tooltip", UITooltip.isShowing, false);
        }

        // The host screen is 1000 x 1000.
        public static void Viewport(CheckTable table)
        {
            GameObject sourceObject = UIScene.Object("source", null);
            Camera source = sourceObject.AddComponentOfType<Camera>();
            source.orthographic = true;
            source.orthographicSize = 500F;
            source.nearClipPlane = -10F;
            source.farClipPlane = 10F;
            GameObject ownObject = UIScene.Object("inset", null);
            Camera own = ownObject.AddComponentOfType<Camera>();
            UIViewportCamera vc = ownObject.AddComponentOfType<UIViewportCamera>();
            vc.sourceCamera = source;
            // World = screen pixel - 500 under the 500-size camera at the origin.
            vc.topLeftCorner = UIScene.Object("tl", null).transform;
            vc.topLeftCorner.position = new Vector3(-400F, 0F, 0F);
            vc.bottomRightCorner = UIScene.Object("br", null).transform;
            vc.bottomRightCorner.position = new Vector3(-200F, -300F, 0F);
            vc.Start();
            vc.Update();
            Rect r = own.rect;
            table.Near("viewport x", r.x, 0.1F, 1e-5F);
            table.Near("viewport y", r.y, 0.2F, 1e-5F);
            table.Near("viewport width", r.width, 0.2F, 1e-5F);
            table.Near("viewport height", r.height, 0.3F, 1e-5F);
            table.Near("orthographic size", own.orthographicSize, 0.3F, 1e-5F);
            vc.bottomRightCorner = null;
            own.orthographicSize = 7F;
            vc.Update();
            table.Same("without a corner nothing changes", own.orthographicSize, 7F);
            UIScene.Clear();
        }

        private static UIPanel ContainerPanel()
        {
            UIPanel panel = UIScene.Panel("placement", 0);
            return panel;
        }

        public static void Anchor(CheckTable table)
        {
            UIPanel panel = ContainerPanel();
            QuadWidget box = UIScene.Quad(panel, "box", 0, UIScene.Look("box"));
            box.width = 200;
            box.height = 100;
            box.transform.localPosition = Vector3.zero;
            UIAnchorSide[] sides = {UIAnchorSide.Center, UIAnchorSide.TopRight, UIAnchorSide.BottomLeft, UIAnchorSide.Top,
                                    UIAnchorSide.Left};
            Vector2[] offsets = {Vector2.zero, new Vector2(-10F, -10F), Vector2.zero, Vector2.zero, new Vector2(0.5F, 0F)};
            Vector3[] places = {new Vector3(0F, 0F, 0F), new Vector3(90F, 40F, 0F), new Vector3(-100F, -50F, 0F),
                                new Vector3(0F, 50F, 0F), new Vector3(-100F, 0F, 0F)};
            for (int i = 0; i < sides.Length; i++)
            {
                GameObject go = UIScene.Object("anchored", panel.gameObject);
                UIScreenAnchor anchor = go.AddComponentOfType<UIScreenAnchor>();
                anchor.container = box.gameObject;
                anchor.side = sides[i];
                anchor.pixelOffset = i == 4 ? Vector2.zero : offsets[i];
                if (i == 4)
                    anchor.relativeOffset = new Vector2(0F, 0.5F);
                anchor.Start();
                table.Same(sides[i] + " on a 200 x 100 box from (-100, -50)", go.transform.localPosition, places[i] + (i == 4 ? new Vector3(0F, 50F, 0F) : Vector3.zero));
                table.Bool(sides[i] + ": a run-once anchor disables itself", anchor.enabled, false);
                Object.DestroyImmediate(go);
            }

            // A screen change moves a disabled run-once anchor again.
            GameObject moved = UIScene.Object("follows", panel.gameObject);
            UIScreenAnchor follower = moved.AddComponentOfType<UIScreenAnchor>();
            follower.container = box.gameObject;
            follower.side = UIAnchorSide.Right;
            follower.Start();
            box.width = 400;
            follower.transform.localPosition = Vector3.zero;
            if (UICamera.screenChanged != null)
                UICamera.screenChanged();
            table.Same("re-placed after a screen change", moved.transform.localPosition, new Vector3(200F, 0F, 0F));
            Object.DestroyImmediate(moved);
            table.Bool("a destroyed anchor leaves the screen-change list", UICamera.screenChanged == null, true);
            UIScene.Clear();
        }

        // While the object's animation plays, neither component moves or sizes it.
        public static void WhileAnimating(CheckTable table)
        {
            UIPanel panel = ContainerPanel();
            QuadWidget box = UIScene.Quad(panel, "box", 0, UIScene.Look("box"));
            box.width = 200;
            box.height = 100;
            GameObject go = UIScene.Object("animated", panel.gameObject);
            go.transform.localPosition = new Vector3(7F, 7F, 0F);
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.z", AnimationCurve.CreateLinear(0F, 0F, 10F, 0F));
            Animation anim = go.AddComponentOfType<Animation>();
            anim.AddClip(clip, "still");
            anim.Play("still");
            table.Bool("the animation plays", anim.isPlaying, true);
            UIScreenAnchor anchor = go.AddComponentOfType<UIScreenAnchor>();
            anchor.container = box.gameObject;
            anchor.side = UIAnchorSide.TopRight;
            anchor.runOnlyOnce = false;
            anchor.Start();
            UIScreenStretch stretch = go.AddComponentOfType<UIScreenStretch>();
            stretch.container = box.gameObject;
            stretch.style = UIStretchStyle.StretchXY;
            stretch.runOnlyOnce = false;
            stretch.Start();
            table.Same("the anchor leaves it in place", go.transform.localPosition, new Vector3(7F, 7F, 0F));
            table.Same("the stretch leaves its scale", go.transform.localScale, Vector3.one);
            anim.Stop();
            anchor.Update();
            stretch.Update();
            table.Same("stopped: placed", go.transform.localPosition, new Vector3(100F, 50F, 0F));
            table.Same("and sized", go.transform.localScale, new Vector3(200F, 100F, 1F));
            UIScene.Clear();
        }

        // On a 1280 x 960 screen under a root of active height 720.
        public static void RootAndCamera(CheckTable table)
        {
            GameObject rootObject = UIScene.Object("root", null);
            UIScaleRoot root = rootObject.AddComponentOfType<UIScaleRoot>();
            root.scalingStyle = UIScalingStyle.FixedSize;
            root.Start();
            table.Int("the root's active height", root.activeHeight, 720);
            GameObject panelObject = UIScene.Object("screen panel", rootObject);
            UIPanel panel = panelObject.AddComponentOfType<UIPanel>();
            panel.Start();
            UIAnchorSide[] sides = {UIAnchorSide.TopRight, UIAnchorSide.BottomLeft};
            Vector3[] places = {new Vector3(480F, 360F, 0F), new Vector3(-480F, -360F, 0F)};
            for (int i = 0; i < sides.Length; i++)
            {
                GameObject go = UIScene.Object("corner", panelObject);
                UIScreenAnchor anchor = go.AddComponentOfType<UIScreenAnchor>();
                anchor.container = panelObject;
                anchor.side = sides[i];
                anchor.Start();
                table.Near("a panel without clipping spans 960 x 720: " + sides[i], go.transform.localPosition, places[i], 0.01F);
                Object.DestroyImmediate(go);
            }

            GameObject camObject = UIScene.Object("pixels", null);
            Camera cam = camObject.AddComponentOfType<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = 480F;
            cam.nearClipPlane = -10F;
            cam.farClipPlane = 10F;
            cam.cullingMask = 0;
            GameObject free = UIScene.Object("free", null);
            UIScreenAnchor corner = free.AddComponentOfType<UIScreenAnchor>();
            corner.uiCamera = cam;
            corner.side = UIAnchorSide.BottomLeft;
            corner.Start();
            table.Near("no container: the camera's bottom-left pixel in world space", free.transform.position,
                       new Vector3(-640F, -480F, 0F), 0.01F);

            GameObject stretched = UIScene.Object("stretched", rootObject);
            stretched.transform.localScale = new Vector3(1F, 1F, 3F);
            UIScreenStretch s = stretched.AddComponentOfType<UIScreenStretch>();
            s.uiCamera = cam;
            s.style = UIStretchStyle.StretchXY;
            s.Start();
            table.Same("camera pixels become virtual units under the root", stretched.transform.localScale,
                       new Vector3(960F, 720F, 3F));
            UIScene.Clear();
        }

        public static void Stretch(CheckTable table)
        {
            GameObject camObject = UIScene.Object("stretch camera", null);
            Camera cam = camObject.AddComponentOfType<Camera>();
            cam.cullingMask = 0;
            UIPanel panel = ContainerPanel();
            QuadWidget box = UIScene.Quad(panel, "screen", 0, UIScene.Look("screen"));

            // The host screen is 1024 x 768; the camera covers it.
            GameObject plain = UIScene.Object("plain", null);
            plain.transform.localScale = new Vector3(1F, 1F, 5F);
            UIScreenStretch s = plain.AddComponentOfType<UIScreenStretch>();
            s.uiCamera = cam;
            s.style = UIStretchStyle.StretchXY;
            s.relativeSize = new Vector2(1F, 0.5F);
            s.Start();
            table.Same("StretchXY (1, 0.5) on 1024 x 768", plain.transform.localScale, new Vector3(1024F, 384F, 5F));
            s.style = UIStretchStyle.FromHeight;
            s.relativeSize = new Vector2(0.5F, 0.25F);
            s.Update();
            table.Same("FromHeight (0.5, 0.25) on H 768", plain.transform.localScale, new Vector3(384F, 192F, 5F));

            UIStretchStyle[] styles = {UIStretchStyle.CoverKeepAspect, UIStretchStyle.ContainKeepAspect};
            Vector3[] sizes = {new Vector3(1920F, 1440F, 5F), new Vector3(1440F, 1080F, 5F)};
            box.width = 1920;
            box.height = 1080;
            for (int i = 0; i < styles.Length; i++)
            {
                s.container = box.gameObject;
                s.style = styles[i];
                s.initialSize = new Vector2(4F, 3F);
                s.Update();
                table.Same(styles[i] + " (4, 3) on 1920 x 1080", plain.transform.localScale, sizes[i]);
            }

            // A widget is sized, its scale brought back to one; halves round to even.
            QuadWidget sized = UIScene.Quad(panel, "sized", 0, UIScene.Look("sized"));
            sized.transform.localScale = new Vector3(2F, 2F, 2F);
            UIScreenStretch ws = sized.gameObject.AddComponentOfType<UIScreenStretch>();
            ws.container = box.gameObject;
            ws.style = UIStretchStyle.StretchX;
            ws.relativeSize = new Vector2(100.5F / 1920F, 1F);
            float[] widths = {100.5F, 101.5F};
            int[] set = {100, 102};
            for (int i = 0; i < widths.Length; i++)
            {
                ws.relativeSize = new Vector2(1F, 1F);
                ws.borderPadding = new Vector2(1920F - widths[i], 0F);
                ws.Start();
                table.Int("width " + widths[i] + " after padding", sized.width, set[i]);
            }
            table.Same("StretchX keeps the height", (float)sized.height, 100F);
            table.Int("and only the width follows", sized.width, 102);
            table.Same("and resets the scale", sized.transform.localScale, Vector3.one);

            UIScreenStretch none = UIScene.Object("none", null).AddComponentOfType<UIScreenStretch>();
            none.uiCamera = cam;
            none.Start();
            table.Bool("None does not disable itself", none.enabled, true);
            table.Same("and leaves the scale", none.transform.localScale, Vector3.one);
            UIScene.Clear();
        }
    }
}
