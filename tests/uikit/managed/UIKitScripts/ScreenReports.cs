using VeltoEngine;

namespace UIKitScripts
{
    // What the scale root and the pixel camera make of the screen the host set, as text.
    public static class ScreenReports
    {
        public static string ScaleRoot(string style)
        {
            GameObject go = new GameObject("root");
            UIScaleRoot root = go.AddComponentOfType<UIScaleRoot>();
            if (style == "FixedSize")
                root.scalingStyle = UIScalingStyle.FixedSize;
            else if (style == "FixedSizeOnMobile")
                root.scalingStyle = UIScalingStyle.FixedSizeOnMobile;
            else if (style != "PixelExact")
            {
                root.scalingStyle = UIScalingStyle.FixedSize;
                root.fitWidth = style == "MatchWidth" || style == "FitInside";
                root.fitHeight = style == "FitInside";
            }
            root.Start();
            string text = root.activeHeight + " " + root.pixelSizeAdjustment + " " + go.transform.localScale.x;
            Object.DestroyImmediate(go);
            return text;
        }

        public static string Density(string height)
        {
            GameObject go = new GameObject("root");
            UIScaleRoot root = go.AddComponentOfType<UIScaleRoot>();
            root.adjustByDpi = true;
            string text = UIGeometryMath.ScaleForDensity(float.Parse(height)) + " " + root.activeHeight;
            Object.DestroyImmediate(go);
            return text;
        }

        public static string PixelCamera(string unused)
        {
            GameObject go = new GameObject("camera");
            Camera cam = go.AddComponentOfType<Camera>();
            UIOrthoPixelCamera sizer = go.AddComponentOfType<UIOrthoPixelCamera>();
            sizer.Start();
            sizer.Update();
            string text = cam.orthographicSize.ToString();
            go.transform.localScale = new Vector3(1F, 0.5F, 1F);
            sizer.Update();
            text += " " + cam.orthographicSize;
            go.transform.localScale = Vector3.one;
            cam.rect = new Rect(0F, 0F, 1F, 0.5F);
            sizer.Update();
            text += " " + cam.orthographicSize;
            Object.DestroyImmediate(go);
            return text;
        }
    }
}
