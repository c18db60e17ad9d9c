namespace VeltoEngine.UI
{
    // Where graphics ask for their layout to be redone. Until layout controllers exist there is
    // nothing to queue: a graphic's own size change is handled by its geometry rebuild.
    public static class LayoutRebuildEntry
    {
        public static void MarkForRebuild(RectTransform rect)
        {
            if (rect == null)
                return;
        }
    }
}
