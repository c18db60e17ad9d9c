using VeltoEngine;

// Start and end slots of the move, scale, rotate, shake and punch tweens, read once when the tween
// starts. An option of the wrong type is reported and retires the tween before it runs.
public partial class HashTweenComponent
{
    public CatmullRomPath pathSpline;

    // False, reported and retired, when the option is present with another type.
    bool TryOption<T>(string key, ref T value)
    {
        object found = options[key];
        if (found == null)
            return true;
        if (found is T)
        {
            value = (T)found;
            return true;
        }
        Debug.LogError(string.Format(HashTweenTexts.BadValueOption, key, gameObject.name, found.GetType().Name, typeof(T).Name));
        RetireTween();
        return false;
    }

    // An absolute end: a transform (read by the kind), a vector, any other value keeps the start;
    // without the option, the axis options set their components.
    bool ReadAbsoluteEnd(string key, int read)
    {
        if (!options.Contains(key))
            return ReadAxes(ref vector3Slots[1]);
        object value = options[key];
        Transform other = value as Transform;
        if (other != null)
            vector3Slots[1] = read == 0 ? other.position : read == 1 ? other.localScale : other.eulerAngles;
        else if (value is Vector3)
            vector3Slots[1] = (Vector3)value;
        return true;
    }

    bool ReadAxes(ref Vector3 end)
    {
        return TryOption(HashTweenTexts.X, ref end.x) && TryOption(HashTweenTexts.Y, ref end.y) &&
               TryOption(HashTweenTexts.Z, ref end.z);
    }

    // A relative amount: the amount option whole, else the axis options present (mask bits x, y, z).
    bool ReadAmount(out Vector3 amount, out int present)
    {
        amount = Vector3.zero;
        present = 0;
        if (options.Contains(HashTweenTexts.Amount))
        {
            present = 7;
            return TryOption(HashTweenTexts.Amount, ref amount);
        }
        if (!ReadAxes(ref amount))
            return false;
        present = (options.Contains(HashTweenTexts.X) ? 1 : 0) | (options.Contains(HashTweenTexts.Y) ? 2 : 0) |
                  (options.Contains(HashTweenTexts.Z) ? 4 : 0);
        return true;
    }

    bool FacePathWanted()
    {
        bool facing = false;
        return TryOption(HashTweenTexts.FacePath, ref facing) && facing;
    }

    bool SpeedDuration(float distance)
    {
        float speed = 0F;
        if (!TryOption(HashTweenTexts.Speed, ref speed))
            return false;
        if (options.Contains(HashTweenTexts.Speed))
            duration = Mathf.Abs(distance) / speed;
        return true;
    }

    public void FillMoveToSlots()
    {
        Transform moved = transform;
        vector3Slots = new Vector3[3];
        vector3Slots[0] = vector3Slots[1] = useLocalSpace ? moved.localPosition : moved.position;
        if (!ReadAbsoluteEnd(HashTweenTexts.Position, 0))
            return;
        bool facing = FacePathWanted();
        if (retired)
            return;
        if (facing)
            options[HashTweenTexts.LookTarget] = vector3Slots[1];
        SpeedDuration(Vector3.Distance(vector3Slots[0], vector3Slots[1]));
    }

    public void FillMoveBySlots()
    {
        Transform moved = transform;
        vector3Slots = new Vector3[5];
        vector3Slots[0] = vector3Slots[1] = vector3Slots[3] = moved.position;
        vector3Slots[4] = moved.eulerAngles;
        Vector3 amount;
        int present;
        if (!ReadAmount(out amount, out present))
            return;
        vector3Slots[1] = vector3Slots[0] + amount;
        bool facing = FacePathWanted();
        if (retired)
            return;
        if (facing)
            options[HashTweenTexts.LookTarget] = vector3Slots[1];
        SpeedDuration(Vector3.Distance(vector3Slots[0], vector3Slots[1]));
    }

    public void FillScaleToSlots()
    {
        vector3Slots = new Vector3[3];
        vector3Slots[0] = vector3Slots[1] = transform.localScale;
        if (ReadAbsoluteEnd(HashTweenTexts.Scale, 1))
            SpeedDuration(Vector3.Distance(vector3Slots[0], vector3Slots[1]));
    }

    public void FillScaleBySlots()
    {
        vector3Slots = new Vector3[3];
        vector3Slots[0] = vector3Slots[1] = transform.localScale;
        Vector3 amount;
        int present;
        if (!ReadAmount(out amount, out present))
            return;
        if ((present & 1) != 0)
            vector3Slots[1].x = vector3Slots[1].x * amount.x;
        if ((present & 2) != 0)
            vector3Slots[1].y = vector3Slots[1].y * amount.y;
        if ((present & 4) != 0)
            vector3Slots[1].z = vector3Slots[1].z * amount.z;
        SpeedDuration(Vector3.Distance(vector3Slots[0], vector3Slots[1]));
    }

    public void FillScaleAddSlots()
    {
        vector3Slots = new Vector3[3];
        vector3Slots[0] = vector3Slots[1] = transform.localScale;
        Vector3 amount;
        int present;
        if (!ReadAmount(out amount, out present))
            return;
        vector3Slots[1] = vector3Slots[1] + amount;
        SpeedDuration(Vector3.Distance(vector3Slots[0], vector3Slots[1]));
    }

