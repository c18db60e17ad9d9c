using VeltoEngine;
using PlayerState = Player.PlayerState;

// Counts the player's hits, crossings and passes of a stretch in the statistics.
public class StatTriggerZone : MonoBehaviour
{
    public StatRef passStat;
    public StatRef crossStat;
    public StatRef hitStat;

    public int count;

    private const string PlayerTag = "Player";

    private void OnEnable()
    {
        Player.LandingResolved += OnLandingResolved;
    }

    private void OnDisable()
    {
        Player.LandingResolved -= OnLandingResolved;
    }

    private void OnTriggerEnter2D(Collider2D other)
    {
        if (other == null || !other.CompareTag(PlayerTag))
            return;
        Player player = FindObjectOfType(typeof(Player)) as Player;
        if (player == null)
            return;
        if (player.state == PlayerState.Air || player.state == PlayerState.Spinning)
        {
            count += 1;
            if (hitStat != null)
                hitStat.AddToCounters(1);
        }
        else if (player.state == PlayerState.Riding && player.chainFlag && crossStat != null)
        {
            crossStat.AddToCounters(1);
        }
    }

    private void OnLandingResolved(bool passed)
    {
        if (passed && passStat != null)
            passStat.AddToCounters(count);
        count = 0;
    }
}
