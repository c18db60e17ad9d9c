using VeltoEngine;

// The level's named effects, triggered by name; it also turns, so that collectables can copy its spin.
public class EffectHub : SceneSingleton<EffectHub>
{
    public PowerUp[] entries;
    public Transform cachedTransform;
    public Vector3 spinSpeed;

    private void Start()
    {
        cachedTransform = transform;
    }

    private void Update()
    {
        if (cachedTransform == null)
            cachedTransform = transform;
        float dt = Time.deltaTime;
        cachedTransform.Rotate(spinSpeed.x * dt, spinSpeed.y * dt, spinSpeed.z * dt, Space.Self);
    }

    public void TriggerByName(string name)
    {
        GameStateController states = GameStateController.Instance;
        if (states != null && states.state == GameState.RunOver)
            return;
        if (entries == null)
            return;
        for (int i = 0; i < entries.Length; i++)
        {
            if (entries[i] != null && string.Equals(entries[i].id, name, System.StringComparison.Ordinal))
                entries[i].Activate();
        }
    }
}
