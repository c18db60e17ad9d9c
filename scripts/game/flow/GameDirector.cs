using VeltoEngine;

// The game's one entry for sound effects. Skeleton: the sound path is not built yet; until it is,
// PlaySound starts nothing and answers what playSoundAnswer gives.
public class GameDirector : SceneSingleton<GameDirector>
{
    public System.Func<string, float, Transform, float, AudioObject> playSoundAnswer;

    public AudioObject PlaySound(string soundId, float volume, Transform parent, float delay)
    {
        return playSoundAnswer != null ? playSoundAnswer(soundId, volume, parent, delay) : null;
    }
}
