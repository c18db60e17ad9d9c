using VeltoEngine;

// Sets how many copies the pool of this prefab makes in advance.
public class PoolPreload : MonoBehaviour
{
    public int preloadCount;
}
