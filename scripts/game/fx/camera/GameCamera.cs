using VeltoEngine;

// The game's camera. Skeleton: the background blur and the menu offset fields that pages write;
// following, transitions and views are not built yet.
public class GameCamera : SceneSingleton<GameCamera>
{
    public BackgroundBlur backgroundBlur;
    public bool useSideMenuOffset;
    public Vector3 sideMenuOffset;
    public float menuAmount;
    public Bounds nearView;
}
