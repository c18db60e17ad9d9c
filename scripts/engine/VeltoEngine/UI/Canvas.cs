namespace VeltoEngine
{
    // The root of a canvas UI. Once a frame, before any canvas draws, the engine calls
    // SendWillRenderCanvases so that the UI can rebuild its layout and geometry.
    public sealed class Canvas : Behaviour
    {
        public delegate void WillRenderCanvases();

        public static event WillRenderCanvases willRenderCanvases;

        private static void SendWillRenderCanvases()
        {
            if (willRenderCanvases != null)
                willRenderCanvases();
        }
    }
}