    public void FillRotateToSlots()
    {
        Transform turned = transform;
        vector3Slots = new Vector3[3];
        vector3Slots[0] = vector3Slots[1] = useLocalSpace ? turned.localEulerAngles : turned.eulerAngles;
        if (!ReadAbsoluteEnd(HashTweenTexts.Rotation, 2))
            return;
        vector3Slots[1].x = ShortestAngleLerp(vector3Slots[0].x, vector3Slots[1].x, 1F);
        vector3Slots[1].y = ShortestAngleLerp(vector3Slots[0].y, vector3Slots[1].y, 1F);
        vector3Slots[1].z = ShortestAngleLerp(vector3Slots[0].z, vector3Slots[1].z, 1F);
        SpeedDuration(Vector3.Distance(vector3Slots[0], vector3Slots[1]));
    }

    public void FillRotateAddSlots()
    {
        FillRotateRelative(1F);
    }

    // The amount counts whole turns.
    public void FillRotateBySlots()
    {
        FillRotateRelative(360F);
    }

    void FillRotateRelative(float unit)
    {
        vector3Slots = new Vector3[4];
        vector3Slots[0] = vector3Slots[1] = vector3Slots[3] = transform.eulerAngles;
        Vector3 amount;
        int present;
        if (!ReadAmount(out amount, out present))
            return;
        vector3Slots[1].x = vector3Slots[1].x + unit * amount.x;
        vector3Slots[1].y = vector3Slots[1].y + unit * amount.y;
        vector3Slots[1].z = vector3Slots[1].z + unit * amount.z;
        SpeedDuration(Vector3.Distance(vector3Slots[0], vector3Slots[1]));
    }

    // Shake and punch: start value, amplitude, work slots; no speed, no facing.
    void FillDisturbSlots(int length, Vector3 start)
    {
        vector3Slots = new Vector3[length];
        vector3Slots[0] = start;
        Vector3 amount;
        int present;
        if (ReadAmount(out amount, out present))
            vector3Slots[1] = amount;
    }

    public void FillShakePositionSlots()
    {
        Transform shaken = transform;
        FillDisturbSlots(4, useLocalSpace ? shaken.localPosition : shaken.position);
        vector3Slots[3] = shaken.eulerAngles;
    }

    public void FillShakeScaleSlots()
    {
        FillDisturbSlots(3, transform.localScale);
    }

    public void FillShakeRotationSlots()
    {
        FillDisturbSlots(3, transform.eulerAngles);
    }

    public void FillPunchPositionSlots()
    {
        Transform punched = transform;
        FillDisturbSlots(5, punched.position);
        vector3Slots[4] = punched.eulerAngles;
    }

    public void FillPunchRotationSlots()
    {
        FillDisturbSlots(4, transform.eulerAngles);
    }

    public void FillPunchScaleSlots()
    {
        FillDisturbSlots(3, transform.localScale);
    }

    public void FillPathMoveSlots()
    {
        Transform moved = transform;
        object path = options[HashTweenTexts.Path];
        Vector3[] supplied;
        if (path is Vector3[])
        {
            supplied = (Vector3[])((Vector3[])path).Clone();
        }
        else if (path is Transform[])
        {
            Transform[] marks = (Transform[])path;
            supplied = new Vector3[marks.Length];
            for (int i = 0; i < marks.Length; i++)
            {
                if (marks[i] == null)
                {
                    Debug.LogError(string.Format(HashTweenTexts.BadPath, HashTweenTexts.NoName, gameObject.name));
                    RetireTween();
                    return;
                }
                supplied[i] = marks[i].position;
            }
        }
        else
        {
            Debug.LogError(string.Format(HashTweenTexts.BadPath, path == null ? HashTweenTexts.NoName : path.GetType().Name,
                                         gameObject.name));
            RetireTween();
            return;
        }
        if (supplied.Length == 0)
        {
            Debug.LogError(HashTweenTexts.EmptyPath + gameObject.name);
            RetireTween();
            return;
        }
        if (supplied.Length == 1)
        {
            // Retired, but the slots are still made so nothing else trips over them.
            Debug.LogError(HashTweenTexts.SinglePointPath + gameObject.name);
            RetireTween();
        }
        bool leadInAllowed = true;
        if (!TryOption(HashTweenTexts.PathLeadIn, ref leadInAllowed))
            return;
        Vector3 current = useLocalSpace ? moved.localPosition : moved.position;
        bool leadIn = current != supplied[0] && leadInAllowed;
        int n = supplied.Length + (leadIn ? 3 : 2);
        vector3Slots = new Vector3[n];
        if (leadIn)
            vector3Slots[1] = current;
        System.Array.Copy(supplied, 0, vector3Slots, leadIn ? 2 : 1, supplied.Length);
        vector3Slots[0] = vector3Slots[1] + (vector3Slots[1] - vector3Slots[2]);
        vector3Slots[n - 1] = vector3Slots[n - 2] + (vector3Slots[n - 2] - vector3Slots[n - 3]);
        if (vector3Slots[1] == vector3Slots[n - 2])
        {
            vector3Slots[0] = vector3Slots[n - 3];
            vector3Slots[n - 1] = vector3Slots[2];
        }
        pathSpline = new CatmullRomPath(vector3Slots);
        float speed = 0F;
        if (TryOption(HashTweenTexts.Speed, ref speed) && options.Contains(HashTweenTexts.Speed))
            duration = MeasurePath(vector3Slots) / speed;
    }
}
