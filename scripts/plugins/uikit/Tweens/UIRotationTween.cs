using VeltoEngine;

// Turns the object through Euler angles, each angle eased on its own, so 0 to 350 is a 350 degree turn.
// The value is in degrees.
public class UIRotationTween : UIVectorTween
{
    public UIRotationTween() : base(Vector3.zero)
    {
    }

    protected override Vector3 ReadValue(Transform t)
    {
        return t.localRotation.eulerAngles;
    }

    protected override void WriteValue(Transform t, Vector3 v)
    {
        t.localRotation = Quaternion.Euler(v);
    }

    protected override void ApplySample(float eased, bool finished)
    {
        value = new Vector3(Mathf.Lerp(from.x, to.x, eased), Mathf.Lerp(from.y, to.y, eased),
                            Mathf.Lerp(from.z, to.z, eased));
    }

    public static UIRotationTween Begin(GameObject go, float duration, Quaternion rotation)
    {
        return BeginValue(Begin<UIRotationTween>(go, duration), duration, rotation.eulerAngles);
    }
}
