namespace VeltoEngine
{
    // Bits of an object's hide flags (a 4-bit value in the engine).
    public enum HideFlags
    {
        None = 0,
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSave = 4,
        NotEditable = 8,
        HideAndDontSave = 13,
    }
}
