using System.Reflection;
using VeltoEngine;

namespace UIKitBench
{
    // A field for member references to copy.
    public class BenchValues : MonoBehaviour
    {
        public int amount;
    }

    // Ping-pong scale tweens stepped by their own update against the same scale writes by hand; and
    // member references copying a value against looking the field up by name for every copy.
    public static class UIKitMotionLoops
    {
        private static UIScaleTween[] tweens;
        private static Transform[] plain;
        private static float plainFactor;
        private static UIMemberRef source;
        private static UIMemberRef target;
        private static BenchValues from;
        private static BenchValues to;

        public static int Prepare(int count)
        {
            tweens = new UIScaleTween[count];
            plain = new Transform[count];
            for (int i = 0; i < count; i++)
            {
                UIScaleTween t = UIScaleTween.Begin(new GameObject("tweened"), 1F, new Vector3(2F, 2F, 2F));
                t.style = UITweenStyle.PingPong;
                t.method = UITweenMethod.EaseInOut;
                tweens[i] = t;
                plain[i] = new GameObject("plain").transform;
            }
            GameObject holder = new GameObject("values");
            from = holder.AddComponentOfType<BenchValues>();
            to = holder.AddComponentOfType<BenchValues>();
            source = new UIMemberRef(from, "amount");
            target = new UIMemberRef(to, "amount");
            return count;
        }

        public static int StepTweens()
        {
            for (int i = 0; i < tweens.Length; i++)
                tweens[i].Update();
            return tweens.Length;
        }

        public static int StepByHand()
        {
            plainFactor = plainFactor + Time.unscaledDeltaTime;
            if (plainFactor > 1F)
                plainFactor = plainFactor - 1F;
            Vector3 a = Vector3.one;
            Vector3 b = new Vector3(2F, 2F, 2F);
            for (int i = 0; i < plain.Length; i++)
                plain[i].localScale = a * (1F - plainFactor) + b * plainFactor;
            return plain.Length;
        }

        public static int CopyThroughReferences(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; i++)
            {
                from.amount = i;
                target.TrySet(source.Get());
                sum += to.amount;
            }
            return sum;
        }

        public static int CopyWithLookups(int count)
        {
            int sum = 0;
            for (int i = 0; i < count; i++)
            {
                from.amount = i;
                FieldInfo read = from.GetType().GetField("amount", BindingFlags.Instance | BindingFlags.Public);
                FieldInfo write = to.GetType().GetField("amount", BindingFlags.Instance | BindingFlags.Public);
                write.SetValue(to, read.GetValue(from));
                sum += to.amount;
            }
            return sum;
        }
    }
}
