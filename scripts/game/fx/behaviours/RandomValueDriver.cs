using VeltoEngine;

// Drifts a mesh's alpha toward random goals while at least one DriverEnabler is enabled. Its draws
// come from a sequence of its own, so the run's shared one (and every recorded run) is untouched.
public class RandomValueDriver : MonoBehaviour
{
    public static int activeEnablers;
    private const int Seed = 2918;
    private readonly System.Random m_Random = new System.Random(Seed);

    public QuadMeshBuilder target;
    public MinRangeFloat valueRange;
    public MinRangeFloat intervalRange;
    public float speed = 2F;
    public float timer = 1F;
    public float goal = 1F;
    public float current = 1F;

    private void Start()
    {
        timer = Draw(intervalRange);
        goal = Draw(valueRange);
        current = 0F;
        if (target != null)
            target.alpha = 0F;
    }

    // A value of the range as its GetValue gives it, from this driver's own sequence.
    private float Draw(MinRangeFloat range)
    {
        if (!range.randomize)
            return range.min;
        float share = (float)m_Random.NextDouble();
        return range.min + range.range * share;
    }

    private void Update()
    {
        Advance(Time.deltaTime);
    }

    public void Advance(float deltaTime)
    {
        if (activeEnablers <= 0 || target == null)
            return;
        if (timer <= 0F)
        {
            timer = Draw(intervalRange);
            goal = Draw(valueRange);
        }
        timer -= deltaTime;
        current = Mathf.Lerp(current, goal, EasingCurves.EaseFactor(speed, deltaTime));
        target.alpha = current;
    }
}
