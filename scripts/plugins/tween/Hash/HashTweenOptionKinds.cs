// The loop kinds and the material colour properties an option table may name.
public partial class HashTweenComponent
{
    public enum LoopKind
    {
        Once = 0,
        Repeat = 1,
        BackAndForth = 2,
    }

    // Each name is the material colour property that colour tweens read and write.
    public enum ColorProperty
    {
        _Color = 0,
        _SpecColor = 1,
        _Emission = 2,
        _ReflectColor = 3,
        _TintColor = 4,
    }
}
