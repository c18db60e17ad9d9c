using System;
using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace CanvasScripts
{
    // The rect transform, canvas and canvas-renderer script API over the native canvas classes, one
    // table of checks per group. Each group builds its own objects and destroys them.
    public static class CanvasChecks
    {
        private static float s_Big = 16777216F;

        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            List<GameObject> made = new List<GameObject>();
            try
            {
                switch (group)
                {
                    case "RectTransform": RectTransformChecks(table, made); break;
                    case "Utility": UtilityChecks(table, made); break;
                    case "Canvas": CanvasObjectChecks(table, made); break;
                    case "Events": EventChecks(table, made); break;
                    case "Vertices": VertexChecks(table, made); break;
                    default: throw new ArgumentException("no such group: " + group);
                }
            }
            finally
            {
                foreach (GameObject go in made)
                    VeltoEngine.Object.DestroyImmediate(go);
            }
            return table.Rows;
        }

        private static RectTransform MakeRect(List<GameObject> made, string name)
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            made.Add(go);
            return go.GetComponent<RectTransform>();
        }

        // Anchors (0.5, 0.5), size (100, 100), pivot (0.5, 0.5), at the anchors.
        private static RectTransform Centred(List<GameObject> made, string name)
        {
            RectTransform rect = MakeRect(made, name);
            rect.anchorMin = new Vector2(0.5F, 0.5F);
            rect.anchorMax = new Vector2(0.5F, 0.5F);
            rect.pivot = new Vector2(0.5F, 0.5F);
            rect.sizeDelta = new Vector2(100F, 100F);
            rect.anchoredPosition = new Vector2(0F, 0F);
            return rect;
        }

        private static void RectTransformChecks(CheckTable table, List<GameObject> made)
        {
            RectTransform rect = Centred(made, "rect");
            table.Bool("component is a RectTransform", rect != null, true);
            table.Same("minCornerOffset", rect.minCornerOffset, new Vector2(-50F, -50F));
            table.Same("maxCornerOffset", rect.maxCornerOffset, new Vector2(50F, 50F));
            table.Same("rect", rect.rect, new Rect(-50F, -50F, 100F, 100F));

            rect.minCornerOffset = rect.minCornerOffset;
            table.Same("same minCornerOffset keeps sizeDelta", rect.sizeDelta, new Vector2(100F, 100F));
            table.Same("same minCornerOffset keeps position", rect.anchoredPosition, new Vector2(0F, 0F));
            rect.minCornerOffset = new Vector2(-60F, -50F);
            table.Same("minCornerOffset (-60, -50) sizeDelta", rect.sizeDelta, new Vector2(110F, 100F));
            table.Same("minCornerOffset (-60, -50) anchoredPosition", rect.anchoredPosition, new Vector2(-5F, 0F));

            rect = Centred(made, "max");
            rect.maxCornerOffset = new Vector2(70F, 50F);
            table.Same("maxCornerOffset (70, 50) sizeDelta", rect.sizeDelta, new Vector2(120F, 100F));
            table.Same("maxCornerOffset (70, 50) anchoredPosition", rect.anchoredPosition, new Vector2(10F, 0F));

            // The difference is stored as a float before it is used: 16777216.5 rounds to 16777216,
            // so the size becomes 1 - 16777216 exactly.
            rect = Centred(made, "round");
            rect.sizeDelta = new Vector2(1F, 100F);
            rect.minCornerOffset = new Vector2(s_Big, -50F);
            table.Same("stored difference rounds", rect.sizeDelta.x, -16777215F);

            rect = Centred(made, "edge");
            rect.PlaceAtParentEdge(RectEdge.Right, 10F, 40F);
            table.Same("Right anchorMin", rect.anchorMin, new Vector2(1F, 0.5F));
            table.Same("Right anchorMax", rect.anchorMax, new Vector2(1F, 0.5F));
            table.Same("Right sizeDelta", rect.sizeDelta, new Vector2(40F, 100F));
            table.Same("Right anchoredPosition", rect.anchoredPosition, new Vector2(-30F, 0F));
            rect = Centred(made, "bottom");
            rect.pivot = new Vector2(0.5F, 0F);
            rect.PlaceAtParentEdge(RectEdge.Bottom, 10F, 40F);
            table.Same("Bottom anchorMin", rect.anchorMin, new Vector2(0.5F, 0F));
            table.Same("Bottom anchorMax", rect.anchorMax, new Vector2(0.5F, 0F));
            table.Same("Bottom sizeDelta", rect.sizeDelta, new Vector2(100F, 40F));
            table.Same("Bottom anchoredPosition", rect.anchoredPosition, new Vector2(0F, 10F));

            RectTransform parent = Centred(made, "parent");
            parent.sizeDelta = new Vector2(300F, 100F);
            RectTransform child = Centred(made, "child");
            child.SetParent(parent, false);
            child.anchorMin = new Vector2(0F, 0.5F);
            child.anchorMax = new Vector2(1F, 0.5F);
            child.SetSizeAlongAxis(RectAxis.Horizontal, 200F);
            table.Same("SetSizeAlongAxis in a 300-wide parent", child.sizeDelta.x, -100F);
            table.Same("child rect width", child.rect.width, 200F);
            RectTransform lone = Centred(made, "lone");
            lone.SetSizeAlongAxis(RectAxis.Horizontal, 200F);
            table.Same("SetSizeAlongAxis without a parent", lone.sizeDelta.x, 200F);
            table.Raises<IndexOutOfRangeException>("SetSizeAlongAxis axis 2", () => lone.SetSizeAlongAxis((RectAxis)2, 5F));
            table.Same("axis 2 writes nothing", lone.sizeDelta, new Vector2(200F, 100F));

            Rect inParent = child.RectInParentSpace();
            table.Same("RectInParentSpace", inParent, new Rect(50F, 0F, 200F, 100F));

            Vector3[] corners = new Vector3[5];
            corners[4] = new Vector3(7F, 8F, 9F);
            Centred(made, "corners").FillLocalCorners(corners);
            table.Same("corner 0", corners[0], new Vector3(-50F, -50F, 0F));
            table.Same("corner 1", corners[1], new Vector3(-50F, 50F, 0F));
            table.Same("corner 2", corners[2], new Vector3(50F, 50F, 0F));
            table.Same("corner 3", corners[3], new Vector3(50F, -50F, 0F));
            table.Same("corner 4 untouched", corners[4], new Vector3(7F, 8F, 9F));
            RectTransform moved = Centred(made, "world");
            moved.position = new Vector3(10F, 20F, 30F);
            moved.FillWorldCorners(corners);
            table.Same("world corner 0", corners[0], new Vector3(-40F, -30F, 30F));
            table.Same("world corner 2", corners[2], new Vector3(60F, 70F, 30F));

            rect = Centred(made, "depth");
            rect.anchoredPositionWithDepth = new Vector3(3F, 4F, 5F);
            table.Same("anchoredPositionWithDepth", rect.anchoredPositionWithDepth, new Vector3(3F, 4F, 5F));
            table.Same("anchoredPositionWithDepth z is local z", rect.localPosition.z, 5F);

            rect.drivenProperties = (DrivenTransformProperties)7;
            table.Int("drivenProperties reads 0", (int)rect.drivenProperties, 0);
            rect.drivenByObject = rect;
            table.Bool("drivenByObject reads null", rect.drivenByObject == null, true);
            DrivenRectTransformTracker tracker = new DrivenRectTransformTracker();
            tracker.Track(rect, rect, DrivenTransformProperties.All);
            tracker.Release();
        }

        // Logs one error; the caller counts it.
        public static bool FillShortCornerArray()
        {
            List<GameObject> made = new List<GameObject>();
            try
            {
                Vector3[] corners = new Vector3[3];
                corners[0] = new Vector3(1F, 2F, 3F);
                RectTransform rect = Centred(made, "short");
                rect.FillLocalCorners(corners);
                rect.FillWorldCorners(null);
                return corners[0] == new Vector3(1F, 2F, 3F) && corners[1] == Vector3.zero && corners[2] == Vector3.zero;
            }
            finally
            {
                foreach (GameObject go in made)
                    VeltoEngine.Object.DestroyImmediate(go);
            }
        }

        private static void UtilityChecks(CheckTable table, List<GameObject> made)
        {
            Ray ray = RectTransformUtility.RayThroughScreenPoint(null, new Vector2(10F, 20F));
            table.Same("ray origin without camera", ray.origin, new Vector3(10F, 20F, -100F));
            table.Same("ray direction without camera", ray.direction, new Vector3(0F, 0F, 1F));
            table.Same("WorldPointToScreenPoint without camera",
                       RectTransformUtility.WorldPointToScreenPoint(null, new Vector3(1F, 2F, 3F)), new Vector2(1F, 2F));

            RectTransform rect = MakeRect(made, "mirror");
            rect.anchorMin = new Vector2(0F, 0F);
            rect.anchorMax = new Vector2(0.3F, 1F);
            rect.pivot = new Vector2(0.2F, 0.5F);
            rect.anchoredPosition = new Vector2(10F, 5F);
            RectTransformUtility.MirrorLayoutOnAxis(rect, 0, false, false);
            table.Near("mirrored pivot x", rect.pivot.x, 0.8F, 1E-6F);
            table.Same("mirrored pivot y", rect.pivot.y, 0.5F);
            table.Same("mirrored anchoredPosition", rect.anchoredPosition, new Vector2(-10F, 5F));
            table.Near("mirrored anchorMin x", rect.anchorMin.x, 0.7F, 1E-6F);
            table.Same("mirrored anchorMin y", rect.anchorMin.y, 0F);
            table.Same("mirrored anchorMax", rect.anchorMax, new Vector2(1F, 1F));
            RectTransform kept = MakeRect(made, "keep");
            kept.anchorMin = new Vector2(0F, 0F);
            kept.anchorMax = new Vector2(0.3F, 1F);
            kept.pivot = new Vector2(0.25F, 0.5F);
            kept.anchoredPosition = new Vector2(10F, 5F);
            RectTransformUtility.MirrorLayoutOnAxis(kept, 0, true, false);
            table.Same("keep: pivot mirrored", kept.pivot, new Vector2(0.75F, 0.5F));
            table.Same("keep: position kept", kept.anchoredPosition, new Vector2(10F, 5F));
            table.Same("keep: anchorMax kept", kept.anchorMax, new Vector2(0.3F, 1F));
            table.Raises<IndexOutOfRangeException>("mirror axis 2", () => RectTransformUtility.MirrorLayoutOnAxis(kept, 2, false, false));
            table.Same("axis 2 writes nothing", kept.pivot, new Vector2(0.75F, 0.5F));
            RectTransformUtility.MirrorLayoutOnAxis(null, 0, false, true);

            RectTransform parent = MakeRect(made, "recursive");
            RectTransform child = MakeRect(made, "recursive child");
            child.SetParent(parent, false);
            child.pivot = new Vector2(0.25F, 0.5F);
            parent.pivot = new Vector2(0.25F, 0.5F);
            RectTransformUtility.MirrorLayoutOnAxis(parent, 0, true, true);
            table.Same("recursive: child mirrored", child.pivot, new Vector2(0.75F, 0.5F));

            RectTransform swap = MakeRect(made, "swap");
            swap.sizeDelta = new Vector2(100F, 20F);
            swap.anchorMin = new Vector2(0F, 0.5F);
            RectTransformUtility.SwapLayoutAxes(swap, true, false);
            table.Same("swap sizeDelta", swap.sizeDelta, new Vector2(20F, 100F));
            table.Same("swap keep anchors", swap.anchorMin, new Vector2(0F, 0.5F));
            RectTransformUtility.SwapLayoutAxes(swap, false, false);
            table.Same("swap anchors", swap.anchorMin, new Vector2(0.5F, 0F));

            RectTransform box = MakeRect(made, "box");
            box.anchorMin = new Vector2(0.5F, 0.5F);
            box.anchorMax = new Vector2(0.5F, 0.5F);
            box.pivot = new Vector2(0.5F, 0.5F);
            box.sizeDelta = new Vector2(100F, 50F);
            Bounds bounds = RectTransformUtility.ComputeRelativeBounds(box);
            table.Same("bounds centre", bounds.center, new Vector3(0F, 0F, 0F));
            table.Same("bounds size", bounds.size, new Vector3(100F, 50F, 0F));
            GameObject plain = new GameObject("plain");
            made.Add(plain);
            Bounds none = RectTransformUtility.ComputeRelativeBounds(plain.transform);
            table.Same("no rect transforms: centre", none.center, new Vector3(0F, 0F, 0F));
            table.Same("no rect transforms: size", none.size, new Vector3(0F, 0F, 0F));

            RectTransform edgeOn = MakeRect(made, "edge-on");
            // Its normal becomes exactly (-1, 0, 0), at right angles to the ray.
            edgeOn.rotation = new Quaternion(0.5F, 0.5F, 0.5F, 0.5F);
            Vector2 local;
            bool hit = RectTransformUtility.ScreenPointToLocalOnRect(edgeOn, new Vector2(3F, 4F), null, out local);
            table.Bool("edge-on rect: no hit", hit, false);
            table.Same("edge-on rect: local point", local, new Vector2(0F, 0F));
            RectTransform facing = MakeRect(made, "facing");
            facing.position = new Vector3(1F, 1F, 5F);
            hit = RectTransformUtility.ScreenPointToLocalOnRect(facing, new Vector2(3F, 4F), null, out local);
            table.Bool("facing rect: hit", hit, true);
            table.Same("facing rect: local point", local, new Vector2(2F, 3F));
            table.Bool("null rect contains every point",
                       RectTransformUtility.RectangleContainsScreenPoint(null, new Vector2(-5F, -5F), null), true);
        }

        private static void CanvasObjectChecks(CheckTable table, List<GameObject> made)
        {
            GameObject root = new GameObject("canvas", typeof(RectTransform));
            made.Add(root);
            Canvas canvas = root.AddComponentOfType(typeof(Canvas)) as Canvas;
            table.Bool("root canvas", canvas.isRootCanvas, true);
            canvas.renderMode = RenderMode.WorldSpace;
            table.Int("renderMode", (int)canvas.renderMode, 2);
            canvas.scaleFactor = 2F;
            table.Same("scaleFactor", canvas.scaleFactor, 2F);
            canvas.sortingOrder = 5;
            table.Int("sortingOrder", canvas.sortingOrder, 5);
            canvas.pixelPerfect = true;
            table.Bool("pixelPerfect", canvas.pixelPerfect, true);
            canvas.planeDistance = 42F;
            table.Same("planeDistance", canvas.planeDistance, 42F);

            GameObject nested = new GameObject("nested", typeof(RectTransform));
            made.Add(nested);
            nested.transform.SetParent(root.transform, false);
            Canvas inner = nested.AddComponentOfType(typeof(Canvas)) as Canvas;
            table.Bool("nested canvas is not root", inner.isRootCanvas, false);
            table.Same("nested reads the root's scale factor", inner.scaleFactor, 2F);
            inner.overrideSorting = true;
            table.Bool("nested overrideSorting", inner.overrideSorting, true);

            CanvasGroup group = nested.AddComponentOfType(typeof(CanvasGroup)) as CanvasGroup;
            group.alpha = 0.5F;
            table.Same("group alpha", group.alpha, 0.5F);
            group.blocksRaycasts = false;
            table.Bool("blocksRaycasts false: no ray hits", group.AcceptsRaycastAt(new Vector2(1F, 2F), null), false);
            IRaycastLocationFilter filter = group;
            group.blocksRaycasts = true;
            table.Bool("blocksRaycasts true: ray hits", filter.AcceptsRaycastAt(new Vector2(1F, 2F), null), true);

            CanvasRenderer renderer = nested.AddComponentOfType(typeof(CanvasRenderer)) as CanvasRenderer;
            renderer.SetColor(new Color(1F, 0.5F, 0.25F, 1F));
            renderer.SetAlpha(0.5F);
            table.Same("renderer colour", renderer.GetColor(), new Color(1F, 0.5F, 0.25F, 0.5F));
            table.Same("renderer alpha", renderer.GetAlpha(), 0.5F);
            renderer.isMask = true;
            table.Bool("isMask", renderer.isMask, true);

            table.Same("UIVertex.defaultColor", UIVertex.defaultColor, new Color32(255, 255, 255, 255));
            table.Same("UIVertex.defaultTangent", UIVertex.defaultTangent, new Vector4(1F, 0F, 0F, -1F));
            UIVertex vertex = UIVertex.baseVertex;
            table.Same("baseVertex normal", vertex.normal, new Vector3(0F, 0F, -1F));
            table.Same("baseVertex color", vertex.color, new Color32(255, 255, 255, 255));
            table.Same("baseVertex tangent", vertex.tangent, new Vector4(1F, 0F, 0F, -1F));
        }

        private static List<string> s_Calls = new List<string>();

        private static void First() { s_Calls.Add("first"); }
        private static void Second() { s_Calls.Add("second"); }
        private static void Reapplied(RectTransform driven) { s_Calls.Add("reapply " + driven.name); }

        private static void EventChecks(CheckTable table, List<GameObject> made)
        {
            s_Calls.Clear();
            Canvas.UpdateCanvasesNow();
            table.Int("no handler: nothing happens", s_Calls.Count, 0);
            Canvas.CanvasUpdateHandler first = First;
            Canvas.CanvasUpdateHandler second = Second;
            Canvas.beforeCanvasesRender += first;
            Canvas.beforeCanvasesRender += second;
            Canvas.UpdateCanvasesNow();
            Canvas.beforeCanvasesRender -= first;
            Canvas.UpdateCanvasesNow();
            Canvas.beforeCanvasesRender -= second;
            Canvas.UpdateCanvasesNow();
            table.Int("handler calls", s_Calls.Count, 3);
            table.Bool("add order, then the one left", string.Join(",", s_Calls.ToArray()) == "first,second,second", true);

            s_Calls.Clear();
            RectTransform rect = MakeRect(made, "driven");
            RectTransform.ReapplyHandler reapplied = Reapplied;
            RectTransform.reapplyRequested += reapplied;
            rect.gameObject.SetActive(false);
            RectTransform.reapplyRequested -= reapplied;
            rect.gameObject.SetActive(true);
            rect.gameObject.SetActive(false);
            table.Bool("deactivation asks for a reapply once", string.Join(",", s_Calls.ToArray()) == "reapply driven", true);
        }

        // The vertex-submission checks drive one renderer from the test, which reads its native
        // vertex count after each call and counts the warnings.
        public static CanvasRenderer MakeRenderer()
        {
            GameObject go = new GameObject("vertices", typeof(RectTransform));
            return go.AddComponentOfType(typeof(CanvasRenderer)) as CanvasRenderer;
        }

        // The list's count afterwards.
        public static int SubmitList(CanvasRenderer renderer, int count)
        {
            List<UIVertex> vertices = new List<UIVertex>(count);
            for (int i = 0; i < count; i++)
                vertices.Add(UIVertex.baseVertex);
            renderer.SubmitVertices(vertices);
            return vertices.Count;
        }

        public static void SubmitNullList(CanvasRenderer renderer)
        {
            renderer.SubmitVertices((List<UIVertex>)null);
        }

        // An array of length vertices (null for a negative length) with the given size.
        public static void SubmitArray(CanvasRenderer renderer, int length, int size)
        {
            UIVertex[] vertices = length >= 0 ? new UIVertex[length] : null;
            renderer.SubmitVertices(vertices, size);
        }

        public static void DestroyRenderer(CanvasRenderer renderer)
        {
            VeltoEngine.Object.DestroyImmediate(renderer.gameObject);
        }

        private static void VertexChecks(CheckTable table, List<GameObject> made)
        {
            GameObject go = new GameObject("depths", typeof(RectTransform));
            made.Add(go);
            CanvasRenderer renderer = go.AddComponentOfType(typeof(CanvasRenderer)) as CanvasRenderer;
            table.Int("relativeDepth without a canvas", renderer.relativeDepth, -1);
            table.Int("absoluteDepth without a canvas", renderer.absoluteDepth, -1);
            renderer.SetMaterial(null, null);
            table.Bool("no material", renderer.GetMaterial() == null, true);
        }
    }
}
