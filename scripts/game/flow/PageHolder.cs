using VeltoEngine;

// The scene behaviour that owns one page and the screen's named effect sequences.
public class PageHolder : MonoBehaviour
{
    public Page page;
    public EffectSequence[] sequences;

    public EffectSequence FindSequence(string name)
    {
        if (sequences == null)
            return null;
        for (int i = 0; i < sequences.Length; i++)
        {
            if (sequences[i] != null && string.Equals(sequences[i].name, name, System.StringComparison.Ordinal))
                return sequences[i];
        }
        return null;
    }

    // Reached by name from the toolkit's callback bindings.
    public void PlaySequence(string name)
    {
        EffectSequence sequence = FindSequence(name);
        if (sequence != null)
            sequence.Play();
    }

    private void OnDisable()
    {
        if (page != null)
            page.ClearBackgroundWeight();
    }
}
