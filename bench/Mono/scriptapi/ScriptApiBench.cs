using VeltoEngine;

namespace ScriptApiBench
{
    // Script-side loops through the internal calls, each matched by a native loop doing the same
    // engine calls.
    public static class Loops
    {
        // One get and one set of the world position per iteration.
        public static float TransformPosition(Transform transform, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                Vector3 position = transform.position;
                position.x = position.x + 1F;
                transform.position = position;
            }
            return transform.position.x;
        }

        // The last of 10 000 objects by name, each search from script.
        public static int FindByName(string name, int count)
        {
            int found = 0;
            for (int i = 0; i < count; ++i)
            {
                if ((object)GameObject.Find(name) != null)
                    found++;
            }
            return found;
        }

        public static int GetTransform(GameObject gameObject, int count)
        {
            int found = 0;
            for (int i = 0; i < count; ++i)
            {
                if ((object)gameObject.GetComponent<Transform>() != null)
                    found++;
            }
            return found;
        }

        public static int DebugLog(int count)
        {
            for (int i = 0; i < count; ++i)
                Debug.Log("bench log line");
            return count;
        }
    }
}
