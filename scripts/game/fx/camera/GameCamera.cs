using VeltoEngine;

// The game's camera. Skeleton: the background blur and the menu offset fields that pages write, and
// the view boxes that others read; following, transitions and measuring the views are not built yet.
public class GameCamera : SceneSingleton<GameCamera>
{
    public BackgroundBlur backgroundBlur;
    public bool useSideMenuOffset;
    public Vector3 sideMenuOffset;
    public float menuAmount;
    public Bounds nearView;
    public Bounds farView;
    public float farViewWidth;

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
