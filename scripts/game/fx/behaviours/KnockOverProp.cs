using VeltoEngine;

// A prop that floats in place until the riding player hits it, then tumbles away.
public class KnockOverProp : MonoBehaviour
{
    public const int RidingState = 2;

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

    private void Start()
    {
        cachedTransform = transform;
        body = GetComponent<Rigidbody2D>();
        controller = (Player)FindObjectOfType(typeof(Player));
    }

    private void OnEnable()
    {
        if (body == null)
            body = GetComponent<Rigidbody2D>();
        if (body != null)
            body.gravityScale = 0F;
    }

    private void OnCollisionEnter2D(Collision2D contact)
    {
        if (controller == null || controller.state != RidingState || body == null)
            return;
        body.gravityScale = gravityRange.GetRandom();
        body.AddForce(new Vector2(1F, 0F) * forceRange.GetRandom());
        body.AddTorque(torqueRange.GetRandom());
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(hitSound, 1F, cachedTransform, 0F);
        if (statistic != null)
            statistic.AddToCounters(1);
    }
}
