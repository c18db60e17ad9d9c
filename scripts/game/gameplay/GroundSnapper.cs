using VeltoEngine;

public enum SnapMode
{
    Raycast = 0,
    Keypoints = 1,
}

// Puts its object on the running ground under its own x, optionally turned to the slope, then snaps
// its child snappers. Until the ground reaches its x it waits (a later Update retries).
public class GroundSnapper : MonoBehaviour
{
    public Transform target;
    public GroundSnapper[] children;
    public PopupPanel popup;
    [System.NonSerialized] public Transform ownTransform;
    [System.NonSerialized] public GroundSample sample;
    public SnapMode mode;
    public bool snapOnce;
    public bool snapContinuously;
    public bool hideOverPit;
    public bool alignToSlope;
    public bool keepZ;
    public float heightOffset;
    public Vector3 offset;
    public float angleOffset;
    [System.NonSerialized] public bool snapped;

    // A pooled copy placed anew snaps again where it now stands.
    private void OnEnable()
    {
        ResetSnap();
    }

    private void Update()
    {
        if (!Application.isPlaying)
            return;
        if (snapContinuously || (snapOnce && !snapped))
            Snap();
    }

    public void Snap()
    {
        if (ownTransform == null || target == null)
            CacheTransforms();
        Vector3 p = ownTransform.position;
        bool playing = Application.isPlaying;
        if (mode == SnapMode.Raycast)
        {
            GroundChunkBuilder builder = GroundChunkBuilder.Instance;
            if (playing && (builder == null || builder.lastPoint.x < p.x))
                return;
            sample = GameWorld.RaycastGround(p, false, 10F);
        }
        else if (mode == SnapMode.Keypoints)
        {
            if (playing && (GameWorld.track == null || GameWorld.track.End.x < p.x))
                return;
            sample = GameWorld.SampleGround(p);
        }
        if (!sample.hit)
        {
            gameObject.SetActive(false);
            return;
        }
        Vector3 q = new Vector3(sample.point.x, sample.point.y, 0F);
        if (alignToSlope)
        {
            Vector3 tangent = new Vector3(sample.tangent.x, sample.tangent.y, 0F);
            target.rotation = Quaternion.LookRotation(tangent) * Quaternion.AngleAxis(angleOffset, Vector3.up);
            q += target.right * offset.x + target.up * (heightOffset + offset.y) + target.forward * offset.z;
        }
        else
        {
            q += Vector3.up * heightOffset + offset;
        }
        ownTransform.position = keepZ ? new Vector3(q.x, q.y, p.z) : q;
        snapped = true;
        if (children != null)
            for (int i = 0; i < children.Length; i++)
                if (children[i] != null)
                    children[i].Snap();
        if (popup != null)
            popup.Show();
        if (hideOverPit && GameWorld.IsNearPit(ownTransform.position.x, 0F))
            gameObject.SetActive(false);
    }

    public void ResetSnap()
    {
        snapped = false;
    }

    public void ClearPopup()
    {
        popup = null;
    }

    public void CacheTransforms()
    {
        ownTransform = transform;
        if (target == null)
            target = ownTransform;
    }
}
