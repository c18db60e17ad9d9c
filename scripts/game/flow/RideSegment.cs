using VeltoEngine;

// A rail piece the player rides along. Skeleton: its edges, width and riding flag; paying out is not
// built yet.
public class RideSegment : MonoBehaviour
{
    public RideSegment root;
    public bool linked;
    public Vector3 leftEdge;
    public Vector3 rightEdge;
    public float width;
    public bool riding;
    public int rides;

    public RideSegment Root()
    {
        return linked && root != null ? root : this;
    }

    public void Ride(float time)
    {
        riding = true;
        rides++;
    }
}
