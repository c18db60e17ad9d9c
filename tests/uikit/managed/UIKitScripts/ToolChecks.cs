using System;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // A component whose methods of the kit's message names count their calls.
    public class MessageProbe : MonoBehaviour
    {
        public int updates;
        public int secrets;

        public void Update()
        {
            updates++;
        }

        private void Secret()
        {
            secrets++;
        }
    }

    // The kit tools: numbers, depths, names, activation, colliders, the UI hierarchy, calls by name.
    public static class ToolChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            switch (group)
            {
                case "Tools": Tools(table); break;
                case "Hierarchy": Hierarchy(table); break;
                case "Invoke": Invoke(table); break;
                default: throw new ArgumentException("no such group: " + group);
            }
            UIScene.Clear();
            return table.Rows;
        }

        private static void Tools(CheckTable table)
        {
            table.Same("RoundVector3(0.5, 1.5, -2.5)", UIKitTools.RoundVector3(new Vector3(0.5F, 1.5F, -2.5F)),
                       new Vector3(0F, 2F, -2F));
            table.Int("RandomIntInclusive(3, 3)", UIKitTools.RandomIntInclusive(3, 3), 3);
            int drawn = UIKitTools.RandomIntInclusive(1, 2);
            table.Bool("RandomIntInclusive(1, 2) includes its ends", drawn == 1 || drawn == 2, true);
            table.Same("PremultiplyAlpha", UIKitTools.PremultiplyAlpha(new Color(1F, 0.5F, 0.25F, 0.5F)),
                       new Color(0.5F, 0.25F, 0.125F, 0.5F));

            // Depth compaction keeps ties and order and closes gaps.
            UIPanel panel = UIScene.Panel("depths", 0);
            int[] depths = {20, 5, 9, 5};
            UIWidget[] widgets = new UIWidget[depths.Length];
            for (int i = 0; i < depths.Length; i++)
                widgets[i] = UIScene.Widget<UIWidget>(panel, "d" + depths[i], depths[i]);
            UIKitTools.CompactWidgetDepths((UIWidget[])widgets.Clone());
            table.Equal("CompactWidgetDepths on 20, 5, 9, 5",
                        widgets[0].depth + " " + widgets[1].depth + " " + widgets[2].depth + " " + widgets[3].depth,
                        "2 0 1 0");
            table.Int("NextWidgetDepth", UIKitTools.NextWidgetDepth(panel.gameObject), 3);
            UIKitTools.RaiseToFront(widgets[1].gameObject);
            table.Equal("RaiseToFront of the lowest, then compacted",
                        widgets[0].depth + " " + widgets[1].depth + " " + widgets[2].depth + " " + widgets[3].depth,
                        "2 3 1 0");
            UIPanel second = UIScene.Panel("second", 4);
            table.Int("ShiftDepth of a panel", UIKitTools.ShiftDepth(second.gameObject, 3), 1);
            table.Int("moves the panel", second.depth, 7);
            table.Int("ShiftDepth of nothing", UIKitTools.ShiftDepth(null, 3), 0);

            GameObject holder = UIScene.Object("holder", panel.gameObject);
            UIWidget off1 = UIScene.Widget<UIWidget>(panel, "off 1", 4);
            UIWidget off2 = UIScene.Widget<UIWidget>(panel, "off 2", 6);
            off1.transform.parent = holder.transform;
            off2.transform.parent = holder.transform;
            off1.enabled = false;
            off2.enabled = false;
            table.Int("HitTestDepth with every child widget disabled", UIKitTools.HitTestDepth(holder), int.MaxValue);
            off2.enabled = true;
            table.Int("HitTestDepth with one enabled", UIKitTools.HitTestDepth(holder), 6);
            table.Int("HitTestDepth of an object without widgets", UIKitTools.HitTestDepth(UIScene.Object("none", null)), 0);

            AudioClip clip = AudioClip.Create("tick", 441, 1, 44100, false, false);
            float before = UIKitTools.effectsVolume;
            UIKitTools.effectsVolume = 0.5F;
            table.Bool("PlayOneShotSound at an effective volume of 0.01", UIKitTools.PlayOneShotSound(clip, 0.02F) == null, true);
            table.Bool("PlayOneShotSound of no clip", UIKitTools.PlayOneShotSound(null) == null, true);
            UIKitTools.effectsVolume = before;

            // A stored volume of 0.5 and, before any read, a change to 1: the change is kept.
            typeof(UIKitTools).GetField("volumeLoaded", System.Reflection.BindingFlags.Static |
                                                            System.Reflection.BindingFlags.NonPublic)
                .SetValue(null, false);
            typeof(UIKitTools).GetField("volume", System.Reflection.BindingFlags.Static |
                                                      System.Reflection.BindingFlags.NonPublic)
                .SetValue(null, 1F);
            PlayerPrefs.SetFloat(UIKitConstants.EffectsVolumeKey, 0.5F);
            UIKitTools.effectsVolume = 1F;
            table.Equal("effectsVolume set to 1 over a stored 0.5 before any read",
                        UIKitTools.effectsVolume + " " + PlayerPrefs.GetFloat(UIKitConstants.EffectsVolumeKey, 0F), "1 1");
            UIKitTools.effectsVolume = before;

            // Names and paths.
            table.Equal("ShortTypeName of a kit type", UIKitTools.ShortTypeName<UIPanel>(), "Panel");
            table.Equal("ShortTypeName of an engine type", UIKitTools.ShortTypeName<Camera>(), "Camera");
            table.Equal("ShortTypeName of none", UIKitTools.ShortTypeName((VeltoEngine.Object)null), "Null");
            table.Equal("QualifiedMethodLabel", UIKitTools.QualifiedMethodLabel(panel, "Refresh"), "UIPanel/Refresh");
            table.Equal("QualifiedMethodLabel of none", UIKitTools.QualifiedMethodLabel(null, "x"), "[null]");
            table.Equal("HierarchyPath", UIKitTools.HierarchyPath(off1.gameObject), "depths/holder/off 1");
            table.Bool("IsDescendant", UIKitTools.IsDescendant(panel.transform, off1.transform) &&
                                           !UIKitTools.IsDescendant(off1.transform, panel.transform), true);

            // Compatibility activation leaves the other children alone when one is active.
            GameObject top = UIScene.Object("top", null);
            GameObject on = UIScene.Object("on", top);
            GameObject off = UIScene.Object("off", top);
            off.SetActive(false);
            top.SetActive(false);
            UIKitTools.ActivateTree(top.transform, true);
            table.Bool("ActivateTree in compatibility mode with one active child",
                       top.activeSelf && on.activeSelf && !off.activeSelf, true);

            // One shared array for edge points and corners.
            GameObject eye = UIScene.Object("eye", null);
            Camera cam = eye.AddComponentOfType<Camera>();
            cam.orthographic = true;
            cam.orthographicSize = 1F;
            Vector3[] corners = UIKitTools.CameraCorners(cam);
            Vector3 firstCorner = corners[0];
            Vector3[] edges = UIKitTools.CameraEdgeMidpoints(cam);
            table.Bool("CameraEdgeMidpoints overwrites the corners' array", edges == corners && corners[0] != firstCorner, true);

            // A collider on an object without a widget takes the bounds of the widgets below it.
            GameObject group = UIScene.Object("group", panel.gameObject);
            UIWidget a = UIScene.Widget<UIWidget>(panel, "a", 0);
            a.transform.parent = group.transform;
            a.SetSize(40, 20);
            a.transform.localPosition = new Vector3(-30F, 0F, 0F);
            UIWidget b = UIScene.Widget<UIWidget>(panel, "b", 0);
            b.transform.parent = group.transform;
            b.SetSize(40, 20);
            b.transform.localPosition = new Vector3(30F, 10F, 0F);
            BoxCollider box = group.AddComponentOfType<BoxCollider>();
            UIKitTools.FitWidgetCollider(group);
            table.Same("widgetless collider centre", box.center, new Vector3(0F, 5F, 0F));
            table.Same("widgetless collider size", box.size, new Vector3(100F, 30F, 0F));

            GameObject loose = UIScene.Object("loose", panel.gameObject);
            UIWidget w = UIScene.Widget<UIWidget>(panel, "w", 0);
            w.transform.parent = loose.transform;
            UIKitTools.EnsureWidgetCollider(w.gameObject);
            BoxCollider added = w.GetComponent<BoxCollider>();
            table.Bool("EnsureWidgetCollider adds a fitted trigger box",
                       added && added.isTrigger && w.autoFitCollider && added.size == new Vector3(100F, 100F, 0F), true);
        }

        private static void Hierarchy(CheckTable table)
        {
            GameObject other = UIScene.Object("scene camera", null);
            Camera sceneCam = other.AddComponentOfType<Camera>();
            sceneCam.depth = 4F;
            sceneCam.clearFlags = CameraClearFlags.Depth;
            UIPanel panel = UIKitTools.CreateUIHierarchy(null, false, -1);
            UIScaleRoot root = panel ? panel.GetComponent<UIScaleRoot>() : null;
            Camera cam = root ? root.GetComponentInChildren<Camera>() : null;
            if (root)
                UIScene.Adopt(root.gameObject);
            table.Bool("a root with a panel on it", root != null, true);
            if (!root || !cam)
                return;
            table.Equal("root style", root.scalingStyle, UIScalingStyle.PixelExact);
            table.Equal("root name", root.name, UIKitConstants.RootName2D);
            table.Equal("camera: clear flags, background", (int)cam.clearFlags + " " + cam.backgroundColor,
                        "2 " + new Color(0.5F, 0.5F, 0.5F, 1F));
            table.Equal("camera: ortho, size, near, far, depth",
                        cam.orthographic + " " + cam.orthographicSize + " " + cam.nearClipPlane + " " + cam.farClipPlane +
                            " " + cam.depth,
                        "True 1 -10 10 5");
            int bit = 1 << root.gameObject.layer;
            table.Bool("the root's layer only in the UI camera's mask", cam.cullingMask == bit && (sceneCam.cullingMask & bit) == 0,
                       true);

            GameObject loose = UIScene.Object("loose", null);
            UIPanel same = UIKitTools.CreateUIHierarchy(loose.transform, false, root.gameObject.layer);
            table.Bool("a second call on the root's layer finds its panel", same == panel, true);
            table.Bool("and takes the object under it", loose.transform.parent == panel.transform, true);
            UICamera uiCamera = cam.GetComponent<UICamera>();
            table.Bool("the new camera carries the UI camera", uiCamera != null, true);

            // A layer whose UI camera casts into 2D physics gets 2D colliders.
            if (uiCamera)
            {
                uiCamera.raycastMode = UIRaycastMode.WidgetsByDepth2D;
                UIWidget flat = UIScene.Widget<UIWidget>(panel, "flat", 0);
                flat.gameObject.layer = root.gameObject.layer;
                UIKitTools.EnsureWidgetCollider(flat.gameObject);
                BoxCollider2D flatBox = flat.GetComponent<BoxCollider2D>();
                table.Bool("EnsureWidgetCollider on a 2D camera's layer adds a 2D trigger box",
                           flatBox && flatBox.isTrigger && !flat.GetComponent<BoxCollider>() && flat.autoFitCollider, true);
                uiCamera.raycastMode = UIRaycastMode.WidgetsByDepth3D;
            }
            GameObject wants3D = UIScene.Object("wants 3D", panel.gameObject);
            UIPanel other3D = UIKitTools.CreateUIHierarchy(wants3D.transform, true, 8);
            if (other3D && other3D != panel)
                UIScene.Adopt(other3D.gameObject);
            table.Bool("a 3D request under an orthographic root makes its own root",
                       other3D != panel && wants3D.transform.parent == panel.transform, true);

            // A second hierarchy while a camera clears colour only clears depth.
            sceneCam.clearFlags = CameraClearFlags.SolidColor;
            UIPanel again = UIKitTools.CreateUIHierarchy(null, true, 8);
            UIScaleRoot root3 = again ? again.GetComponent<UIScaleRoot>() : null;
            if (root3)
            {
                UIScene.Adopt(root3.gameObject);
                Camera cam3 = root3.GetComponentInChildren<Camera>();
                table.Equal("3D root: style, clear flags, near, far", root3.scalingStyle + " " + (int)cam3.clearFlags + " " +
                                                                         cam3.nearClipPlane + " " + cam3.farClipPlane,
                            "FixedSize 3 0.1 4");
            }
            else
            {
                table.Bool("a 3D root", false, true);
            }
        }

        private static void Invoke(CheckTable table)
        {
            GameObject go = UIScene.Object("probe", null);
            MessageProbe probe = go.AddComponentOfType<MessageProbe>();
            GameObject child = UIScene.Object("child", go);
            MessageProbe inner = child.AddComponentOfType<MessageProbe>();
            UIKitTools.InvokeByNameInTree<MessageProbe>(go, "Update");
            table.Equal("Update by name through the tree", probe.updates + " " + inner.updates, "1 1");
            UIKitTools.InvokeByName<MessageProbe>(go, "Secret");
            table.Int("a method outside the kit's messages is refused", probe.secrets, 0);

            UIPanel panel = UIScene.Panel("built", 0);
            QuadWidget quad = UIScene.Quad(panel, "quad", 0, UIScene.Look("built"));
            UIKitTools.BuildBatchesNow(panel.gameObject);
            table.Bool("BuildBatchesNow fills the batch at once", quad.drawBatch != null && quad.hasVertices, true);
        }
    }
}
