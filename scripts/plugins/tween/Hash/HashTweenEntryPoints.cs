using System.Collections;
using VeltoEngine;

// Entry points of the value, colour, alpha, screen-fade, audio, clip-play and facing tweens. A short
// form builds its table and calls the full form; a full form normalises the table, sets kind and
// variant and launches. The from forms put the object in its start state at once and tween back.
public partial class HashTweenComponent
{
    static void PutLinearEaseWhenAbsent(Hashtable options)
    {
        if (!options.Contains(HashTweenTexts.Ease))
            options[HashTweenTexts.Ease] = EaseKind.Linear;
    }

    static float TableFloat(Hashtable options, string key, float fallback, GameObject owner)
    {
        return ReadTableOption(options, key, fallback, owner);
    }

    public static void AnimateValue(GameObject target, Hashtable options)
    {
        options = NormaliseOptions(options);
        if (options == null)
            return;
        if (!options.Contains(HashTweenTexts.OnUpdate) || !options.Contains(HashTweenTexts.From) ||
            !options.Contains(HashTweenTexts.To))
        {
            Debug.LogError(HashTweenTexts.ValueNeedsOptions + NameOf(target));
            return;
        }
        options[HashTweenTexts.Kind] = HashTweenTexts.ValueKind;
        object from = options[HashTweenTexts.From];
        string valueVariant;
        if (from is Vector2)
            valueVariant = HashTweenTexts.Vector2Variant;
        else if (from is Vector3)
            valueVariant = HashTweenTexts.Vector3Variant;
        else if (from is Rect)
            valueVariant = HashTweenTexts.RectVariant;
        else if (from is float)
            valueVariant = HashTweenTexts.FloatVariant;
        else if (from is Color)
            valueVariant = HashTweenTexts.ColorVariant;
        else
        {
            Debug.LogError(HashTweenTexts.ValueBadType + (from == null ? HashTweenTexts.NoName : from.GetType().Name) +
                           HashTweenTexts.OnObject + NameOf(target));
            return;
        }
        options[HashTweenTexts.Variant] = valueVariant;
        PutLinearEaseWhenAbsent(options);
        LaunchTween(target, options);
    }

    public static void AnimateColorTo(GameObject target, Color color, float time)
    {
        AnimateColorTo(target, MakeOptions(HashTweenTexts.Color, color, HashTweenTexts.Time, time));
    }

    public static void AnimateColorTo(GameObject target, Hashtable options)
    {
        options = NormaliseOptions(options);
        if (options == null || target == null)
        {
            LaunchTween(target, options);
            return;
        }
        if (IncludesChildren(options))
        {
            foreach (Transform child in target.transform)
                AnimateColorTo(child.gameObject, ChildTable(options));
        }
        PutLinearEaseWhenAbsent(options);
        options[HashTweenTexts.Kind] = HashTweenTexts.ColorKind;
        options[HashTweenTexts.Variant] = HashTweenTexts.ToVariant;
        LaunchTween(target, options);
    }

    public static void AnimateColorFrom(GameObject target, Color color, float time)
    {
        AnimateColorFrom(target, MakeOptions(HashTweenTexts.Color, color, HashTweenTexts.Time, time));
    }

