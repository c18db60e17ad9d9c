using VeltoEngine;

// A loose physics object: its first hard impact shows an effect at the contact point, and a hard
// landing close to upright leaves it resting for good and counts in the statistics.
public class StickingObject : MonoBehaviour
{
    public const string MarkerName = "impact_marker";
    public const string StickSound = "object_stick";
    public const string ImpactSound = "object_impact";
    public const int StickKind = 51;
    private const float DegreesPerRadian = 57.29578F;

    public ParticleSystem impactParticles;
    public Transform cachedTransform;
    public Rigidbody2D body;
    public GameObject impactMarker;
    public Transform impactMarkerTransform;
    public float maxTiltDelta = 30F;
    public float minImpactSquared = 200F;
    public bool impacted;

    private void Awake()
    {
        cachedTransform = transform;
        body = (Rigidbody2D)GetComponent(typeof(Rigidbody2D));
        impactMarker = GameObject.Find(MarkerName);
        impactMarkerTransform = impactMarker != null ? impactMarker.transform : null;
    }

    // Each use of a pooled object starts clean.
    private void OnEnable()
    {
        ResetEffects();
    }

    public void ResetEffects()
    {
        if (impactParticles != null)
        {
            impactParticles.Stop();
            impactParticles.Clear();
        }
        impacted = false;
    }

    private void OnCollisionEnter2D(Collision2D c)
    {
        if (c == null)
            return;
        ContactPoint2D[] contacts = c.contacts;
        bool any = contacts != null && contacts.Length > 0;
        Vector2 point = any ? contacts[0].point : (Vector2)cachedTransform.position;
        Vector2 normal = any ? contacts[0].normal : Vector2.up;
        Impact(point, normal, c.relativeVelocity.lengthSquared);
    }

    // The collision's first contact and its squared relative speed.
    public void Impact(Vector2 point, Vector2 normal, float speedSquared)
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        if (GameWorld.IsNearPit(cachedTransform.position.x, 0F))
            return;
        float upAngle = cachedTransform.localEulerAngles.z + 90F;
        float normalAngle = Mathf.Atan2(normal.y, normal.x) * DegreesPerRadian;
        float delta = Mathf.AngleDifference(upAngle, normalAngle);
        bool hard = speedSquared > minImpactSquared;
        if ((delta < 0F ? -delta : delta) < maxTiltDelta && hard)
        {
            if (body != null)
                body.isKinematic = true;
            PlaySound(StickSound);
            new StatRef {scope = 0, kind = StickKind}.AddToCounters(1);
        }
        if (!impacted && hard)
        {
            impacted = true;
            if (impactMarkerTransform != null)
                impactMarkerTransform.position = new Vector3(point.x, point.y, impactMarkerTransform.position.z);
            if (impactParticles != null)
                impactParticles.Play();
            PlaySound(ImpactSound);
        }
    }

    private void PlaySound(string id)
    {
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(id, 1F, cachedTransform, 0F);
    }
}
