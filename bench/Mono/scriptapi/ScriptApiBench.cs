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

        // One Input.GetTouch(0) per iteration.
        public static float InputTouch(int count)
        {
            float sum = 0F;
            for (int i = 0; i < count; ++i)
                sum = sum + Input.GetTouch(0).position.x;
            return sum;
        }

        // One Input.GetAxis of a configured axis per iteration.
        public static float InputAxis(int count)
        {
            float sum = 0F;
            for (int i = 0; i < count; ++i)
                sum = sum + Input.GetAxis("Horizontal");
            return sum;
        }

        public static int DebugLog(int count)
        {
            for (int i = 0; i < count; ++i)
                Debug.Log("bench log line");
            return count;
        }
    }
}
