using VeltoEngine;

// The game's camera. Skeleton: the background blur and the menu offset fields that pages write;
// following, transitions and views are not built yet.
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
}
