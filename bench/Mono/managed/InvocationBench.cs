namespace InvocationBench
{
    public class Target
    {
        public static void Empty()
        {
        }
    }
}
