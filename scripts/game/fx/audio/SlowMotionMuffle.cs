using VeltoEngine;

// Muffles the sound while a run plays in slow motion: a low-pass whose cutoff follows the time scale.
public class SlowMotionMuffle : MonoBehaviour
{
    public AudioLowPassFilter filter;
    public MinMaxFloat cutoffRange;

    private void Update()
    {
        Apply(Time.timeScale);
    }

    public void Apply(float timeScale)
    {
        if (filter == null)
            return;
        GameStateController states = GameStateController.Instance;
        bool playing = states != null && states.state == GameState.Playing;
        if (timeScale <= 0.98F && playing)
        {
            filter.enabled = true;
            filter.cutoffFrequency = cutoffRange.Lerp(timeScale);
        }
        else
        {
            filter.enabled = false;
        }
    }
}
