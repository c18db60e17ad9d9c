using System.Collections;
using VeltoEngine;

// One frame's step of a value or an object property toward a target, called every frame with the
// same target. The object forms use critically damped smoothing with a velocity that starts at 0
// on every call; nothing is kept between calls. An option of the wrong type is reported and stops
// the step where it is.
public partial class HashTweenComponent
{
    public static float ApproachFloat(float current, float target, float speed)
    {
        float deltaTime = Time.deltaTime;
        return current + (target - current) * speed * deltaTime;
    }

    public static Vector2 ApproachVector2(Vector2 current, Vector2 target, float speed)
    {
        return current + (target - current) * speed * Time.deltaTime;
    }

    public static Vector3 ApproachVector3(Vector3 current, Vector3 target, float speed)
    {
        return current + (target - current) * speed * Time.deltaTime;
    }

    public static Rect ApproachRect(Rect current, Rect target, float speed)
    {
        float x = ApproachFloat(current.x, target.x, speed);
        float y = ApproachFloat(current.y, target.y, speed);
        float width = ApproachFloat(current.width, target.width, speed);
        float height = ApproachFloat(current.height, target.height, speed);
        return new Rect(x, y, width, height);
    }

    // False, reported, when the option is present with another type.
    static bool TryTableOption<T>(Hashtable table, string key, ref T value, GameObject owner)
    {
        object found = table[key];
        if (found == null)
            return true;
        if (found is T)
        {
            value = (T)found;
            return true;
        }
        Debug.LogError(string.Format(HashTweenTexts.BadValueOption, key, owner.name, found.GetType().Name, typeof(T).Name));
        return false;
    }

    static bool ApproachTime(Hashtable options, GameObject owner, out float smoothing)
    {
        smoothing = TweenDefaults.smoothingTime;
        if (!options.Contains(HashTweenTexts.Time))
            return true;
        float time = 0F;
        if (!TryTableOption(options, HashTweenTexts.Time, ref time, owner))
            return false;
        smoothing = time * TweenDefaults.smoothingFraction;
        return true;
    }

    static bool ApproachLocal(Hashtable options, GameObject owner, out bool local)
    {
        local = TweenDefaults.useLocalSpace;
        return TryTableOption(options, HashTweenTexts.Local, ref local, owner);
    }

    static float Smooth(float current, float target, float smoothing)
    {
        float velocity = 0F;
        return Mathf.DampTowards(current, target, ref velocity, smoothing);
    }

    static float SmoothAngle(float current, float target, float smoothing)
    {
        float velocity = 0F;
        return Mathf.DampTowardsAngle(current, target, ref velocity, smoothing);
    }

    static bool ReadTableAxes(Hashtable options, ref Vector3 value, GameObject owner)
    {
        return TryTableOption(options, HashTweenTexts.X, ref value.x, owner) &&
               TryTableOption(options, HashTweenTexts.Y, ref value.y, owner) &&
               TryTableOption(options, HashTweenTexts.Z, ref value.z, owner);
    }

    public static void ApproachColor(GameObject target, Color color, float time)
    {
        ApproachColor(target, MakeOptions(HashTweenTexts.Color, color, HashTweenTexts.Time, time));
    }

