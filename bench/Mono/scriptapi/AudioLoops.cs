using VeltoEngine;

namespace ScriptApiBench
{
    // Audio from script: each loop matched by a native loop doing the same engine calls.
    public static class AudioLoops
    {
        // One play and one stop of the source per iteration.
        public static bool PlayStop(AudioSource source, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                source.Play();
                source.Stop();
            }
            return source.isPlaying;
        }
    }
}
