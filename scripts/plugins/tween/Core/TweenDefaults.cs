using VeltoEngine;

// The values every option-table tween takes for the options its table leaves out. Scripts may
// change them; tweens launched afterwards see the new values.
public static class TweenDefaults
{
    public static float duration = 1F;
    public static float startDelay = 0F;
    public static HashTweenComponent.ColorProperty colorPropertyKind = (HashTweenComponent.ColorProperty)0;
    public static HashTweenComponent.EaseKind easeKind = HashTweenComponent.EaseKind.ExponentialOut;
    public static bool useLocalSpace = false;
    public static Space moveSpace = Space.Self;
    public static Color drawColor = Color.white;
    public static float smoothingFraction = 0.05F;
    // Taken once from the initial fraction; a later fraction does not change it.
    public static float smoothingTime = 1F * smoothingFraction;
    public static int overlayDepth = 999999;
    public static float pathLookAhead = 0.05F;
    public static bool stepInRealTime = false;
    public static Vector3 upAxis = new Vector3(0F, 1F, 0F);
}
