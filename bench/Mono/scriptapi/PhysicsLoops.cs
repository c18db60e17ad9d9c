using VeltoEngine;

namespace ScriptApiBench
{
    // 3D physics from script: each loop matched by a native loop doing the same engine calls.
    public static class PhysicsLoops
    {
        // One downward ray cast per iteration; the sum of the hit distances.
        public static float Raycast(int count)
        {
            Vector3 origin = new Vector3(0F, 5F, 0F);
            Vector3 down = new Vector3(0F, -1F, 0F);
            float sum = 0F;
            RaycastHit hit;
            for (int i = 0; i < count; ++i)
            {
                if (Physics.Raycast(origin, down, out hit))
                    sum = sum + hit.distance;
            }
            return sum;
        }

        // One force per iteration on the body.
        public static void AddForce(Rigidbody body, int count)
        {
            Vector3 force = new Vector3(0F, 1F, 0F);
            for (int i = 0; i < count; ++i)
                body.AddForce(force);
        }
    }
}
