using VeltoEngine;

// A four-vertex sprite on a frame grid. Skeleton: its size and its colour with the alpha setter that
// re-applies it; drawing and batching are not built yet.
public class SpriteQuad : MonoBehaviour
{
    public Vector2 size = Vector2.one;
    public Color color = Color.white;
    public int colorApplications;

    public float alpha
    {
        get { return color.a; }
        set
        {
            color.a = value;
            colorApplications++;
        }
    }

    // Skeleton: no batch to register with or follow yet.
    public void Refresh()
    {
    }

    public void SyncBatchedTransform()
    {
    }
}
