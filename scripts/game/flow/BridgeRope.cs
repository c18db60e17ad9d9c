using System.Collections;
using VeltoEngine;

// A sagging rope from this anchor back to the previous one, drawn with a line and made solid with an
// edge collider; items are then hung along it one per ride step. An anchor that cannot connect hides its
// piece once the view reaches it.
public class BridgeRope : MonoBehaviour
{
    private const float LineDrop = 0.075F;

    public SpawnRuleRef itemRule = new SpawnRuleRef();
    public int segments = 15;
    public float sag = 6F;
    public float maxGap = 60F;
    public float inset = 0.1F;

    public Vector3[] linePoints;
    public Vector2[] colliderPoints;
    public Transform cachedTransform;
    public GameObject pieceObject;
    public LineRenderer line;
    public EdgeCollider2D edgeCollider;
    public GameCamera gameCamera;
    public Transform cameraTransform;
    public RideSegment ride;
    public int index;
    public Vector3 start;
    public Vector3 end;
    public Vector3 control;
    public bool hasRopeAhead;
    public bool spansBack;
    public float width;
    public bool initialised;
    public IEnumerator itemRoutine;
    // Set once the first start has built the rope.
    public bool started;

    private void Awake()
    {
        Initialise();
    }

    private void Start()
    {
        started = true;
        Prepare();
    }

    public void Initialise()
    {
        if (initialised)
            return;
        initialised = true;
        cachedTransform = transform;
        Transform parent = cachedTransform.parent;
        pieceObject = parent != null ? parent.gameObject : gameObject;
        line = GetComponent<LineRenderer>();
        edgeCollider = GetComponent<EdgeCollider2D>();
        Camera main = Camera.main;
        cameraTransform = main != null ? main.transform : null;
        gameCamera = main != null ? main.GetComponent<GameCamera>() : null;
        ride = GetComponent<RideSegment>();
        linePoints = new Vector3[segments + 2];
        if (line != null)
            line.SetVertexCount(linePoints.Length);
        colliderPoints = new Vector2[linePoints.Length];
    }

    public void Prepare()
    {
        Initialise();
        cachedTransform.localRotation = Quaternion.identity;
        Register();
        Build();
        if (ride != null)
        {
            ride.rightEdge = start;
            ride.leftEdge = end;
            ride.width = width;
        }
    }

    public void Register()
    {
        PieceRegistry registry = PieceRegistry.Instance;
        if (registry == null || registry.ropes.Contains(this))
            return;
        index = registry.ropes.Count;
        registry.ropes.Add(this);
    }

    public void Unregister()
    {
        PieceRegistry registry = PieceRegistry.Instance;
        if (registry == null || !registry.ropes.Contains(this))
            return;
        registry.ropes.Remove(this);
        for (int i = 0; i < registry.ropes.Count; i++)
        {
            if (registry.ropes[i] != null)
                registry.ropes[i].index = i;
        }
    }

    // The items are hung one per ride step (StepCall.AtStep), the first as the rope is built: at any
    // frame length they hang by the time 1/60 s frames hang them. A post placed at a ride step run from a
    // physics step is built at its Start, after the steps that physics step ran past its own: the first
    // item is hung as at the step it was placed at, and one more as at each of those.
    private double m_HungAt;
    // The ride step it was placed at (none outside one).
    private double m_PlacedAt = double.PositiveInfinity;
    private System.Action m_HangNext;

    private void HangItems()
    {
        if (m_HangNext == null)
            m_HangNext = HangNext;
        StepCall.RemoveAtStep(m_HangNext);
        double now = RideController.StepRunNow();
        double from = m_PlacedAt < now ? m_PlacedAt : now;
        m_HungAt = from;
        bool more = false;
        RideController.AsAtStep(from, () => more = itemRoutine.MoveNext());
        for (int i = 0; more && i < RideController.MaxCadenceSteps; i++)
        {
            double next = RideController.StepTimeAfter(m_HungAt + 0.5 * RideController.StepSpan(), 0);
            if (!(next < now + 0.5 * RideController.StepSpan()))
                break;
            m_HungAt = next;
            RideController.AsAtStep(next, () => more = itemRoutine.MoveNext());
        }
        if (more)
            StepCall.AddAtStep(this, m_HangNext);
        else
            itemRoutine = null;
    }

