namespace VeltoEngine
{
    // The transform of canvas UI objects. The engine calls SendReapplyDrivenProperties when a rect
    // transform is loaded or leaves the active hierarchy, so that whatever drives its values can
    // set them again.
    public sealed class RectTransform : Transform
    {
        public delegate void ReapplyDrivenProperties(RectTransform driven);

        public static event ReapplyDrivenProperties reapplyDrivenProperties;

        private RectTransform() {}

        private static void SendReapplyDrivenProperties(RectTransform driven)
        {
            if (reapplyDrivenProperties != null)
                reapplyDrivenProperties(driven);
        }
    }
}
