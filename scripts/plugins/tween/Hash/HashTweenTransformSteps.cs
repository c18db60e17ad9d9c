using VeltoEngine;

// Apply steps of the path, move-to, scale and rotate-by tweens and of the shake and punch tweens.
// Steps that move or turn a rigid-body object put the transform back and hand the new pose to the
// rigid body.
public partial class HashTweenComponent
{
    void HandOverPosition()
    {
        valueAfterStep = transform.position;
        if (usePhysics)
        {
            transform.position = valueBeforeStep;
            rigidbody.MovePosition(valueAfterStep);
        }
    }

    void HandOverRotation()
    {
        valueAfterStep = transform.eulerAngles;
        if (usePhysics)
        {
            transform.eulerAngles = valueBeforeStep;
            rigidbody.MoveRotation(Quaternion.Euler(valueAfterStep));
        }
    }

    void EaseCurrentSlot()
    {
        vector3Slots[2].x = easeFunction(vector3Slots[0].x, vector3Slots[1].x, progress);
        vector3Slots[2].y = easeFunction(vector3Slots[0].y, vector3Slots[1].y, progress);
        vector3Slots[2].z = easeFunction(vector3Slots[0].z, vector3Slots[1].z, progress);
    }

    void SetPosition(Transform moved, Vector3 position)
    {
        if (useLocalSpace)
            moved.localPosition = position;
        else
            moved.position = position;
    }

    public void StepPathMove()
    {
        Transform moved = transform;
        valueBeforeStep = moved.position;
        float t = easeFunction(0F, 1F, progress);
        SetPosition(moved, pathSpline.Sample(Mathf.Clamp(t, 0F, 1F)));
        if (true.Equals(options[HashTweenTexts.FacePath]))
        {
            object ahead = options[HashTweenTexts.LookAhead];
            float lead = ahead is float ? (float)ahead : TweenDefaults.pathLookAhead;
            float t2 = easeFunction(0F, 1F, Mathf.Min(1F, progress + lead));
            options[HashTweenTexts.LookTarget] = pathSpline.Sample(Mathf.Clamp(t2, 0F, 1F));
        }
        HandOverPosition();
    }

    public void StepMoveTo()
    {
        Transform moved = transform;
        valueBeforeStep = moved.position;
        EaseCurrentSlot();
        SetPosition(moved, vector3Slots[2]);
        if (progress == 1F)
            SetPosition(moved, vector3Slots[1]);
        HandOverPosition();
    }

    public void StepScale()
    {
        EaseCurrentSlot();
        transform.localScale = vector3Slots[2];
        if (progress == 1F)
            transform.localScale = vector3Slots[1];
    }

    public void StepRotateBy()
    {
        Transform turned = transform;
        valueBeforeStep = turned.eulerAngles;
        EaseCurrentSlot();
        turned.Rotate(vector3Slots[2] - vector3Slots[3], moveSpace);
        vector3Slots[3] = vector3Slots[2];
        HandOverRotation();
    }

    // A fresh offset within the amplitude shrunk by the progress left.
    void DrawShakeOffset()
    {
        float left = 1F - progress;
        vector3Slots[2].x = Random.Range(-vector3Slots[1].x * left, vector3Slots[1].x * left);
        vector3Slots[2].y = Random.Range(-vector3Slots[1].y * left, vector3Slots[1].y * left);
        vector3Slots[2].z = Random.Range(-vector3Slots[1].z * left, vector3Slots[1].z * left);
    }

    void DrawPunchOffset()
    {
        vector3Slots[2].x = PunchAxis(vector3Slots[1].x, vector3Slots[2].x);
        vector3Slots[2].y = PunchAxis(vector3Slots[1].y, vector3Slots[2].y);
        vector3Slots[2].z = PunchAxis(vector3Slots[1].z, vector3Slots[2].z);
    }

    float PunchAxis(float amplitude, float kept)
    {
        if (amplitude > 0F)
            return PunchCurve(amplitude, progress);
        if (amplitude < 0F)
            return -PunchCurve(-amplitude, progress);
        return kept;
    }

    public void StepShakePosition()
    {
        Transform shaken = transform;
        Vector3 saved = Vector3.zero;
        valueBeforeStep = useLocalSpace ? shaken.localPosition : shaken.position;
        bool looking = options.Contains(HashTweenTexts.LookTarget);
        if (looking)
        {
            saved = shaken.eulerAngles;
            shaken.eulerAngles = vector3Slots[3];
        }
        SetPosition(shaken, vector3Slots[0]);
        DrawShakeOffset();
        if (useLocalSpace)
            shaken.localPosition = shaken.localPosition + vector3Slots[2];
        else
            shaken.position = shaken.position + vector3Slots[2];
        if (looking)
            shaken.eulerAngles = saved;
        valueAfterStep = shaken.position;
        if (usePhysics)
        {
            // The rigid body takes the shaken pose; the transform goes back to where it was.
            SetPosition(shaken, valueBeforeStep);
            rigidbody.MovePosition(valueAfterStep);
        }
    }

    public void StepShakeScale()
    {
        Transform shaken = transform;
        shaken.localScale = vector3Slots[0];
        DrawShakeOffset();
        shaken.localScale = shaken.localScale + vector3Slots[2];
    }

    public void StepShakeRotation()
    {
        Transform shaken = transform;
        valueBeforeStep = shaken.eulerAngles;
        shaken.eulerAngles = vector3Slots[0];
        DrawShakeOffset();
        shaken.Rotate(vector3Slots[2], moveSpace);
        HandOverRotation();
    }

    public void StepPunchPosition()
    {
        Transform punched = transform;
        valueBeforeStep = punched.position;
        Vector3 saved = Vector3.zero;
        bool looking = options.Contains(HashTweenTexts.LookTarget);
        if (looking)
        {
            saved = punched.eulerAngles;
            punched.eulerAngles = vector3Slots[4];
        }
        DrawPunchOffset();
        punched.Translate(vector3Slots[2] - vector3Slots[3], moveSpace);
        vector3Slots[3] = vector3Slots[2];
        if (looking)
            punched.eulerAngles = saved;
        HandOverPosition();
    }

    public void StepPunchRotation()
    {
        Transform punched = transform;
        valueBeforeStep = punched.eulerAngles;
        DrawPunchOffset();
        punched.Rotate(vector3Slots[2] - vector3Slots[3], moveSpace);
        vector3Slots[3] = vector3Slots[2];
        HandOverRotation();
    }

    public void StepPunchScale()
    {
        DrawPunchOffset();
        transform.localScale = vector3Slots[0] + vector3Slots[2];
    }
}
