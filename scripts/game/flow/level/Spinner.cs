using VeltoEngine;

// Spins its object (or copies another's rotation) and ticks a sound at an interval.
public class Spinner : MonoBehaviour
{
    public Transform source;
    public string sound;
    public int mode;
    public int space;
    public Vector3 spinSpeed;
    public bool unscaledTime;
    public float soundInterval;

    public Transform cachedTransform;
    public float soundTimer;

    private void Start()
    {
        cachedTransform = transform;
        soundTimer = soundInterval;
    }

    private void Update()
    {
        float dt = unscaledTime ? Time.unscaledDeltaTime : Time.deltaTime;
        if (mode == 1 && source != null)
        {
            if (space == 1)
                cachedTransform.localRotation = source.localRotation;
            else
                cachedTransform.rotation = source.localRotation;
        }
        else if (mode == 0)
        {
            cachedTransform.Rotate(spinSpeed * dt, space == 1 ? Space.Self : Space.World);
        }
        if (string.IsNullOrEmpty(sound))
            return;
        if (soundTimer > 0F)
        {
            soundTimer -= dt;
            return;
        }
        soundTimer = soundInterval;
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(sound, 1F, cachedTransform, 0F);
    }
}
