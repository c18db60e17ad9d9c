using VeltoEngine;

// A screen's named animation steps; the first step of a name wins.
public class EffectRegistry : MonoBehaviour
{
    public EffectStep[] entries;

    public EffectStep Find(string name)
    {
        if (entries == null)
            return null;
        for (int i = 0; i < entries.Length; i++)
        {
            if (entries[i] != null && string.Equals(entries[i].name, name, System.StringComparison.Ordinal))
                return entries[i];
        }
        return null;
    }

    public void TriggerByName(string name)
    {
        EffectStep step = Find(name);
        if (step != null)
            step.Trigger();
    }

    public void TriggerFirst()
    {
        if (entries != null && entries.Length > 0 && entries[0] != null)
            entries[0].Trigger();
    }
}
