using VeltoEngine;

// The scene's quad batches that sprite quads join, picked by index.
public class SpriteBatchRegistry : SceneSingleton<SpriteBatchRegistry>
{
    public QuadBatch[] batches;
}
