namespace VeltoEngine.UI
{
    // Destroys engine objects that the module created.
    public static class UIObjectDisposal
    {
        public static void DisposeObject(Object target)
        {
            if (target == null)
                return;
            if (Application.isPlaying)
            {
                GameObject gameObject = target as GameObject;
                // Detached first, so that the parent's layout no longer counts it until it goes.
                if (gameObject != null)
                    gameObject.transform.parent = null;
                Object.Destroy(target, 0F);
            }
            else
            {
                Object.DestroyImmediate(target, false);
            }
        }

        public static void DisposeAsset(Object target)
        {
            if (target == null)
                return;
            if (Application.isEditor)
                Object.DestroyImmediate(target);
            else
                Object.Destroy(target);
        }
    }
}
