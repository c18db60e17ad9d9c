using VeltoEngine;

// The game's camera. Skeleton: the background blur and the menu offset fields that pages write, and
// the view boxes that others read; following, transitions and measuring the views are not built yet.
public class GameCamera : SceneSingleton<GameCamera>
{
    public BackgroundBlur backgroundBlur;
    public bool useSideMenuOffset;
    public Vector3 sideMenuOffset;
    public float menuAmount;
    // The visible play plane and far layer, kept up to date by the camera.
    public float farViewWidth = 40F;
    public Bounds nearView;
    public Bounds farView;
    public Transform anchor;
    public float designZoneFov = 29F;
    public int shakes;
    public int transitions;

    // Skeleton: counts the shakes and transitions asked for; the camera does not move yet.
    public void Shake(float amount, float time)
    {
        shakes++;
    }

    public void BeginTransition(bool follow, float duration, float fov)
    {
        transitions++;
    }

    public float DesignToCameraFov(float designFov)
    {
        return designFov;
    }

    // How far x lies outside the chosen view box along x; 0 inside or without a camera.
    public static float DistanceOutsideViewX(float x, bool far)
    {
        GameCamera camera = Instance;
        if (camera == null)
            return 0F;
        Bounds view = far ? camera.farView : camera.nearView;
        if (x < view.min.x)
            return view.min.x - x;
        if (x > view.max.x)
            return x - view.max.x;
        return 0F;
    }
}
