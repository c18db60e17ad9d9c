using System;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // A screen the device drives. The engine reports its list of screens through
    // RecreateDisplayList and the change through FireDisplaysUpdated, both by name.
    public sealed class Display
    {
        public delegate void DisplayListChangedHandler();

        // The platform screen; zero for the start-up display.
        internal IntPtr nativeDisplay;

        // Main display first.
        public static Display[] displays;
        private static Display s_MainDisplay;
        private static DisplayListChangedHandler s_OnDisplayListChanged;

        // Combined and removed under the class's lock: a field-like event would be a lock-free loop.
        public static event DisplayListChangedHandler onDisplayListChanged
        {
            add
            {
                lock (typeof(Display))
                {
                    s_OnDisplayListChanged = (DisplayListChangedHandler)Delegate.Combine(s_OnDisplayListChanged, value);
                }
            }
            remove
            {
                lock (typeof(Display))
                {
                    s_OnDisplayListChanged = (DisplayListChangedHandler)Delegate.Remove(s_OnDisplayListChanged, value);
                }
            }
        }

        static Display()
        {
            displays = new Display[] { new Display() };
            s_MainDisplay = displays[0];
            s_OnDisplayListChanged = null;
        }

        internal Display()
        {
            nativeDisplay = IntPtr.Zero;
        }

        internal Display(IntPtr nativeDisplay)
        {
            this.nativeDisplay = nativeDisplay;
        }

        public static Display main
        {
            get { return s_MainDisplay; }
        }

        public int renderingWidth
        {
            get
            {
                int width = 0, height = 0;
                GetRenderingExtImpl(nativeDisplay, out width, out height);
                return width;
            }
        }

        public int renderingHeight
        {
            get
            {
                int width = 0, height = 0;
                GetRenderingExtImpl(nativeDisplay, out width, out height);
                return height;
            }
        }

        public int systemWidth
        {
            get
            {
                int width = 0, height = 0;
                GetSystemExtImpl(nativeDisplay, out width, out height);
                return width;
            }
        }

        public int systemHeight
        {
            get
            {
                int width = 0, height = 0;
                GetSystemExtImpl(nativeDisplay, out width, out height);
                return height;
            }
        }

        public RenderBuffer colorBuffer
        {
            get
            {
                RenderBuffer color = new RenderBuffer(), depth = new RenderBuffer();
                GetRenderingBuffersImpl(nativeDisplay, out color, out depth);
                return color;
            }
        }

        public RenderBuffer depthBuffer
        {
            get
            {
                RenderBuffer color = new RenderBuffer(), depth = new RenderBuffer();
                GetRenderingBuffersImpl(nativeDisplay, out color, out depth);
                return depth;
            }
        }

        public void Activate()
        {
            ActivateDisplayImpl(nativeDisplay);
        }

        public void SetRenderingResolution(int w, int h)
        {
            SetRenderingResolutionImpl(nativeDisplay, w, h);
        }

        // The engine's list always begins with the main screen; an empty report keeps the list.
        private static void RecreateDisplayList(IntPtr[] nativeDisplay)
        {
            if (nativeDisplay == null || nativeDisplay.Length == 0)
                return;
            Display[] list = new Display[nativeDisplay.Length];
            for (int i = 0; i < nativeDisplay.Length; ++i)
                list[i] = new Display(nativeDisplay[i]);
            displays = list;
            s_MainDisplay = list[0];
        }

        private static void FireDisplaysUpdated()
        {
            DisplayListChangedHandler handler = s_OnDisplayListChanged;
            if (handler != null)
                handler();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetSystemExtImpl(IntPtr nativeDisplay, out int w, out int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRenderingExtImpl(IntPtr nativeDisplay, out int w, out int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void GetRenderingBuffersImpl(IntPtr nativeDisplay, out RenderBuffer color,
                                                           out RenderBuffer depth);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void SetRenderingResolutionImpl(IntPtr nativeDisplay, int w, int h);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ActivateDisplayImpl(IntPtr nativeDisplay);
    }
}
