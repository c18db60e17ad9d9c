using VeltoEngine;

// A prop that floats in place until the riding player hits it, then tumbles away. Its draws come
// from a sequence of its own, so the run's shared one (and every recorded run) is untouched.
public class KnockOverProp : MonoBehaviour
{
    private const int Seed = 2919;
    private readonly System.Random m_Random = new System.Random(Seed);

    public string hitSound;
    public StatRef statistic;
    public MinMaxFloat gravityRange = new MinMaxFloat(0.8F, 2F);
    public MinMaxFloat forceRange = new MinMaxFloat(30F, 80F);
    public MinMaxFloat torqueRange = new MinMaxFloat(-30F, 30F);

    public Rigidbody2D body;
    public Player controller;
    public Transform cachedTransform;

    public KnockOverProp()
    {
        hitSound = "prop_hit";
    }

    private bool m_Prepared;

    private void Start()
    {
        Prepare();
    }

    // At its Start, or at a touch before it: a prop placed in a physics step (at a ride step run there)
    // meets the rider in that step before its Start.
    private void Prepare()
    {
        m_Prepared = true;
        cachedTransform = transform;
        body = GetComponent<Rigidbody2D>();
        controller = (Player)FindObjectOfType(typeof(Player));
    }

    private void OnEnable()
    {
        if (body == null)
            body = GetComponent<Rigidbody2D>();
        if (body != null)
        {
            body.gravityScale = 0F;
            body.velocity = Vector2.zero;
            body.angularVelocity = 0F;
        }
    }

    // Its trigger meets the rider's body; anything else passing through (a pit's floor as it falls,
    // the rope or the coins beside it) does not knock it. A rider that comes down onto the rope
    // already touching it knocks it once it rides.
    private void OnTriggerEnter2D(Collider2D other)
    {
        Touched(other);
    }

    private void OnTriggerStay2D(Collider2D other)
    {
        Touched(other);
    }

    private void Touched(Collider2D other)
    {
        if (!m_Prepared)
            Prepare();
        if (controller != null && other != null && other == controller.bodyCollider)
            Knock();
    }

    public void Knock()
    {
        // Knocked once: it tumbles on from there.
        if (controller == null || controller.state != Player.PlayerState.Rail || body == null || body.gravityScale != 0F)
            return;
        body.gravityScale = Draw(gravityRange);
        body.AddForce(new Vector2(1F, 0F) * Draw(forceRange));
        body.AddTorque(Draw(torqueRange));
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(hitSound, 1F, cachedTransform, 0F);
        if (statistic != null)
            statistic.AddToCounters(1);
    }

    private float Draw(MinMaxFloat range)
    {
        return range.Lerp((float)m_Random.NextDouble());
    }
}