    public static void AnimateColorFrom(GameObject target, Hashtable options)
    {
        options = NormaliseOptions(options);
        if (options == null || target == null)
        {
            LaunchTween(target, options);
            return;
        }
        if (IncludesChildren(options))
        {
            foreach (Transform child in target.transform)
                AnimateColorFrom(child.gameObject, ChildTable(options));
        }
        PutLinearEaseWhenAbsent(options);
        Color current = ReadObjectColor(target);
        Color start = current;
        if (options.Contains(HashTweenTexts.Color))
        {
            start = ReadTableOption(options, HashTweenTexts.Color, start, target);
        }
        else
        {
            start.r = TableFloat(options, HashTweenTexts.R, start.r, target);
            start.g = TableFloat(options, HashTweenTexts.G, start.g, target);
            start.b = TableFloat(options, HashTweenTexts.B, start.b, target);
            start.a = TableFloat(options, HashTweenTexts.A, start.a, target);
        }
        if (options.Contains(HashTweenTexts.Amount))
        {
            start.a = TableFloat(options, HashTweenTexts.Amount, start.a, target);
            options.Remove(HashTweenTexts.Amount);
        }
        else if (options.Contains(HashTweenTexts.Alpha))
        {
            start.a = TableFloat(options, HashTweenTexts.Alpha, start.a, target);
            options.Remove(HashTweenTexts.Alpha);
        }
        WriteObjectColor(target, start);
        options[HashTweenTexts.Color] = current;
        options[HashTweenTexts.Kind] = HashTweenTexts.ColorKind;
        options[HashTweenTexts.Variant] = HashTweenTexts.ToVariant;
        LaunchTween(target, options);
    }

    public static void AnimateAlphaFrom(GameObject target, float alpha, float time)
    {
        AnimateColorFrom(target, MakeOptions(HashTweenTexts.Alpha, alpha, HashTweenTexts.Time, time));
    }

    public static void AnimateAlphaFrom(GameObject target, Hashtable options)
    {
        AnimateColorFrom(target, options);
    }

    public static void AnimateAlphaTo(GameObject target, float alpha, float time)
    {
        AnimateColorTo(target, MakeOptions(HashTweenTexts.Alpha, alpha, HashTweenTexts.Time, time));
    }

    public static void AnimateAlphaTo(GameObject target, Hashtable options)
    {
        AnimateColorTo(target, options);
    }

