using System.Collections;
using VeltoEngine;

// The late turn of moving tweens toward their look target, a damped approach of the facing.
public partial class HashTweenComponent
{
    private static readonly float TimeLookShare = 0.15F;

    void LateUpdate()
    {
        if (!running || options == null || !options.Contains(HashTweenTexts.LookTarget))
            return;
        if (kind == HashTweenTexts.MoveKind || kind == HashTweenTexts.ShakeKind || kind == HashTweenTexts.PunchKind)
            ApproachLook(gameObject, options);
    }

    public static void ApproachLook(GameObject target, Hashtable options)
    {
        if (target == null || options == null)
            return;
        NormaliseOptions(options);
        float smoothing = TweenDefaults.smoothingTime;
        if (options.Contains(HashTweenTexts.LookTime))
            smoothing = ReadTableOption(options, HashTweenTexts.LookTime, 0F, target) * TweenDefaults.smoothingFraction;
        else if (options.Contains(HashTweenTexts.Time))
            smoothing = ReadTableOption(options, HashTweenTexts.Time, 0F, target) * TimeLookShare * TweenDefaults.smoothingFraction;
        Transform turned = target.transform;
        Vector3 start = turned.eulerAngles;
        if (!options.Contains(HashTweenTexts.LookTarget))
        {
            Debug.LogError(HashTweenTexts.NoLookTarget + target.name);
            return;
        }
        TurnToward(turned, options[HashTweenTexts.LookTarget], UpOption(options));
        Vector3 end = turned.eulerAngles;
        turned.eulerAngles = start;
        float vx = 0F, vy = 0F, vz = 0F;
        Vector3 approached = new Vector3(Mathf.DampTowardsAngle(start.x, end.x, ref vx, smoothing),
                                         Mathf.DampTowardsAngle(start.y, end.y, ref vy, smoothing),
                                         Mathf.DampTowardsAngle(start.z, end.z, ref vz, smoothing));
        turned.eulerAngles = approached;
        if (options.Contains(HashTweenTexts.Axis))
            turned.eulerAngles = KeepAxis(start, turned.eulerAngles, options[HashTweenTexts.Axis] as string);
    }
}
