using System.Collections;
using VeltoEngine;

// The entry points of the move, scale, rotate, shake and punch tweens. The to forms take a
// transform as target (its pose when launched); the from forms put the object at the start at
// once and tween back to where it was.
public partial class HashTweenComponent
{
    static void LaunchTransformTween(GameObject target, Hashtable options, string kindText, string variantText)
    {
        options = NormaliseOptions(options);
        if (options == null)
            return;
        LaunchNormalised(target, options, kindText, variantText);
    }

    static void LaunchNormalised(GameObject target, Hashtable options, string kindText, string variantText)
    {
        options[HashTweenTexts.Kind] = kindText;
        options[HashTweenTexts.Variant] = variantText;
        LaunchTween(target, options);
    }

    // A transform as the form's own option stands for its whole pose.
    static void LaunchTo(GameObject target, Hashtable options, string ownKey, string kindText)
    {
        options = NormaliseOptions(options);
        if (options == null)
            return;
        Transform pose = options[ownKey] as Transform;
        if (pose != null)
        {
            options[HashTweenTexts.Position] = pose.position;
            options[HashTweenTexts.Rotation] = pose.eulerAngles;
            options[HashTweenTexts.Scale] = pose.localScale;
        }
        LaunchNormalised(target, options, kindText, HashTweenTexts.ToVariant);
    }

    static bool LocalOption(Hashtable options, GameObject owner)
    {
        return ReadTableOption(options, HashTweenTexts.Local, TweenDefaults.useLocalSpace, owner);
    }

    // The from start: the option's transform (read by the caller) or vector, else the axis options.
    static Vector3 FromStart(Hashtable options, string key, Vector3 prior, GameObject owner, int read)
    {
        Vector3 start = prior;
        if (options.Contains(key))
        {
            object value = options[key];
            Transform other = value as Transform;
            if (other != null)
                start = read == 0 ? other.position : read == 1 ? other.localScale : other.eulerAngles;
            else if (value is Vector3)
                start = (Vector3)value;
            return start;
        }
        start.x = ReadTableOption(options, HashTweenTexts.X, start.x, owner);
        start.y = ReadTableOption(options, HashTweenTexts.Y, start.y, owner);
        start.z = ReadTableOption(options, HashTweenTexts.Z, start.z, owner);
        return start;
    }

    public static void AnimatePositionTo(GameObject target, Vector3 position, float time)
    {
        AnimatePositionTo(target, MakeOptions(HashTweenTexts.Position, position, HashTweenTexts.Time, time));
    }

    public static void AnimatePositionTo(GameObject target, Hashtable options)
    {
        LaunchTo(target, options, HashTweenTexts.Position, HashTweenTexts.MoveKind);
    }

    public static void AnimatePositionFrom(GameObject target, Vector3 position, float time)
    {
        AnimatePositionFrom(target, MakeOptions(HashTweenTexts.Position, position, HashTweenTexts.Time, time));
    }

    public static void AnimatePositionFrom(GameObject target, Hashtable options)
    {
        options = NormaliseOptions(options);
        if (options == null || target == null)
        {
            LaunchTween(target, options);
            return;
        }
        Transform moved = target.transform;
        bool local = LocalOption(options, target);
        if (options.Contains(HashTweenTexts.Path))
        {
            object path = options[HashTweenTexts.Path];
            Vector3[] points;
            if (path is Vector3[])
                points = (Vector3[])((Vector3[])path).Clone();
            else if (path is Transform[] && System.Array.TrueForAll((Transform[])path, mark => mark != null))
                points = PathPositions((Transform[])path);
            else
                points = null;
            // Anything else is left to the path filler to report.
            if (points != null && points.Length > 0)
            {
                if (points[points.Length - 1] != moved.position)
                {
                    Vector3[] longer = new Vector3[points.Length + 1];
                    points.CopyTo(longer, 0);
                    longer[points.Length] = local ? moved.localPosition : moved.position;
                    points = longer;
                }
                if (local)
                    moved.localPosition = points[0];
                else
                    moved.position = points[0];
                options[HashTweenTexts.Path] = points;
            }
        }
        else
        {
            Vector3 prior = local ? moved.localPosition : moved.position;
            Vector3 start = FromStart(options, HashTweenTexts.Position, prior, target, 0);
            if (local)
                moved.localPosition = start;
            else
                moved.position = start;
            options[HashTweenTexts.Position] = prior;
        }
        LaunchNormalised(target, options, HashTweenTexts.MoveKind, HashTweenTexts.ToVariant);
    }