    public static void ScreenFadeFrom(float amount, float time)
    {
        if (!FadeOverlayExists())
            return;
        ScreenFadeFrom(MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void ScreenFadeFrom(Hashtable options)
    {
        if (FadeOverlayExists())
            AnimateColorFrom(screenFadeObject, options);
    }

    public static void ScreenFadeTo(float amount, float time)
    {
        if (!FadeOverlayExists())
            return;
        ScreenFadeTo(MakeOptions(HashTweenTexts.Amount, amount, HashTweenTexts.Time, time));
    }

    public static void ScreenFadeTo(Hashtable options)
    {
        if (FadeOverlayExists())
            AnimateColorTo(screenFadeObject, options);
    }

    static bool FadeOverlayExists()
    {
        if (screenFadeObject != null)
            return true;
        Debug.LogError(HashTweenTexts.NoFadeOverlay);
        return false;
    }

    public static void AnimateAudioFrom(GameObject target, float volume, float pitch, float time)
    {
        AnimateAudioFrom(target, MakeOptions(HashTweenTexts.Volume, volume, HashTweenTexts.Pitch, pitch,
                                             HashTweenTexts.Time, time));
    }

    public static void AnimateAudioFrom(GameObject target, Hashtable options)
    {
        options = NormaliseOptions(options);
        if (options == null || target == null)
        {
            LaunchTween(target, options);
            return;
        }
        AudioSource source = ReadTableOption<AudioSource>(options, HashTweenTexts.AudioSource, null, target);
        if (source == null)
            source = target.audio;
        if (source == null)
        {
            Debug.LogError(HashTweenTexts.NoAudioSource + target.name);
            return;
        }
        Vector2 end = new Vector2(source.volume, source.pitch);
        Vector2 start = new Vector2(TableFloat(options, HashTweenTexts.Volume, end.x, target),
                                    TableFloat(options, HashTweenTexts.Pitch, end.y, target));
        source.volume = start.x;
        source.pitch = start.y;
        options[HashTweenTexts.Volume] = end.x;
        options[HashTweenTexts.Pitch] = end.y;
        PutLinearEaseWhenAbsent(options);
        options[HashTweenTexts.Kind] = HashTweenTexts.AudioKind;
        options[HashTweenTexts.Variant] = HashTweenTexts.ToVariant;
        LaunchTween(target, options);
    }

    public static void AnimateAudioTo(GameObject target, float volume, float pitch, float time)
    {
        AnimateAudioTo(target, MakeOptions(HashTweenTexts.Volume, volume, HashTweenTexts.Pitch, pitch,
                                           HashTweenTexts.Time, time));
    }

    public static void AnimateAudioTo(GameObject target, Hashtable options)
    {
        options = NormaliseOptions(options);
        if (options == null)
            return;
        PutLinearEaseWhenAbsent(options);
        options[HashTweenTexts.Kind] = HashTweenTexts.AudioKind;
        options[HashTweenTexts.Variant] = HashTweenTexts.ToVariant;
        LaunchTween(target, options);
    }

    public static void PlayClipTween(GameObject target, AudioClip clip, float delay)
    {
        PlayClipTween(target, MakeOptions(HashTweenTexts.AudioClip, clip, HashTweenTexts.Delay, delay));
    }

    public static void PlayClipTween(GameObject target, Hashtable options)
    {
        options = NormaliseOptions(options);
        if (options == null)
            return;
        options[HashTweenTexts.Kind] = HashTweenTexts.ClipPlayKind;
        LaunchTween(target, options);
    }

    public static void AnimateFacingTo(GameObject target, Vector3 lookTarget, float time)
    {
        AnimateFacingTo(target, MakeOptions(HashTweenTexts.LookTarget, lookTarget, HashTweenTexts.Time, time));
    }

    public static void AnimateFacingTo(GameObject target, Hashtable options)
    {
        options = NormaliseOptions(options);
        if (options == null)
            return;
        // Only for the conflict comparison: the look kind reads the target itself.
        Transform looked = options[HashTweenTexts.LookTarget] as Transform;
        if (looked != null)
        {
            options[HashTweenTexts.Position] = looked.position;
            options[HashTweenTexts.Rotation] = looked.eulerAngles;
        }
        options[HashTweenTexts.Kind] = HashTweenTexts.LookKind;
        options[HashTweenTexts.Variant] = HashTweenTexts.ToVariant;
        LaunchTween(target, options);
    }

    static bool IncludesChildren(Hashtable options)
    {
        object include = options[HashTweenTexts.IncludeChildren];
        return !(include is bool) || (bool)include;
    }

    static Hashtable ChildTable(Hashtable options)
    {
        Hashtable copy = (Hashtable)options.Clone();
        copy[HashTweenTexts.ChildMarker] = true;
        return copy;
    }

    static string NameOf(GameObject target)
    {
        return target != null ? target.name : HashTweenTexts.NoName;
    }

    // The colour of the first colour target the object has; (0, 0, 0, 0) without one.
    public static Color ReadObjectColor(GameObject target)
    {
        GUITexture texture = (GUITexture)target.GetComponent(typeof(GUITexture));
        if (texture != null)
            return texture.color;
        GUIText text = (GUIText)target.GetComponent(typeof(GUIText));
        if (text != null)
            return text.material.color;
        Renderer shown = target.renderer;
        if (shown != null)
            return shown.material.color;
        Light lamp = target.light;
        if (lamp != null)
            return lamp.color;
        return new Color(0F, 0F, 0F, 0F);
    }

    public static void WriteObjectColor(GameObject target, Color color)
    {
        GUITexture texture = (GUITexture)target.GetComponent(typeof(GUITexture));
        if (texture != null)
        {
            texture.color = color;
            return;
        }
        GUIText text = (GUIText)target.GetComponent(typeof(GUIText));
        if (text != null)
        {
            text.material.color = color;
            return;
        }
        Renderer shown = target.renderer;
        if (shown != null)
        {
            shown.material.color = color;
            return;
        }
        Light lamp = target.light;
        if (lamp != null)
            lamp.color = color;
    }
}
