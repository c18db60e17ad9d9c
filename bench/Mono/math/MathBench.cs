using VeltoEngine;

namespace MathBench
{
    // Tight loops over the value types; each returns a value built from every result, so that the
    // JIT keeps the work.
    public static class Loops
    {
        public static float Vector3Lerp(int count)
        {
            Vector3 a = new Vector3(1F, 2F, 3F);
            Vector3 b = new Vector3(-4F, 5F, 0.5F);
            Vector3 sum = Vector3.zero;
            for (int i = 0; i < count; i++)
            {
                Vector3 r = Vector3.Lerp(a, b, 0.25F);
                sum = sum + r;
                a.x = r.z;
            }
            return sum.x + sum.y + sum.z;
        }

        public static float Vector3Normalize(int count)
        {
            Vector3 v = new Vector3(1F, 2F, 3F);
            Vector3 sum = Vector3.zero;
            for (int i = 0; i < count; i++)
            {
                Vector3 n = Vector3.Normalize(v);
                sum = sum + n;
                v.x = v.x + 0.5F;
            }
            return sum.x + sum.y + sum.z;
        }

        public static float Vector3Multiply(int count)
        {
            Vector3 v = new Vector3(1F, 2F, 3F);
            Vector3 sum = Vector3.zero;
            for (int i = 0; i < count; i++)
            {
                Vector3 r = v * 1.0001F;
                sum = sum + r;
                v.y = r.x;
            }
            return sum.x + sum.y + sum.z;
        }

        public static float QuaternionLerp(int count)
        {
            Quaternion a = new Quaternion(0F, 0F, 0F, 1F);
            Quaternion b = new Quaternion(0F, 0.70710677F, 0F, 0.70710677F);
            float sum = 0F;
            for (int i = 0; i < count; i++)
            {
                Quaternion r = Quaternion.Lerp(a, b, 0.25F);
                sum = sum + r.y;
                a.x = r.x;
            }
            return sum;
        }

        public static float QuaternionMultiply(int count)
        {
            Quaternion q = new Quaternion(0.1F, 0.2F, 0.3F, 0.9F);
            Quaternion step = new Quaternion(0F, 0.0099998F, 0F, 0.99995F);
            for (int i = 0; i < count; i++)
                q = q * step;
            return q.x + q.y + q.z + q.w;
        }
    }
}
