using System.Collections;
using VeltoEngine;

// Slot filling when a tween starts: start and end values from the object and the table, and the
// apply step of the kind and variant.
public partial class HashTweenComponent
{
    public void FillSlots()
    {
        bool needsCurve = true;
        switch (kind)
        {
            case HashTweenTexts.ValueKind:
                switch (variant)
                {
                    case HashTweenTexts.FloatVariant: FillFloatValueSlots(); applyStep = StepFloatValue; break;
                    case HashTweenTexts.Vector2Variant: FillVector2ValueSlots(); applyStep = StepVector2Value; break;
                    case HashTweenTexts.Vector3Variant: FillVector3ValueSlots(); applyStep = StepVector3Value; break;
                    case HashTweenTexts.ColorVariant: FillColorValueSlots(); applyStep = StepColorValue; break;
                    case HashTweenTexts.RectVariant: FillRectValueSlots(); applyStep = StepRectValue; break;
                    default: RetireUnknownKind(); return;
                }
                break;
            case HashTweenTexts.ColorKind:
                if (variant != HashTweenTexts.ToVariant)
                {
                    RetireUnknownKind();
                    return;
                }
                FillColorKindSlots();
                applyStep = StepColorKind;
                break;
            case HashTweenTexts.AudioKind:
                if (variant != HashTweenTexts.ToVariant)
                {
                    RetireUnknownKind();
                    return;
                }
                FillAudioKindSlots();
                applyStep = StepAudioKind;
                break;
            case HashTweenTexts.ClipPlayKind:
                FillClipPlaySlots();
                applyStep = StepClipPlay;
                needsCurve = false;
                break;
            case HashTweenTexts.LookKind:
                if (variant != HashTweenTexts.ToVariant)
                {
                    RetireUnknownKind();
                    return;
                }
                FillLookSlots();
                applyStep = StepLook;
                break;
            case HashTweenTexts.MoveKind:
            case HashTweenTexts.ScaleKind:
            case HashTweenTexts.RotateKind:
                if (!FillTransformSlots())
                    return;
                break;
            case HashTweenTexts.ShakeKind:
            case HashTweenTexts.PunchKind:
                // Shakes draw from the progress, punches from their own curve.
                if (!FillTransformSlots())
                    return;
                needsCurve = false;
                break;
            default:
                RetireUnknownKind();
                return;
        }
        if (retired)
            return;
        if (needsCurve && easeFunction == null)
        {
            Debug.LogError(string.Format(HashTweenTexts.NoEaseCurve, (int)easeKind, kind, gameObject.name));
            RetireTween();
        }
    }

    // False when the kind has no such variant (reported and retired).
    bool FillTransformSlots()
    {
        switch (kind + "/" + variant)
        {
            case HashTweenTexts.MoveKind + "/" + HashTweenTexts.ToVariant:
                if (options.Contains(HashTweenTexts.Path))
                {
                    FillPathMoveSlots();
                    applyStep = StepPathMove;
                }
                else
                {
                    FillMoveToSlots();
                    applyStep = StepMoveTo;
                }
                break;
            case HashTweenTexts.MoveKind + "/" + HashTweenTexts.ByVariant:
            case HashTweenTexts.MoveKind + "/" + HashTweenTexts.AddVariant: FillMoveBySlots(); applyStep = StepMoveBy; break;
            case HashTweenTexts.ScaleKind + "/" + HashTweenTexts.ToVariant: FillScaleToSlots(); applyStep = StepScale; break;
            case HashTweenTexts.ScaleKind + "/" + HashTweenTexts.ByVariant: FillScaleBySlots(); applyStep = StepScale; break;
            case HashTweenTexts.ScaleKind + "/" + HashTweenTexts.AddVariant: FillScaleAddSlots(); applyStep = StepScale; break;
            case HashTweenTexts.RotateKind + "/" + HashTweenTexts.ToVariant: FillRotateToSlots(); applyStep = StepRotateTo; break;
            case HashTweenTexts.RotateKind + "/" + HashTweenTexts.AddVariant: FillRotateAddSlots(); applyStep = StepRotateBy; break;
            case HashTweenTexts.RotateKind + "/" + HashTweenTexts.ByVariant: FillRotateBySlots(); applyStep = StepRotateBy; break;
            case HashTweenTexts.ShakeKind + "/" + HashTweenTexts.Position: FillShakePositionSlots(); applyStep = StepShakePosition; break;
            case HashTweenTexts.ShakeKind + "/" + HashTweenTexts.Scale: FillShakeScaleSlots(); applyStep = StepShakeScale; break;
            case HashTweenTexts.ShakeKind + "/" + HashTweenTexts.Rotation: FillShakeRotationSlots(); applyStep = StepShakeRotation; break;
            case HashTweenTexts.PunchKind + "/" + HashTweenTexts.Position: FillPunchPositionSlots(); applyStep = StepPunchPosition; break;
            case HashTweenTexts.PunchKind + "/" + HashTweenTexts.Rotation: FillPunchRotationSlots(); applyStep = StepPunchRotation; break;
            case HashTweenTexts.PunchKind + "/" + HashTweenTexts.Scale: FillPunchScaleSlots(); applyStep = StepPunchScale; break;
            default:
                RetireUnknownKind();
                return false;
        }
        return true;
    }

