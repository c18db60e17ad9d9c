using System.Collections;
using VeltoEngine;

// The rotate-to and move-by tweens that the facing-from and warm-up entry points launch: their
// apply steps, with the rigid-body hand-over of tweens in rigid-body mode.
public partial class HashTweenComponent
{
    public static void AnimatePositionBy(GameObject target, Vector3 amount, float time)
    {
        AnimatePositionBy(target, MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void AnimatePositionBy(GameObject target, Hashtable options)
    {
        options = NormaliseOptions(options);
        if (options == null)
            return;
        options[HashTweenTexts.Kind] = HashTweenTexts.MoveKind;
        options[HashTweenTexts.Variant] = HashTweenTexts.ByVariant;
        LaunchTween(target, options);
    }

    // A move of no distance in no time.
    public static void WarmUp(GameObject target)
    {
        AnimatePositionBy(target, Vector3.zero, 0F);
    }

    public static void AnimateFacingFrom(GameObject target, Vector3 lookTarget, float time)
    {
        AnimateFacingFrom(target, MakeOptions(HashTweenTexts.LookTarget, lookTarget, HashTweenTexts.Time, time));
    }

    // Faces the look target at once and turns back to where the object faced before.
    public static void AnimateFacingFrom(GameObject target, Hashtable options)
    {
        options = NormaliseOptions(options);
        if (options == null || target == null)
        {
            LaunchTween(target, options);
            return;
        }
        Transform turned = target.transform;
        Vector3 prior = turned.eulerAngles;
        TurnToward(turned, options[HashTweenTexts.LookTarget], UpOption(options));
        if (options.Contains(HashTweenTexts.Axis))
            turned.eulerAngles = KeepAxis(prior, turned.eulerAngles, options[HashTweenTexts.Axis] as string);
        options[HashTweenTexts.Rotation] = prior;
        options[HashTweenTexts.Kind] = HashTweenTexts.RotateKind;
        options[HashTweenTexts.Variant] = HashTweenTexts.ToVariant;
        LaunchTween(target, options);
    }

    public void StepRotateTo()
    {
        Transform turned = transform;
        valueBeforeStep = turned.eulerAngles;
        vector3Slots[2].x = easeFunction(vector3Slots[0].x, vector3Slots[1].x, progress);
        vector3Slots[2].y = easeFunction(vector3Slots[0].y, vector3Slots[1].y, progress);
        vector3Slots[2].z = easeFunction(vector3Slots[0].z, vector3Slots[1].z, progress);
        SetRotation(turned, vector3Slots[2]);
        if (progress == 1F)
            SetRotation(turned, vector3Slots[1]);
        valueAfterStep = turned.eulerAngles;
        if (usePhysics)
        {
            turned.eulerAngles = valueBeforeStep;
            rigidbody.MoveRotation(Quaternion.Euler(valueAfterStep));
        }
    }

    void SetRotation(Transform turned, Vector3 angles)
    {
        if (useLocalSpace)
            turned.localRotation = Quaternion.Euler(angles);
        else
            turned.rotation = Quaternion.Euler(angles);
    }

    public void StepMoveBy()
    {
        Transform moved = transform;
        valueBeforeStep = moved.position;
        bool looking = options.Contains(HashTweenTexts.LookTarget);
        Vector3 saved = Vector3.zero;
        // The move runs along the axes the object had at the start, however the look turns it.
        if (looking)
        {
            saved = moved.eulerAngles;
            moved.eulerAngles = vector3Slots[4];
        }
        vector3Slots[2].x = easeFunction(vector3Slots[0].x, vector3Slots[1].x, progress);
        vector3Slots[2].y = easeFunction(vector3Slots[0].y, vector3Slots[1].y, progress);
        vector3Slots[2].z = easeFunction(vector3Slots[0].z, vector3Slots[1].z, progress);
        moved.Translate(vector3Slots[2] - vector3Slots[3], moveSpace);
        vector3Slots[3] = vector3Slots[2];
        if (looking)
            moved.eulerAngles = saved;
        valueAfterStep = moved.position;
        if (usePhysics)
        {
            moved.position = valueBeforeStep;
            rigidbody.MovePosition(valueAfterStep);
        }
    }
}
