using VeltoEngine;

// A surface that pays while the player stays on it: a pickup at the first contact, then its value
// again every interval. Segments close to each other chain into one, whose root holds the extent.
public class RideSegment : MonoBehaviour
{
    public string pickupKind = "";
    public StatRef firstContactStat;
    public StatRef rideTimeStat;
    public bool linkable;
    public bool deactivateOffscreen = true;
    public int linkDistance = 15;
    public float interval = 2F;

    public RideSegment root;
    public GameObject cachedGameObject;
    public Transform cachedTransform;
    public Mesh mesh;
    public object pickupHandle;
    public bool riding;
    public Vector3 rightEdge;
    public Vector3 leftEdge;
    public float width;
    public bool linked;
    public float nextPayTime;

    private void Awake()
    {
        Initialise();
    }

    private void Start()
    {
        Link();
    }

    public void Initialise()
    {
        cachedGameObject = gameObject;
        cachedTransform = transform;
        if (!linkable)
            return;
        PieceRegistry registry = PieceRegistry.Instance;
        if (registry != null && !registry.rideSegments.Contains(this))
            registry.rideSegments.Add(this);
        MeshFilter filter = GetComponent<MeshFilter>();
        mesh = filter != null ? filter.mesh : null;
    }

    public void Link()
    {
        Initialise();
        linked = false;
        if (!linkable)
            return;
        PieceRegistry registry = PieceRegistry.Instance;
        float x = cachedTransform.position.x;
        if (registry != null)
        {
            foreach (RideSegment s in registry.rideSegments)
            {
                if (s == null || s == this || !s.linkable)
                    continue;
                if (Mathf.Abs(x - s.PositionX()) <= linkDistance)
                {
                    linked = true;
                    root = s.Root();
                }
            }
        }
        Bounds b = mesh != null ? mesh.bounds : new Bounds(Vector3.zero, Vector3.zero);
        Vector3 at = cachedTransform.position;
        rightEdge = new Vector3(at.x + b.max.x, at.y, 0F);
        leftEdge = new Vector3(at.x + b.min.x, at.y, 0F);
        width = 2F * b.extents.x;
        if (linked && root != null && root != this)
        {
            root.rightEdge = rightEdge;
            root.width += width;
        }
    }

    public RideSegment Root()
    {
        return linked && root != null ? root : this;
    }

    public float PositionX()
    {
        return (cachedTransform != null ? cachedTransform : transform).position.x;
    }

    public void Ride(float time)
    {
        LevelController level = LevelController.Instance;
        if (!riding)
        {
            riding = true;
            pickupHandle = level != null && !string.IsNullOrEmpty(pickupKind) ? level.CollectPickup(pickupKind, false)
                                                                                : null;
            nextPayTime = time + interval;
            if (firstContactStat != null)
                firstContactStat.AddToCounters(1);
            return;
        }
        if (time < nextPayTime)
            return;
        if (level != null)
            level.AddPickupValue(pickupHandle);
        nextPayTime += interval;
        if (rideTimeStat != null)
            rideTimeStat.AddToCounters((int)interval);
    }

    private void Update()
    {
        if (!linkable || !deactivateOffscreen)
            return;
        if (linked && root != null)
        {
            if (!root.gameObject.activeInHierarchy)
                gameObject.SetActive(false);
            return;
        }
        GameCamera camera = GameCamera.Instance;
        if (!riding && camera != null && rightEdge.x <= camera.farView.min.x)
            gameObject.SetActive(false);
    }

    // A pooled segment comes back idle; its next contact is a first contact again.
    private void OnDisable()
    {
        riding = false;
    }
}
