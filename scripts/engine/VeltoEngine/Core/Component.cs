namespace VeltoEngine
{
    // Base of every component class; adds no fields to the handle.
    public class Component : Object
    {
        public Component() {}
    }
}
