using System;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // 0: screen space without a camera; 1: screen space through the canvas's camera (reads back as
    // 0 while that camera is missing); 2: world space.
    public enum RenderMode
    {
        ScreenSpaceOverlay = 0,
        ScreenSpaceCamera = 1,
        WorldSpace = 2,
    }

    // The root of a canvas UI. Once a frame, after the script updates and before the cameras
    // render, the engine calls SendWillRenderCanvases so that the UI can bring its layout and
    // geometry up to date. Camera, render mode, scale factor and reference pixels per unit belong
    // to the root canvas; nested canvases read and write the root's.
    public sealed class Canvas : Behaviour
    {
        public delegate void CanvasUpdateHandler();

        private static CanvasUpdateHandler s_BeforeCanvasesRender;

        public Canvas() {}

        public static event CanvasUpdateHandler beforeCanvasesRender
        {
            add
            {
                lock (typeof(Canvas))
                    s_BeforeCanvasesRender = (CanvasUpdateHandler)Delegate.Combine(s_BeforeCanvasesRender, value);
            }
            remove
            {
                lock (typeof(Canvas))
                    s_BeforeCanvasesRender = (CanvasUpdateHandler)Delegate.Remove(s_BeforeCanvasesRender, value);
            }
        }

        public extern RenderMode renderMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool isRootCanvas
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Camera worldCamera
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Rect pixelRect
        {
            get
            {
                Rect value = new Rect();
                INTERNAL_get_pixelRect(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_pixelRect(out Rect value);

        public extern float scaleFactor
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float referencePixelsPerUnit
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool overridePixelPerfect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool pixelPerfect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float planeDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int renderOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool overrideSorting
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int sortingOrder
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int sortingLayerID
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern string sortingLayerName
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material GetDefaultCanvasMaterial();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Material GetDefaultCanvasTextMaterial();

        // Called by the engine by name once per frame; handlers run in the order they were added.
        private static void SendWillRenderCanvases()
        {
            CanvasUpdateHandler handlers = s_BeforeCanvasesRender;
            if (handlers != null)
                handlers();
        }

        public static void UpdateCanvasesNow()
        {
            SendWillRenderCanvases();
        }
    }

    // Whether a ray hit at a screen point counts for the implementing component.
    public interface IRaycastLocationFilter
    {
        bool AcceptsRaycastAt(Vector2 screenPoint, Camera eventCamera);
    }

    // Fades a branch of canvas UI and gates its interaction and ray hits.
    public sealed class CanvasGroup : Behaviour, IRaycastLocationFilter
    {
        public CanvasGroup() {}

        public extern float alpha
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool interactable
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool blocksRaycasts
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool ignoreParentGroups
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public bool AcceptsRaycastAt(Vector2 screenPoint, Camera eventCamera)
        {
            return blocksRaycasts;
        }
    }
}
