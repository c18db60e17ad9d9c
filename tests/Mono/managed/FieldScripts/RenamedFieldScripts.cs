using VeltoEngine;
using VeltoEngine.Serialization;

namespace FieldScripts
{
    // A field renamed twice: data saved under either earlier name still reaches it.
    public class RenamedFields : MonoBehaviour
    {
        [FormerlySerializedAs("speed")]
        [FormerlySerializedAs("pace")]
        public float velocity;
        public int count;
    }
}
