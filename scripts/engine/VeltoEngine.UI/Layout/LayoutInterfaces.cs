namespace VeltoEngine.UI
{
    // Reports the sizes a rectangle wants along each axis. A negative value leaves the size to
    // other components; grow is a weight for sharing extra space (0 does not grow).
    public interface ILayoutElement
    {
        void MeasureX();
        void MeasureY();
        float minimumWidth { get; }
        float naturalWidth { get; }
        float growWidth { get; }
        float minimumHeight { get; }
        float naturalHeight { get; }
        float growHeight { get; }
        int sizePriority { get; }
    }

    // Places child rectangles, or its own.
    public interface ILayoutArranger
    {
        void ArrangeX();
        void ArrangeY();
    }

    // A layout group: changes below it are laid out from it.
    public interface ILayoutContainer : ILayoutArranger
    {
    }

    // Sizes its own rectangle; arranged before the groups on the same object.
    public interface ILayoutSelfSizer : ILayoutArranger
    {
    }

    public interface ILayoutExclusion
    {
        bool excludeFromLayout { get; }
    }
}
