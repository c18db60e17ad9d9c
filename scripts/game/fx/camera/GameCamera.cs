using VeltoEngine;

// The game's camera. Skeleton: the background blur and the menu offset fields that pages write;
// following, transitions and views are not built yet.
public class GameCamera : SceneSingleton<GameCamera>
{
    public BackgroundBlur backgroundBlur;
    public bool useSideMenuOffset;
    public Vector3 sideMenuOffset;
    public float menuAmount;
    public Transform anchor;
    public float designZoneFov = 29F;
    public int shakes;
    public int transitions;
    // Skeleton: the far layer's view as the spawner and the pools read it.
    public Bounds farView;
    public float farViewWidth = 40F;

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
}
