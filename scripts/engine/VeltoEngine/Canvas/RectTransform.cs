using System;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Which properties of a rect transform a layout driver controls; nothing here reads the bits.
    public enum DrivenTransformProperties
    {
        None = 0,
        All = -1,
    }

    // Drivers keep one of these per driven rect transform; it has no effect here.
    public struct DrivenRectTransformTracker
    {
        public void Track(Object driver, RectTransform target, DrivenTransformProperties properties) {}

        public void Release() {}
    }

    public enum RectEdge
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    }

    public enum RectAxis
    {
        Horizontal = 0,
        Vertical = 1,
    }

    // The transform of canvas UI objects: a rectangle placed in the parent's rectangle by two
    // anchors, a size delta, an anchored position and a pivot. All state is native; the corner,
    // edge and axis helpers below are computed from the five vectors. The engine calls
    // SendReapplyDrivenProperties when a rect transform is loaded or leaves the active hierarchy,
    // so that whatever drives its values can set them again.
    public sealed class RectTransform : Transform
    {
        public delegate void ReapplyHandler(RectTransform driven);

        private static ReapplyHandler s_ReapplyRequested;

        public RectTransform() {}

        public static event ReapplyHandler reapplyRequested
        {
            add
            {
                lock (typeof(RectTransform))
                    s_ReapplyRequested = (ReapplyHandler)Delegate.Combine(s_ReapplyRequested, value);
            }
            remove
            {
                lock (typeof(RectTransform))
                    s_ReapplyRequested = (ReapplyHandler)Delegate.Remove(s_ReapplyRequested, value);
            }
        }

        public Rect rect
        {
            get
            {
                Rect value = new Rect();
                INTERNAL_get_rect(out value);
                return value;
            }
        }

        public Vector2 anchorMin
        {
            get
            {
                Vector2 value = new Vector2();
                INTERNAL_get_anchorMin(out value);
                return value;
            }
            set { INTERNAL_set_anchorMin(ref value); }
        }

        public Vector2 anchorMax
        {
            get
            {
                Vector2 value = new Vector2();
                INTERNAL_get_anchorMax(out value);
                return value;
            }
            set { INTERNAL_set_anchorMax(ref value); }
        }

        public Vector2 anchoredPosition
        {
            get
            {
                Vector2 value = new Vector2();
                INTERNAL_get_anchoredPosition(out value);
                return value;
            }
            set { INTERNAL_set_anchoredPosition(ref value); }
        }

        public Vector2 sizeDelta
        {
            get
            {
                Vector2 value = new Vector2();
                INTERNAL_get_sizeDelta(out value);
                return value;
            }
            set { INTERNAL_set_sizeDelta(ref value); }
        }

        public Vector2 pivot
        {
            get
            {
                Vector2 value = new Vector2();
                INTERNAL_get_pivot(out value);
                return value;
            }
            set { INTERNAL_set_pivot(ref value); }
        }

        public Vector3 anchoredPositionWithDepth
        {
            get
            {
                Vector2 position = anchoredPosition;
                Vector3 local = localPosition;
                return new Vector3(position.x, position.y, local.z);
            }
            set
            {
                anchoredPosition = new Vector2(value.x, value.y);
                Vector3 local = localPosition;
                local.z = value.z;
                localPosition = local;
            }
        }

        public Vector2 minCornerOffset
        {
            get { return anchoredPosition - Vector2.Scale(sizeDelta, pivot); }
            set
            {
                Vector2 change = value - (anchoredPosition - Vector2.Scale(sizeDelta, pivot));
                sizeDelta = sizeDelta - change;
                anchoredPosition = anchoredPosition + Vector2.Scale(change, Vector2.one - pivot);
            }
        }

        public Vector2 maxCornerOffset
        {
            get { return anchoredPosition + Vector2.Scale(sizeDelta, Vector2.one - pivot); }
            set
            {
                Vector2 change = value - (anchoredPosition + Vector2.Scale(sizeDelta, Vector2.one - pivot));
                sizeDelta = sizeDelta + change;
                anchoredPosition = anchoredPosition + Vector2.Scale(change, pivot);
            }
        }

        // Nothing drives rect transforms here: the getters answer null and 0, the setters are
        // ignored.
        public extern Object drivenByObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern DrivenTransformProperties drivenProperties
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        private const string kCornerArrayMessage = "Calling FillLocalCorners or FillWorldCorners needs an array of at least 4 elements.";

        // Bottom-left, top-left, top-right, bottom-right; elements past 3 are left alone.
        public void FillLocalCorners(Vector3[] corners)
        {
            if (corners == null || corners.Length < 4)
            {
                Debug.LogError(kCornerArrayMessage);
                return;
            }
            Rect r = rect;
            float xMax = r.x + r.width;
            float yMax = r.y + r.height;
            corners[0] = new Vector3(r.x, r.y, 0F);
            corners[1] = new Vector3(r.x, yMax, 0F);
            corners[2] = new Vector3(xMax, yMax, 0F);
            corners[3] = new Vector3(xMax, r.y, 0F);
        }

        public void FillWorldCorners(Vector3[] corners)
        {
            if (corners == null || corners.Length < 4)
            {
                Debug.LogError(kCornerArrayMessage);
                return;
            }
            FillLocalCorners(corners);
            Transform self = transform;
            for (int i = 0; i < 4; i++)
                corners[i] = self.TransformPoint(corners[i]);
        }

        public Rect RectInParentSpace()
        {
            Rect r = rect;
            Vector2 offset = minCornerOffset + Vector2.Scale(pivot, new Vector2(r.width, r.height));
            Transform parentTransform = parent;
            if (parentTransform)
            {
                RectTransform parentRect = parentTransform.GetComponent<RectTransform>();
                if (parentRect)
                {
                    Rect outer = parentRect.rect;
                    offset = offset + Vector2.Scale(anchorMin, new Vector2(outer.width, outer.height));
                }
            }
            r.x = r.x + offset.x;
            r.y = r.y + offset.y;
            return r;
        }

        // Out-of-range edges act as Left.
        public void PlaceAtParentEdge(RectEdge edge, float inset, float size)
        {
            int axis = (edge == RectEdge.Top || edge == RectEdge.Bottom) ? 1 : 0;
            bool far = edge == RectEdge.Right || edge == RectEdge.Top;
            float anchor = far ? 1F : 0F;
            Vector2 v = anchorMin;
            v[axis] = anchor;
            anchorMin = v;
            v = anchorMax;
            v[axis] = anchor;
            anchorMax = v;
            Vector2 s = sizeDelta;
            s[axis] = size;
            sizeDelta = s;
            Vector2 p = anchoredPosition;
            if (far)
                p[axis] = -inset - size * (1F - pivot[axis]);
            else
                p[axis] = inset + size * pivot[axis];
            anchoredPosition = p;
        }

        // An axis other than 0 or 1 raises from the Vector2 index before anything is written.
        public void SetSizeAlongAxis(RectAxis axis, float size)
        {
            int index = (int)axis;
            Vector2 s = sizeDelta;
            Vector2 parentSize = ParentRectSize;
            s[index] = size - parentSize[index] * (anchorMax[index] - anchorMin[index]);
            sizeDelta = s;
        }

        private Vector2 ParentRectSize
        {
            get
            {
                RectTransform parentRect = parent as RectTransform;
                if (!parentRect)
                    return Vector2.zero;
                Rect outer = parentRect.rect;
                return new Vector2(outer.width, outer.height);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_rect(out Rect value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_anchorMin(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_anchorMin(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_anchorMax(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_anchorMax(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_anchoredPosition(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_anchoredPosition(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_sizeDelta(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_sizeDelta(ref Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_pivot(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_pivot(ref Vector2 value);

        // Called by the engine by name.
        private static void SendReapplyDrivenProperties(RectTransform driven)
        {
            ReapplyHandler handlers = s_ReapplyRequested;
            if (handlers != null)
                handlers(driven);
        }
    }
}
