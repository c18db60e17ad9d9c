using VeltoEngine;

// The level's ground and keypoints. Skeleton: the level start only.
public class GameWorld : SceneSingleton<GameWorld>
{
    public float levelStartX;
}
