namespace VeltoEngine
{
    // Base of script classes that are assets rather than components.
    public class ScriptableObject : Object
    {
        public ScriptableObject() {}
    }
}
