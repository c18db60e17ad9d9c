using VeltoEngine;

// Hands its object to the item pools' recycling, so it is put away once the camera has passed it.
public class RecycleTracked : MonoBehaviour
{
    private void Hand()
    {
        ItemPoolManager pools = ItemPoolManager.Instance;
        if (pools != null)
            pools.Track(gameObject);
    }

    private void Start()
    {
        Hand();
    }

    private void OnEnable()
    {
        Hand();
    }
}