    public static void AnimatePositionAdd(GameObject target, Vector3 amount, float time)
    {
        AnimatePositionAdd(target, MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void AnimatePositionAdd(GameObject target, Hashtable options)
    {
        LaunchTransformTween(target, options, HashTweenTexts.MoveKind, HashTweenTexts.AddVariant);
    }

    public static void AnimateScaleTo(GameObject target, Vector3 scale, float time)
    {
        AnimateScaleTo(target, MakeOptions(HashTweenTexts.Scale, scale, HashTweenTexts.Time, time));
    }

    public static void AnimateScaleTo(GameObject target, Hashtable options)
    {
        LaunchTo(target, options, HashTweenTexts.Scale, HashTweenTexts.ScaleKind);
    }

    public static void AnimateScaleFrom(GameObject target, Vector3 scale, float time)
    {
        AnimateScaleFrom(target, MakeOptions(HashTweenTexts.Scale, scale, HashTweenTexts.Time, time));
    }

    public static void AnimateScaleFrom(GameObject target, Hashtable options)
    {
        options = NormaliseOptions(options);
        if (options == null || target == null)
        {
            LaunchTween(target, options);
            return;
        }
        Transform scaled = target.transform;
        Vector3 prior = scaled.localScale;
        scaled.localScale = FromStart(options, HashTweenTexts.Scale, prior, target, 1);
        options[HashTweenTexts.Scale] = prior;
        LaunchNormalised(target, options, HashTweenTexts.ScaleKind, HashTweenTexts.ToVariant);
    }

    public static void AnimateScaleAdd(GameObject target, Vector3 amount, float time)
    {
        AnimateScaleAdd(target, MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void AnimateScaleAdd(GameObject target, Hashtable options)
    {
        LaunchTransformTween(target, options, HashTweenTexts.ScaleKind, HashTweenTexts.AddVariant);
    }

    public static void AnimateScaleBy(GameObject target, Vector3 amount, float time)
    {
        AnimateScaleBy(target, MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void AnimateScaleBy(GameObject target, Hashtable options)
    {
        LaunchTransformTween(target, options, HashTweenTexts.ScaleKind, HashTweenTexts.ByVariant);
    }

    public static void AnimateRotationTo(GameObject target, Vector3 rotation, float time)
    {
        AnimateRotationTo(target, MakeOptions(HashTweenTexts.Rotation, rotation, HashTweenTexts.Time, time));
    }

    public static void AnimateRotationTo(GameObject target, Hashtable options)
    {
        LaunchTo(target, options, HashTweenTexts.Rotation, HashTweenTexts.RotateKind);
    }

    public static void AnimateRotationFrom(GameObject target, Vector3 rotation, float time)
    {
        AnimateRotationFrom(target, MakeOptions(HashTweenTexts.Rotation, rotation, HashTweenTexts.Time, time));
    }

    public static void AnimateRotationFrom(GameObject target, Hashtable options)
    {
        options = NormaliseOptions(options);
        if (options == null || target == null)
        {
            LaunchTween(target, options);
            return;
        }
        Transform turned = target.transform;
        bool local = LocalOption(options, target);
        Vector3 prior = local ? turned.localEulerAngles : turned.eulerAngles;
        Vector3 start = FromStart(options, HashTweenTexts.Rotation, prior, target, 2);
        if (local)
            turned.localEulerAngles = start;
        else
            turned.eulerAngles = start;
        options[HashTweenTexts.Rotation] = prior;
        LaunchNormalised(target, options, HashTweenTexts.RotateKind, HashTweenTexts.ToVariant);
    }

    public static void AnimateRotationAdd(GameObject target, Vector3 amount, float time)
    {
        AnimateRotationAdd(target, MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void AnimateRotationAdd(GameObject target, Hashtable options)
    {
        LaunchTransformTween(target, options, HashTweenTexts.RotateKind, HashTweenTexts.AddVariant);
    }

    public static void AnimateRotationBy(GameObject target, Vector3 amount, float time)
    {
        AnimateRotationBy(target, MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void AnimateRotationBy(GameObject target, Hashtable options)
    {
        LaunchTransformTween(target, options, HashTweenTexts.RotateKind, HashTweenTexts.ByVariant);
    }

    public static void AnimatePositionShake(GameObject target, Vector3 amount, float time)
    {
        AnimatePositionShake(target, MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void AnimatePositionShake(GameObject target, Hashtable options)
    {
        LaunchTransformTween(target, options, HashTweenTexts.ShakeKind, HashTweenTexts.Position);
    }

    public static void AnimateScaleShake(GameObject target, Vector3 amount, float time)
    {
        AnimateScaleShake(target, MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void AnimateScaleShake(GameObject target, Hashtable options)
    {
        LaunchTransformTween(target, options, HashTweenTexts.ShakeKind, HashTweenTexts.Scale);
    }

    public static void AnimateRotationShake(GameObject target, Vector3 amount, float time)
    {
        AnimateRotationShake(target, MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void AnimateRotationShake(GameObject target, Hashtable options)
    {
        LaunchTransformTween(target, options, HashTweenTexts.ShakeKind, HashTweenTexts.Rotation);
    }

    static void LaunchPunch(GameObject target, Hashtable options, string variantText)
    {
        options = NormaliseOptions(options);
        if (options == null)
            return;
        options[HashTweenTexts.Ease] = EaseKind.Punch;
        LaunchNormalised(target, options, HashTweenTexts.PunchKind, variantText);
    }

    public static void AnimatePositionPunch(GameObject target, Vector3 amount, float time)
    {
        AnimatePositionPunch(target, MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void AnimatePositionPunch(GameObject target, Hashtable options)
    {
        LaunchPunch(target, options, HashTweenTexts.Position);
    }

    public static void AnimateRotationPunch(GameObject target, Vector3 amount, float time)
    {
        AnimateRotationPunch(target, MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void AnimateRotationPunch(GameObject target, Hashtable options)
    {
        LaunchPunch(target, options, HashTweenTexts.Rotation);
    }

    public static void AnimateScalePunch(GameObject target, Vector3 amount, float time)
    {
        AnimateScalePunch(target, MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void AnimateScalePunch(GameObject target, Hashtable options)
    {
        LaunchPunch(target, options, HashTweenTexts.Scale);
    }
}
