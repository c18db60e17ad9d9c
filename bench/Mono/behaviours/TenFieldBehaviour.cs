using VeltoEngine;

namespace BehaviourBench
{
    // Ten serialized 4-byte fields: with its name "wave" its data is as long as a Transform's
    // with one child, the native component the field-read benchmark compares it with.
    public class TenFieldBehaviour : MonoBehaviour
    {
        public int health;
        public int armour;
        public int ammo;
        public int level;
        public int team;
        public float speed;
        public float range;
        public float damage;
        public float cooldown;
        public float weight;
    }
}
