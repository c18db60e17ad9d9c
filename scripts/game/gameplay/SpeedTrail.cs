using VeltoEngine;
using PlayerState = Player.PlayerState;

// Shows the player's trail while it flies high holding on or while the secondary mode runs, its widths
// scaled by a smoothed factor; a thin trail switches its renderer off.
public class SpeedTrail : MonoBehaviour
{
    internal const float OffWidth = 0.05F;

    public TrailRenderer trail;
    public Player player;
    public float startWidth;
    public float endWidth;
    public float minHeight = 5F;
    public float riseRate = 0.5F;
    public float fallRate = 5F;
    public float widthFactor;

    private void Start()
    {
        player = Player.Instance;
        trail = GetComponent<TrailRenderer>();
    }

    public void ApplyWidths(float f)
    {
        if (trail == null)
            return;
        trail.endWidth = endWidth * f;
        trail.startWidth = startWidth * f;
    }

    private void Update()
    {
        Step(Time.deltaTime);
    }

    public void Step(float dt)
    {
        if (player == null)
            return;
        if (player.ground.height > minHeight && player.state == PlayerState.Spinning)
            widthFactor = Mathf.Lerp(widthFactor, 1F, EasingCurves.EaseFactor(riseRate, dt));
        else if (player.state == PlayerState.Flight)
            widthFactor = Mathf.Lerp(widthFactor, player.normalizedSpeed, EasingCurves.EaseFactor(riseRate, dt));
        else
            widthFactor = Mathf.Lerp(widthFactor, 0F, EasingCurves.EaseFactor(fallRate, dt));
        ApplyWidths(widthFactor);
        if (trail == null)
            return;
        float shown = trail.endWidth;
        if (shown <= OffWidth && trail.enabled)
            trail.enabled = false;
        else if (shown > OffWidth && !trail.enabled)
            trail.enabled = true;
    }
}
