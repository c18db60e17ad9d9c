using VeltoEngine;

// One owner's say in the global time scale: set directly (pause 0, resume 1) or by a transition.
[System.Serializable]
public class TimeScaleSlot
{
    public GameObject owner;
    public float scale = 1F;
    public bool transitioning;
    public float speed;
    public float target;

    // A slot whose owner went away during a transition stays in use until it is back near 1.
    public bool IsInUse()
    {
        if (owner != null)
            return true;
        return transitioning && scale < 0.98F;
    }

    public void StartTransition(float from, float to, float speed)
    {
        transitioning = true;
        scale = Mathf.Max(from, 0.01F);
        target = to;
        this.speed = speed;
    }
}

// Owns Time.timeScale: every frame the slots in use are combined, so pauses, slow motion and
// speed-ups from several owners never overwrite each other.
public class SlotRegistry : PersistentSingleton<SlotRegistry>
{
    internal const string NoFreeSlot = "SlotRegistry: no free time-scale slot";

    public TimeScaleSlot[] slots = NewSlots();

    private static TimeScaleSlot[] NewSlots()
    {
        TimeScaleSlot[] made = new TimeScaleSlot[20];
        for (int i = 0; i < made.Length; i++)
            made[i] = new TimeScaleSlot();
        return made;
    }

    public TimeScaleSlot AcquireFor(GameObject owner)
    {
        for (int i = 0; i < slots.Length; i++)
        {
            if (slots[i] != null && slots[i].owner != null && slots[i].owner == owner)
                return slots[i];
        }
        for (int i = 0; i < slots.Length; i++)
        {
            if (slots[i] != null && !slots[i].IsInUse())
            {
                slots[i].owner = owner;
                return slots[i];
            }
        }
        Debug.LogWarning(NoFreeSlot);
        return null;
    }

    public void ResetScales()
    {
        foreach (TimeScaleSlot slot in slots)
        {
            if (slot == null)
                continue;
            slot.scale = 1F;
            slot.target = 1F;
        }
    }

    // The lowest scale in use, unless a slot speeds the game up: then the last such slot wins.
    public float CombinedScale()
    {
        float result = 1F;
        foreach (TimeScaleSlot slot in slots)
        {
            if (slot == null)
                continue;
            if (!slot.IsInUse())
            {
                slot.owner = null;
                slot.transitioning = false;
                slot.scale = 1F;
                continue;
            }
            if (slot.transitioning && slot.speed > 0F)
                slot.scale = Mathf.Lerp(slot.scale, slot.target, EasingCurves.EaseFactor(slot.speed, Time.deltaTime));
            if (slot.scale > 1F)
                result = slot.scale;
            else if (!(result > 1F))
                result = Mathf.Min(result, slot.scale);
        }
        return result;
    }

    private void Update()
    {
        Time.timeScale = CombinedScale();
    }

    private void OnLevelWasLoaded(int level)
    {
        ResetScales();
    }
}
