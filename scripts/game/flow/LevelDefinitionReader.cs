using VeltoEngine;

// Reads the level's named effects: the power-ups under its effects root become the effect hub's
// entries, in hierarchy order.
public class LevelDefinitionReader : MonoBehaviour
{
    public Transform effectsRoot;

    private void Start()
    {
        FillEffectHub();
    }

    public void FillEffectHub()
    {
        EffectHub hub = EffectHub.Instance;
        if (hub == null)
        {
            Debug.LogError("LevelDefinitionReader " + name + ": there is no effect hub to fill");
            return;
        }
        Transform root = effectsRoot != null ? effectsRoot : transform;
        Component[] found = root.gameObject.GetComponentsInChildren(typeof(PowerUp), true);
        PowerUp[] entries = new PowerUp[found.Length];
        for (int i = 0; i < found.Length; i++)
            entries[i] = (PowerUp)found[i];
        hub.entries = entries;
    }

    public void Trigger(string effect)
    {
        EffectHub hub = EffectHub.Instance;
        if (hub != null)
            hub.TriggerByName(effect);
    }
}
