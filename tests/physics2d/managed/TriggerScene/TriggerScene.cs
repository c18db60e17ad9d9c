using VeltoEngine;

namespace TriggerScene
{
    // Logs every 2D trigger message its game object hears, "trigger NAME MESSAGE OTHER step N", and
    // every collision message, "collision NAME MESSAGE OTHER step N".
    public class TriggerCounter : MonoBehaviour
    {
        private void OnCollisionEnter2D(Collision2D contact)
        {
            LogCollision("OnCollisionEnter2D", contact);
        }

        private void OnCollisionStay2D(Collision2D contact)
        {
            LogCollision("OnCollisionStay2D", contact);
        }

        private void OnCollisionExit2D(Collision2D contact)
        {
            LogCollision("OnCollisionExit2D", contact);
        }

        private void LogCollision(string message, Collision2D contact)
        {
            Debug.Log("collision " + gameObject.name + " " + message + " " + contact.collider.gameObject.name +
                      " step " + TriggerSwitcher.Step);
        }

        private void OnTriggerEnter2D(Collider2D other)
        {
            Log("OnTriggerEnter2D", other);
        }

        private void OnTriggerStay2D(Collider2D other)
        {
            Log("OnTriggerStay2D", other);
        }

        private void OnTriggerExit2D(Collider2D other)
        {
            Log("OnTriggerExit2D", other);
        }

        private void Log(string message, Collider2D other)
        {
            Debug.Log("trigger " + gameObject.name + " " + message + " " + other.gameObject.name + " step " +
                      TriggerSwitcher.Step);
        }
    }

    // Makes a static trigger zone with two pieces inside: one on a body of its own, one on a holder's
    // body. At step 10 it switches the piece and the holder off and on again, at step 20 the zone, at
    // step 30 it moves both out; at step 32 it moves the piece back in and at step 40 makes the zone
    // solid; each logs "switched ..." or "moved ..." or "made ..." as it does.
    public class TriggerSwitcher : MonoBehaviour
    {
        public static int Step;
        private GameObject m_Zone;
        private GameObject m_Piece;
        private GameObject m_Holder;

        private static GameObject Box(string name, float x, float side, bool trigger)
        {
            GameObject made = new GameObject(name);
            made.transform.position = new Vector3(x, 0, 0);
            BoxCollider2D box = made.AddComponentOfType<BoxCollider2D>();
            box.size = new Vector2(side, side);
            box.isTrigger = trigger;
            made.AddComponentOfType<TriggerCounter>();
            return made;
        }

        private static void Body(GameObject on)
        {
            Rigidbody2D body = on.AddComponentOfType<Rigidbody2D>();
            body.gravityScale = 0;
            body.sleepMode = RigidbodySleepMode2D.NeverSleeps;
        }

        private void Start()
        {
            m_Zone = Box("Zone", 0, 7, true);
            m_Piece = Box("Piece", 1, 0.5f, false);
            Body(m_Piece);
            m_Holder = new GameObject("Holder");
            m_Holder.transform.position = new Vector3(-1, 0, 0);
            m_Holder.AddComponentOfType<TriggerCounter>();
            Body(m_Holder);
            GameObject held = Box("Held", -1, 0.5f, false);
            held.transform.parent = m_Holder.transform;
        }

        private void FixedUpdate()
        {
            Step++;
            if (Step == 10)
            {
                m_Piece.SetActive(false);
                m_Piece.SetActive(true);
                m_Holder.SetActive(false);
                m_Holder.SetActive(true);
                Debug.Log("switched the piece and the holder off and on at step " + Step);
            }
            else if (Step == 20)
            {
                m_Zone.SetActive(false);
                m_Zone.SetActive(true);
                Debug.Log("switched the zone off and on at step " + Step);
            }
            else if (Step == 30)
            {
                m_Piece.transform.position = new Vector3(20, 0, 0);
                m_Holder.transform.position = new Vector3(-20, 0, 0);
                Debug.Log("moved the pieces out at step " + Step);
            }
            else if (Step == 32)
            {
                m_Piece.transform.position = new Vector3(1, 0, 0);
                Debug.Log("moved the piece back in at step " + Step);
            }
            else if (Step == 40)
            {
                m_Zone.transform.GetComponent<BoxCollider2D>().isTrigger = false;
                Debug.Log("made the zone solid at step " + Step);
            }
        }
    }
}