    // The whole hierarchy below the object first, unless the include children option says no.
    public static void ApproachColor(GameObject target, Hashtable options)
    {
        if (target == null || options == null)
            return;
        NormaliseOptions(options);
        bool children = true;
        if (!TryTableOption(options, HashTweenTexts.IncludeChildren, ref children, target))
            return;
        if (children)
        {
            Transform parent = target.transform;
            for (int i = 0; i < parent.childCount; i++)
                ApproachColor(parent.GetChild(i).gameObject, options);
        }
        float smoothing;
        if (!ApproachTime(options, target, out smoothing))
            return;
        Color[] slots = new Color[4];
        slots[0] = slots[1] = ReadObjectColor(target);
        if (options.Contains(HashTweenTexts.Color))
        {
            if (!TryTableOption(options, HashTweenTexts.Color, ref slots[1], target))
                return;
        }
        else if (!TryTableOption(options, HashTweenTexts.R, ref slots[1].r, target) ||
                 !TryTableOption(options, HashTweenTexts.G, ref slots[1].g, target) ||
                 !TryTableOption(options, HashTweenTexts.B, ref slots[1].b, target) ||
                 !TryTableOption(options, HashTweenTexts.A, ref slots[1].a, target))
        {
            return;
        }
        slots[3].r = Smooth(slots[0].r, slots[1].r, smoothing);
        slots[3].g = Smooth(slots[0].g, slots[1].g, smoothing);
        slots[3].b = Smooth(slots[0].b, slots[1].b, smoothing);
        slots[3].a = Smooth(slots[0].a, slots[1].a, smoothing);
        WriteObjectColor(target, slots[3]);
    }

    public static void ApproachAlpha(GameObject target, float alpha, float time)
    {
        ApproachAlpha(target, MakeOptions(HashTweenTexts.Alpha, alpha, HashTweenTexts.Time, time));
    }

    public static void ApproachAlpha(GameObject target, Hashtable options)
    {
        if (options == null)
            return;
        options[HashTweenTexts.A] = options[HashTweenTexts.Alpha];
        ApproachColor(target, options);
    }

    public static void ApproachAudio(GameObject target, float volume, float pitch, float time)
    {
        ApproachAudio(target, MakeOptions(HashTweenTexts.Volume, volume, HashTweenTexts.Pitch, pitch, HashTweenTexts.Time, time));
    }

    public static void ApproachAudio(GameObject target, Hashtable options)
    {
        if (target == null || options == null)
            return;
        NormaliseOptions(options);
        float smoothing;
        if (!ApproachTime(options, target, out smoothing))
            return;
        AudioSource source = null;
        if (options.Contains(HashTweenTexts.AudioSource))
        {
            if (!TryTableOption(options, HashTweenTexts.AudioSource, ref source, target))
                return;
        }
        else
        {
            source = target.audio;
        }
        if (source == null)
        {
            Debug.LogError(HashTweenTexts.ApproachNoAudio + target.name);
            return;
        }
        Vector2[] slots = new Vector2[4];
        slots[0] = slots[1] = new Vector2(source.volume, source.pitch);
        if (!TryTableOption(options, HashTweenTexts.Volume, ref slots[1].x, target) ||
            !TryTableOption(options, HashTweenTexts.Pitch, ref slots[1].y, target))
            return;
        slots[3].x = SmoothAngle(slots[0].x, slots[1].x, smoothing);
        slots[3].y = SmoothAngle(slots[0].y, slots[1].y, smoothing);
        source.volume = slots[3].x;
        source.pitch = slots[3].y;
    }

    public static void ApproachRotation(GameObject target, Vector3 rotation, float time)
    {
        ApproachRotation(target, MakeOptions(HashTweenTexts.Rotation, rotation, HashTweenTexts.Time, time));
    }

    public static void ApproachRotation(GameObject target, Hashtable options)
    {
        if (target == null || options == null)
            return;
        NormaliseOptions(options);
        Transform turned = target.transform;
        Vector3 before = turned.eulerAngles;
        float smoothing;
        bool local;
        if (!ApproachTime(options, target, out smoothing) || !ApproachLocal(options, target, out local))
            return;
        Vector3[] slots = new Vector3[4];
        slots[0] = local ? turned.localEulerAngles : turned.eulerAngles;
        object rotation = options[HashTweenTexts.Rotation];
        Transform other = rotation as Transform;
        if (other != null)
            slots[1] = other.eulerAngles;
        else if (rotation is Vector3)
            slots[1] = (Vector3)rotation;
        slots[3].x = SmoothAngle(slots[0].x, slots[1].x, smoothing);
        slots[3].y = SmoothAngle(slots[0].y, slots[1].y, smoothing);
        slots[3].z = SmoothAngle(slots[0].z, slots[1].z, smoothing);
        if (local)
            turned.localEulerAngles = slots[3];
        else
            turned.eulerAngles = slots[3];
        Rigidbody body = target.rigidbody;
        if (body != null)
        {
            Vector3 after = turned.eulerAngles;
            turned.eulerAngles = before;
            body.MoveRotation(Quaternion.Euler(after));
        }
    }