    void RetireUnknownKind()
    {
        Debug.LogError(HashTweenTexts.UnknownKind + (kind ?? HashTweenTexts.NoName) + "/" +
                       (variant ?? HashTweenTexts.NoName) + HashTweenTexts.OnObject + gameObject.name);
        RetireTween();
    }

    // The from and to options as values of the variant's type; a table that lacks them retires.
    bool ReadFromTo<T>(out T from, out T to)
    {
        from = default(T);
        to = default(T);
        if (!(options[HashTweenTexts.From] is T) || !(options[HashTweenTexts.To] is T))
        {
            Debug.LogError(HashTweenTexts.ValueNeedsTyped + typeof(T).Name + HashTweenTexts.OnObject + gameObject.name);
            RetireTween();
            return false;
        }
        from = (T)options[HashTweenTexts.From];
        to = (T)options[HashTweenTexts.To];
        return true;
    }

    void DurationFromSpeed(float distance)
    {
        if (options.Contains(HashTweenTexts.Speed))
            duration = Mathf.Abs(distance) / ReadOption(HashTweenTexts.Speed, 1F);
    }

    public void FillFloatValueSlots()
    {
        floatSlots = new float[3];
        float from, to;
        if (!ReadFromTo(out from, out to))
            return;
        floatSlots[0] = from;
        floatSlots[1] = to;
        DurationFromSpeed(Mathf.Abs(floatSlots[0] - floatSlots[1]));
    }

    public void FillVector2ValueSlots()
    {
        vector2Slots = new Vector2[3];
        Vector2 from, to;
        if (!ReadFromTo(out from, out to))
            return;
        vector2Slots[0] = from;
        vector2Slots[1] = to;
        DurationFromSpeed(Vector3.Distance(new Vector3(from.x, from.y, 0F), new Vector3(to.x, to.y, 0F)));
    }

    public void FillVector3ValueSlots()
    {
        vector3Slots = new Vector3[3];
        Vector3 from, to;
        if (!ReadFromTo(out from, out to))
            return;
        vector3Slots[0] = from;
        vector3Slots[1] = to;
        DurationFromSpeed(Vector3.Distance(from, to));
    }

    public void FillColorValueSlots()
    {
        colorSlots = new Color[1, 3];
        Color from, to;
        if (!ReadFromTo(out from, out to))
            return;
        colorSlots[0, 0] = from;
        colorSlots[0, 1] = to;
    }

    public void FillRectValueSlots()
    {
        rectSlots = new Rect[3];
        Rect from, to;
        if (!ReadFromTo(out from, out to))
            return;
        rectSlots[0] = from;
        rectSlots[1] = to;
    }

    public void FillColorKindSlots()
    {
        GameObject self = gameObject;
        GUITexture texture = (GUITexture)GetComponent(typeof(GUITexture));
        GUIText text = (GUIText)GetComponent(typeof(GUIText));
        Renderer shown = self.renderer;
        Light lamp = self.light;
        if (texture != null)
        {
            colorSlots = new Color[1, 3];
            colorSlots[0, 0] = colorSlots[0, 1] = texture.color;
        }
        else if (text != null)
        {
            colorSlots = new Color[1, 3];
            colorSlots[0, 0] = colorSlots[0, 1] = text.material.color;
        }
        else if (shown != null)
        {
            Material[] materials = shown.materials;
            string property = colorPropertyKind.ToString();
            colorSlots = new Color[materials.Length, 3];
            for (int i = 0; i < materials.Length; i++)
                colorSlots[i, 0] = colorSlots[i, 1] = materials[i].GetColor(property);
        }
        else if (lamp != null)
        {
            colorSlots = new Color[1, 3];
            colorSlots[0, 0] = colorSlots[0, 1] = lamp.color;
        }
        else
        {
            colorSlots = new Color[1, 3];
        }

        int rows = colorSlots.GetLength(0);
        for (int i = 0; i < rows; i++)
        {
            Color end = colorSlots[i, 1];
            if (options.Contains(HashTweenTexts.Color))
            {
                end = ReadOption(HashTweenTexts.Color, end);
            }
            else
            {
                end.r = ReadOption(HashTweenTexts.R, end.r);
                end.g = ReadOption(HashTweenTexts.G, end.g);
                end.b = ReadOption(HashTweenTexts.B, end.b);
                end.a = ReadOption(HashTweenTexts.A, end.a);
            }
            if (options.Contains(HashTweenTexts.Amount))
                end.a = ReadOption(HashTweenTexts.Amount, end.a);
            else if (options.Contains(HashTweenTexts.Alpha))
                end.a = ReadOption(HashTweenTexts.Alpha, end.a);
            colorSlots[i, 1] = end;
        }
    }

