using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Geometry between screen points, world space and rect transforms: hit tests, projection onto
    // a rectangle's plane, pixel snapping, bounds of a subtree and mirroring of layouts.
    public sealed class RectTransformUtility
    {
        // Reused by ComputeRelativeBounds, which is therefore not reentrant with itself.
        private static Vector3[] cornerScratch;

        static RectTransformUtility()
        {
            cornerScratch = new Vector3[4];
        }

        public RectTransformUtility() {}

        // A null rect transform contains every point.
        public static bool RectangleContainsScreenPoint(RectTransform rect, Vector2 screenPoint, Camera camera)
        {
            return INTERNAL_CALL_RectangleContainsScreenPoint(rect, ref screenPoint, camera);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform rect, ref Vector2 screenPoint, Camera camera);

        public static Vector2 PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas)
        {
            Vector2 output;
            PixelAdjustPoint(point, elementTransform, canvas, out output);
            return output;
        }

        private static void PixelAdjustPoint(Vector2 point, Transform elementTransform, Canvas canvas, out Vector2 output)
        {
            INTERNAL_CALL_PixelAdjustPoint(ref point, elementTransform, canvas, out output);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_PixelAdjustPoint(ref Vector2 point, Transform elementTransform, Canvas canvas, out Vector2 output);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Rect PixelAdjustRect(RectTransform rectTransform, Canvas canvas);

        public static bool ScreenPointToWorldOnRect(RectTransform rect, Vector2 screenPoint, Camera cam, out Vector3 worldPoint)
        {
            worldPoint = new Vector3(0F, 0F, 0F);
            Ray ray = RayThroughScreenPoint(cam, screenPoint);
            Plane plane = new Plane(rect.rotation * new Vector3(0F, 0F, -1F), rect.position);
            float distance;
            if (!plane.IntersectRay(ray, out distance))
                return false;
            worldPoint = ray.PointAt(distance);
            return true;
        }

        public static bool ScreenPointToLocalOnRect(RectTransform rect, Vector2 screenPoint, Camera cam, out Vector2 localPoint)
        {
            localPoint = new Vector2(0F, 0F);
            Vector3 worldPoint;
            if (!ScreenPointToWorldOnRect(rect, screenPoint, cam, out worldPoint))
                return false;
            localPoint = rect.InverseTransformPoint(worldPoint);
            return true;
        }

        // Without a camera the ray starts 100 units in front of the screen and looks along +z.
        public static Ray RayThroughScreenPoint(Camera cam, Vector2 screenPoint)
        {
            if (cam != null)
                return cam.ScreenPointToRay(new Vector3(screenPoint.x, screenPoint.y, 0F));
            return new Ray(new Vector3(screenPoint.x, screenPoint.y, -100F), new Vector3(0F, 0F, 1F));
        }

        public static Vector2 WorldPointToScreenPoint(Camera cam, Vector3 worldPoint)
        {
            if (cam == null)
                return new Vector2(worldPoint.x, worldPoint.y);
            return cam.WorldToScreenPoint(worldPoint);
        }

        public static Bounds ComputeRelativeBounds(Transform root, Transform child)
        {
            RectTransform[] rects = child.GetComponentsInChildren<RectTransform>(false);
            if (rects.Length == 0)
                return new Bounds(new Vector3(0F, 0F, 0F), new Vector3(0F, 0F, 0F));
            float largest = 3.4028235E+38F;
            Vector3 lo = new Vector3(largest, largest, largest);
            Vector3 hi = new Vector3(-largest, -largest, -largest);
            Matrix4x4 toRoot = root.worldToLocalMatrix;
            for (int i = 0; i < rects.Length; i++)
            {
                rects[i].FillWorldCorners(cornerScratch);
                for (int corner = 0; corner < 4; corner++)
                {
                    Vector3 v = toRoot.TransformPointAffine(cornerScratch[corner]);
                    lo = Vector3.Min(v, lo);
                    hi = Vector3.Max(v, hi);
                }
            }
            Bounds bounds = new Bounds(lo, new Vector3(0F, 0F, 0F));
            bounds.Enclose(hi);
            return bounds;
        }

        public static Bounds ComputeRelativeBounds(Transform trans)
        {
            return ComputeRelativeBounds(trans, trans);
        }

        // Children first, always with keepPositioning false; an axis other than 0 or 1 raises at the
        // first pivot access, before anything is written.
        public static void MirrorLayoutOnAxis(RectTransform rect, int axis, bool keepPositioning, bool recursive)
        {
            if (rect == null)
                return;
            if (recursive)
            {
                for (int i = 0; i < rect.childCount; i++)
                {
                    RectTransform child = rect.GetChild(i) as RectTransform;
                    if (child != null)
                        MirrorLayoutOnAxis(child, axis, false, true);
                }
            }
            Vector2 pivot = rect.pivot;
            pivot[axis] = 1F - pivot[axis];
            rect.pivot = pivot;
            if (keepPositioning)
                return;
            Vector2 position = rect.anchoredPosition;
            position[axis] = -position[axis];
            rect.anchoredPosition = position;
            Vector2 lo = rect.anchorMin;
            Vector2 hi = rect.anchorMax;
            float first = lo[axis];
            lo[axis] = 1F - hi[axis];
            hi[axis] = 1F - first;
            rect.anchorMin = lo;
            rect.anchorMax = hi;
        }

        public static void SwapLayoutAxes(RectTransform rect, bool keepPositioning, bool recursive)
        {
            if (rect == null)
                return;
            if (recursive)
            {
                for (int i = 0; i < rect.childCount; i++)
                {
                    RectTransform child = rect.GetChild(i) as RectTransform;
                    if (child != null)
                        SwapLayoutAxes(child, false, true);
                }
            }
            rect.pivot = SwapComponents(rect.pivot);
            rect.sizeDelta = SwapComponents(rect.sizeDelta);
            if (keepPositioning)
                return;
            rect.anchoredPosition = SwapComponents(rect.anchoredPosition);
            rect.anchorMin = SwapComponents(rect.anchorMin);
            rect.anchorMax = SwapComponents(rect.anchorMax);
        }

        private static Vector2 SwapComponents(Vector2 v)
        {
            return new Vector2(v.y, v.x);
        }
    }
}