    public static void ApproachScale(GameObject target, Vector3 scale, float time)
    {
        ApproachScale(target, MakeOptions(HashTweenTexts.Scale, scale, HashTweenTexts.Time, time));
    }

    public static void ApproachScale(GameObject target, Hashtable options)
    {
        if (target == null || options == null)
            return;
        NormaliseOptions(options);
        float smoothing;
        if (!ApproachTime(options, target, out smoothing))
            return;
        Transform scaled = target.transform;
        Vector3[] slots = new Vector3[4];
        slots[0] = slots[1] = scaled.localScale;
        if (options.Contains(HashTweenTexts.Scale))
        {
            object scale = options[HashTweenTexts.Scale];
            Transform other = scale as Transform;
            if (other != null)
                slots[1] = other.localScale;
            else if (scale is Vector3)
                slots[1] = (Vector3)scale;
        }
        else if (!ReadTableAxes(options, ref slots[1], target))
        {
            return;
        }
        slots[3].x = Smooth(slots[0].x, slots[1].x, smoothing);
        slots[3].y = Smooth(slots[0].y, slots[1].y, smoothing);
        slots[3].z = Smooth(slots[0].z, slots[1].z, smoothing);
        scaled.localScale = slots[3];
    }

    public static void ApproachPosition(GameObject target, Vector3 position, float time)
    {
        ApproachPosition(target, MakeOptions(HashTweenTexts.Position, position, HashTweenTexts.Time, time));
    }

    public static void ApproachPosition(GameObject target, Hashtable options)
    {
        if (target == null || options == null)
            return;
        NormaliseOptions(options);
        Transform moved = target.transform;
        Vector3 before = moved.position;
        float smoothing;
        bool local;
        if (!ApproachTime(options, target, out smoothing) || !ApproachLocal(options, target, out local))
            return;
        Vector3[] slots = new Vector3[4];
        slots[0] = slots[1] = local ? moved.localPosition : moved.position;
        if (options.Contains(HashTweenTexts.Position))
        {
            object position = options[HashTweenTexts.Position];
            Transform other = position as Transform;
            if (other != null)
                slots[1] = other.position;
            else if (position is Vector3)
                slots[1] = (Vector3)position;
        }
        else if (!ReadTableAxes(options, ref slots[1], target))
        {
            return;
        }
        slots[3].x = Smooth(slots[0].x, slots[1].x, smoothing);
        slots[3].y = Smooth(slots[0].y, slots[1].y, smoothing);
        slots[3].z = Smooth(slots[0].z, slots[1].z, smoothing);
        bool facing = false;
        if (!TryTableOption(options, HashTweenTexts.FacePath, ref facing, target))
            return;
        if (facing)
            options[HashTweenTexts.LookTarget] = slots[3];
        if (options.Contains(HashTweenTexts.LookTarget))
            ApproachLook(target, options);
        if (local)
            moved.localPosition = slots[3];
        else
            moved.position = slots[3];
        Rigidbody body = target.rigidbody;
        if (body != null)
        {
            Vector3 after = moved.position;
            moved.position = before;
            body.MovePosition(after);
        }
    }

    public static void ApproachLook(GameObject target, Vector3 lookTarget, float time)
    {
        ApproachLook(target, MakeOptions(HashTweenTexts.LookTarget, lookTarget, HashTweenTexts.Time, time));
    }
}
