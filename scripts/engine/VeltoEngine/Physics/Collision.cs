using System.Collections;
using System.Runtime.InteropServices;

namespace VeltoEngine
{
    // One contact point of a 3D collision, from the receiver's side. The engine writes the fields
    // in place, the colliders through the runtime's write barrier.
    [StructLayout(LayoutKind.Sequential)]
    public struct ContactPoint
    {
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Collider m_ThisCollider;
        internal Collider m_OtherCollider;

        public Vector3 point { get { return m_Point; } }
        public Vector3 normal { get { return m_Normal; } }
        public Collider thisCollider { get { return m_ThisCollider; } }
        public Collider otherCollider { get { return m_OtherCollider; } }
    }

    // The record of "OnCollisionEnter", "OnCollisionStay" and "OnCollisionExit": the other party
    // and the contact points, made by the engine for one receiver.
    [StructLayout(LayoutKind.Sequential)]
    public class Collision
    {
        internal Vector3 m_RelativeVelocity;
        internal Rigidbody m_Rigidbody;
        internal Collider m_Collider;
        internal ContactPoint[] m_Contacts;

        public Collision() {}

        public Vector3 relativeVelocity { get { return m_RelativeVelocity; } }
        public Rigidbody rigidbody { get { return m_Rigidbody; } }
        public Collider collider { get { return m_Collider; } }
        public ContactPoint[] contacts { get { return m_Contacts; } }

        public Transform transform
        {
            get { return rigidbody != null ? rigidbody.transform : collider.transform; }
        }

        public GameObject gameObject
        {
            get { return m_Rigidbody != null ? m_Rigidbody.gameObject : m_Collider.gameObject; }
        }

        public Component otherComponent
        {
            get
            {
                if (m_Rigidbody != null)
                    return m_Rigidbody;
                return m_Collider;
            }
        }

        public Vector3 impactSum { get { return m_RelativeVelocity; } }
        public Vector3 frictionSum { get { return Vector3.zero; } }

        public virtual IEnumerator GetEnumerator()
        {
            return contacts.GetEnumerator();
        }
    }
}
