using VeltoEngine.Events;

namespace ScriptApiBench
{
    // A typed script event with ten listeners raised from script, against the same ten delegates
    // called directly.
    public static class EventLoops
    {
        const int kListeners = 10;
        static ScriptEvent<int> s_Event;
        static EventAction<int>[] s_Listeners;
        static int s_Sum;

        static void Listen(int value)
        {
            s_Sum += value;
        }

        static void Build()
        {
            if (s_Event != null)
                return;
            s_Event = new ScriptEvent<int>();
            s_Listeners = new EventAction<int>[kListeners];
            for (int i = 0; i < kListeners; ++i)
            {
                s_Listeners[i] = Listen;
                s_Event.Subscribe(s_Listeners[i]);
            }
            // The first raise builds the persistent calls; the loops time the steady state.
            s_Event.Raise(0);
        }

        public static int RaiseEvent(int count)
        {
            Build();
            for (int i = 0; i < count; ++i)
                s_Event.Raise(i);
            return s_Sum;
        }

        public static int CallDelegates(int count)
        {
            Build();
            for (int i = 0; i < count; ++i)
            {
                for (int j = 0; j < kListeners; ++j)
                    s_Listeners[j](i);
            }
            return s_Sum;
        }
    }
}
