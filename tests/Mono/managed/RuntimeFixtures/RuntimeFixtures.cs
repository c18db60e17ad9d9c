// Classes the runtime and registry tests look up: a small hierarchy for the method search, an
// abstract class, a generic holder, the float rule and a class that shadows a core-library name.
using System.Collections;

namespace RuntimeFixtures
{
    public class BaseScript
    {
        public void OnlyInBase() {}
        public static int Twice(int value) { return value * 2; }
    }

    public class DerivedScript : BaseScript
    {
        // Declared static first, then the instance overload: metadata order is declaration order.
        public static void Mixed() {}
        public void Mixed(int value) {}
        public void WithParameter(int value) {}
    }

    public abstract class AbstractScript
    {
        public abstract void Run();
    }

    public class Holder<T>
    {
        public T value;
    }

    public static class FloatRule
    {
        public static float AddThenSubtract(float a, float b)
        {
            return a + b - a;
        }
    }

    public class EnumeratorScript : IEnumerator
    {
        public bool MoveNext() { return false; }
        public void Reset() {}
        public object Current { get { return null; } }
    }
}

// Same namespace and name as a core-library class: look-ups prefer the core library.
namespace System.Text
{
    public class StringBuilder
    {
    }
}