    private void HangNext()
    {
        double now = RideController.StepNow();
        if (itemRoutine == null || !(now > m_HungAt))
            return;
        m_HungAt = now;
        if (!itemRoutine.MoveNext())
        {
            itemRoutine = null;
            StepCall.RemoveAtStep(m_HangNext);
        }
    }

    private void OnDisable()
    {
        if (m_HangNext != null)
            StepCall.RemoveAtStep(m_HangNext);
        hasRopeAhead = false;
        spansBack = false;
        Unregister();
    }

    private void OnDestroy()
    {
        Unregister();
    }

    // A post back from the pool stands somewhere else: registered again at the end of the list, it
    // spans back from there as at its start, so no rope of its last place is left on it.
    private void OnEnable()
    {
        m_PlacedAt = RideController.InRideStep ? RideController.StepNow() : double.PositiveInfinity;
        if (started)
            Prepare();
        else if (initialised)
            Register();
    }

    private void ShowRope(bool on)
    {
        if (edgeCollider != null)
            edgeCollider.enabled = on;
        if (line != null)
            line.enabled = on;
    }

    public void Build()
    {
        PieceRegistry registry = PieceRegistry.Instance;
        if (index < 1 || registry == null || index > registry.ropes.Count - 1 || registry.ropes[index - 1] == null)
        {
            ShowRope(false);
            return;
        }
        BridgeRope previous = registry.ropes[index - 1];
        start = cachedTransform.position + new Vector3(inset, 0F, 0F);
        end = previous.transform.position - new Vector3(inset, 0F, 0F);
        width = start.x - end.x;
        if (width >= maxGap)
        {
            ShowRope(false);
            return;
        }
        ShowRope(true);
        control = start + (end - start) / 2F - new Vector3(0F, sag, 0F);
        int n = linePoints.Length;
        for (int i = 0; i < n; i++)
        {
            Vector2 xy = CurvePoint(start, end, control, i, n);
            float z = Mathf.Lerp(start.z, end.z, (float)i / (n - 1));
            Vector3 at = new Vector3(xy.x, xy.y, z);
            colliderPoints[i] = at - start;
            linePoints[i] = new Vector3(xy.x, xy.y - LineDrop, z);
            if (line != null)
                line.SetPosition(i, linePoints[i]);
        }
        if (edgeCollider != null)
            edgeCollider.points = colliderPoints;
        itemRoutine = PlaceItems();
        HangItems();
        spansBack = true;
        previous.hasRopeAhead = true;
    }

    public static Vector2 CurvePoint(Vector3 a, Vector3 b, Vector3 c, int i, int n)
    {
        float t = (float)i / (n - 1);
        float u = 1F - t;
        return new Vector2(u * u * a.x + 2F * t * u * c.x + t * t * b.x, u * u * a.y + 2F * t * u * c.y + t * t * b.y);
    }

    // From the end next to the previous rope back toward this one, leaving out both ends.
    public IEnumerator PlaceItems()
    {
        int count = (int)(width / 2F);
        Vector3 prev = end;
        ItemPoolManager pools = ItemPoolManager.Instance;
        for (int i = count - 2; i > 0; i--)
        {
            Vector2 xy = CurvePoint(start, end, control, i, count);
            float z = Mathf.Lerp(start.z, end.z, (float)i / (linePoints.Length - 1));
            Vector3 p = new Vector3(xy.x, xy.y - LineDrop, z + 0.2F);
            Vector3 along = prev - p;
            float angle = along == Vector3.zero ? 0F : Quaternion.LookRotation(along).eulerAngles.x;
            Quaternion rotation = Quaternion.AngleAxis(angle, new Vector3(0F, 0F, 1F));
            if (pools != null)
                pools.SpawnRuleChoice(itemRule.ruleIndex, i % 4, p, rotation, true, false, true);
            StepProbe.Note("rope item", p.x);
            prev = p;
            yield return null;
        }
    }

    private void Update()
    {
        if (hasRopeAhead || spansBack || cameraTransform == null || gameCamera == null)
            return;
        if (cachedTransform.position.x <= cameraTransform.position.x + gameCamera.farViewWidth / 2F)
            pieceObject.SetActive(false);
    }
}
