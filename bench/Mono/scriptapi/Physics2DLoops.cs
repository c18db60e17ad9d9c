using VeltoEngine;

namespace ScriptApiBench
{
    // 2D physics from script: each loop matched by a native loop doing the same engine calls.
    public static class Physics2DLoops
    {
        // One get and one set of the body's velocity per iteration.
        public static float Velocity(Rigidbody2D body, int count)
        {
            for (int i = 0; i < count; ++i)
            {
                Vector2 velocity = body.velocity;
                velocity.x = velocity.x + 1F;
                body.velocity = velocity;
            }
            return body.velocity.x;
        }

        // One downward ray cast per iteration; the sum of the hit distances.
        public static float Raycast(int count)
        {
            Vector2 origin = new Vector2(0F, 5F);
            Vector2 down = new Vector2(0F, -1F);
            float sum = 0F;
            for (int i = 0; i < count; ++i)
            {
                RaycastHit2D hit = Physics2D.Raycast(origin, down);
                sum = sum + hit.distance;
            }
            return sum;
        }
    }
}
