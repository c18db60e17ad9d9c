using VeltoEngine;

// Two values tuned in the scene; the play HUD's gauge reads the first.
public class TunablesHolder : SceneSingleton<TunablesHolder>
{
    public float firstTunable = 0.375F;
    public float secondTunable = 0.01F;
}
