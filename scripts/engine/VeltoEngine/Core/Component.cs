namespace VeltoEngine
{
    // Base of every component class; adds no fields to the handle.
    public partial class Component : Object
    {
        public Component() {}
    }
}
