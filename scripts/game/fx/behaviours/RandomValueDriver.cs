using VeltoEngine;

// Drifts a mesh's alpha toward random goals while at least one DriverEnabler is enabled.
public class RandomValueDriver : MonoBehaviour
{
    public static int activeEnablers;

    public QuadMeshBuilder target;
    public MinRangeFloat valueRange;
    public MinRangeFloat intervalRange;
    public float speed = 2F;
    public float timer = 1F;
    public float goal = 1F;
    public float current = 1F;

    private void Start()
    {
        timer = intervalRange.GetValue();
        goal = valueRange.GetValue();
        current = 0F;
        if (target != null)
            target.alpha = 0F;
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
            timer = intervalRange.GetValue();
            goal = valueRange.GetValue();
        }
        timer -= deltaTime;
        current = Mathf.Lerp(current, goal, deltaTime * speed);
        target.alpha = current;
    }
}
