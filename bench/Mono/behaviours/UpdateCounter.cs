using VeltoEngine;

namespace BehaviourBench
{
    // The behaviour of the update benchmark: a script Update that does almost nothing, so that
    // the engine's per-behaviour cost shows.
    public class UpdateCounter : MonoBehaviour
    {
        public static int Count;

        void Update()
        {
            Count++;
        }
    }
}