    public void FillAudioKindSlots()
    {
        vector2Slots = new Vector2[3];
        targetAudio = ReadOption<AudioSource>(HashTweenTexts.AudioSource, null);
        if (targetAudio == null)
            targetAudio = gameObject.audio;
        if (targetAudio == null)
        {
            Debug.LogError(HashTweenTexts.NoAudioSource + gameObject.name);
            RetireTween();
            return;
        }
        vector2Slots[0] = vector2Slots[1] = new Vector2(targetAudio.volume, targetAudio.pitch);
        vector2Slots[1].x = ReadOption(HashTweenTexts.Volume, vector2Slots[1].x);
        vector2Slots[1].y = ReadOption(HashTweenTexts.Pitch, vector2Slots[1].y);
    }

    public void FillClipPlaySlots()
    {
        AudioClip clip = ReadOption<AudioClip>(HashTweenTexts.AudioClip, null);
        if (clip == null)
        {
            Debug.LogError(HashTweenTexts.NoAudioClip + gameObject.name);
            RetireTween();
            return;
        }
        targetAudio = ReadOption<AudioSource>(HashTweenTexts.AudioSource, null);
        if (targetAudio == null)
            targetAudio = gameObject.audio;
        if (targetAudio == null)
        {
            targetAudio = (AudioSource)gameObject.AddComponentOfType(typeof(AudioSource));
            targetAudio.playOnAwake = false;
        }
        targetAudio.clip = clip;
        if (options.Contains(HashTweenTexts.Pitch))
            targetAudio.pitch = ReadOption(HashTweenTexts.Pitch, targetAudio.pitch);
        if (options.Contains(HashTweenTexts.Volume))
            targetAudio.volume = ReadOption(HashTweenTexts.Volume, targetAudio.volume);
        duration = clip.length / targetAudio.pitch;
    }

    public void FillLookSlots()
    {
        Transform self = transform;
        vector3Slots = new Vector3[3];
        vector3Slots[0] = self.eulerAngles;
        if (!options.Contains(HashTweenTexts.LookTarget))
        {
            Debug.LogError(HashTweenTexts.NoLookTarget + gameObject.name);
            RetireTween();
            return;
        }
        TurnToward(self, options[HashTweenTexts.LookTarget], UpOption(options));
        vector3Slots[1] = self.eulerAngles;
        self.eulerAngles = vector3Slots[0];
        vector3Slots[1] = KeepAxis(vector3Slots[0], vector3Slots[1], options[HashTweenTexts.Axis] as string);
        vector3Slots[1].x = ShortestAngleLerp(vector3Slots[0].x, vector3Slots[1].x, 1F);
        vector3Slots[1].y = ShortestAngleLerp(vector3Slots[0].y, vector3Slots[1].y, 1F);
        vector3Slots[1].z = ShortestAngleLerp(vector3Slots[0].z, vector3Slots[1].z, 1F);
        DurationFromSpeed(Vector3.Distance(vector3Slots[0], vector3Slots[1]));
    }

    public static Vector3 UpOption(Hashtable options)
    {
        object up = options[HashTweenTexts.Up];
        return up is Vector3 ? (Vector3)up : TweenDefaults.upAxis;
    }

    // A transform or a point; any other value turns nothing.
    public static void TurnToward(Transform turned, object lookTarget, Vector3 up)
    {
        Transform other = lookTarget as Transform;
        if (other != null)
            turned.LookAt(other, up);
        else if (lookTarget is Vector3)
            turned.LookAt((Vector3)lookTarget, up);
    }

    // The turned angles with the two components the axis text does not name set back to the prior ones.
    public static Vector3 KeepAxis(Vector3 prior, Vector3 turned, string axis)
    {
        if (axis == HashTweenTexts.X)
            return new Vector3(turned.x, prior.y, prior.z);
        if (axis == HashTweenTexts.Y)
            return new Vector3(prior.x, turned.y, prior.z);
        if (axis == HashTweenTexts.Z)
            return new Vector3(prior.x, prior.y, turned.z);
        return turned;
    }
}
