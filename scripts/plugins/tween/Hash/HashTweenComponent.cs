using System;
using System.Collections;
using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;

// A tween described by an option table: one instance per tween, on the object it animates. The
// static entry points build or take the table, fix its kind and variant and launch it; the new
// component loads its table when it wakes and runs itself from then on.
public partial class HashTweenComponent : MonoBehaviour
{
    // Tables of every launched tween not yet retired, newest first.
    public static List<Hashtable> liveTweenTables = new List<Hashtable>();
    public static GameObject screenFadeObject;

    public string tweenId;
    public string kind;
    public string variant;
    public string tweenName;
    public Hashtable options;
    public EaseCurve easeFunction;
    public Action applyStep;
    public AudioSource targetAudio;
    public Vector3[] vector3Slots;
    public Vector2[] vector2Slots;
    public Color[,] colorSlots;
    public float[] floatSlots;
    public Rect[] rectSlots;
    public EaseKind easeKind;
    public float duration;
    public float startDelay;
    public LoopKind loopKind;
    public bool running;
    public bool paused;
    public float elapsed;
    public float progress;
    public float delayStartTime;
    public bool useLocalSpace;
    public bool isLoopRestart;
    public bool backwards;
    public bool resumeAfterDelay;
    public bool usePhysics;
    public Space moveSpace;
    public Vector3 valueBeforeStep;
    public Vector3 valueAfterStep;
    public ColorProperty colorPropertyKind;
    public float realTimeAtLastStep;
    public bool stepInRealTime;
    // Set once the tween has left the registry; a retired tween never starts.
    public bool retired;

    public static Hashtable MakeOptions(params object[] args)
    {
        if (args == null || args.Length % 2 != 0)
        {
            Debug.LogError(HashTweenTexts.OddOptionList);
            return null;
        }
        Hashtable table = new Hashtable(args.Length / 2);
        for (int i = 0; i < args.Length - 1; i += 2)
        {
            if (args[i] == null)
            {
                Debug.LogError(HashTweenTexts.NullOptionKey + i);
                return null;
            }
            // A key given twice keeps its later value.
            table[args[i]] = args[i + 1];
        }
        return table;
    }

    // Numbers become floats in the caller's table; the result has the same entries under
    // lower-case keys (of two keys that differ only in case, one value is kept).
    public static Hashtable NormaliseOptions(Hashtable options)
    {
        if (options == null)
            return null;
        Hashtable scratch = new Hashtable(options);
        foreach (DictionaryEntry entry in scratch)
        {
            if (entry.Value is int)
                options[entry.Key] = (float)(int)entry.Value;
            else if (entry.Value is double)
                options[entry.Key] = (float)(double)entry.Value;
        }
        Hashtable normal = new Hashtable(options.Count);
        foreach (DictionaryEntry entry in options)
            normal[entry.Key.ToString().ToLower()] = entry.Value;
        return normal;
    }

    public static void LaunchTween(GameObject target, Hashtable options)
    {
        if (options == null)
            return;
        if (target == null)
        {
            Debug.LogError(HashTweenTexts.NoTarget + options[HashTweenTexts.Kind]);
            return;
        }
        if (!options.Contains(HashTweenTexts.Id))
            options[HashTweenTexts.Id] = MakeTweenId();
        if (!options.Contains(HashTweenTexts.Target))
            options[HashTweenTexts.Target] = target;
        liveTweenTables.Insert(0, options);
        // By type: a class added by name needs a script asset in the data, which a scene that only
        // calls the entry points does not have. Awake runs inside the call all the same.
        if (target.AddComponentOfType(typeof(HashTweenComponent)) == null)
            liveTweenTables.Remove(options);
    }

    public static string MakeTweenId()
    {
        char[] id = new char[15];
        for (int i = 0; i < id.Length; i++)
            id[i] = HashTweenTexts.IdAlphabet[VeltoEngine.Random.Range(0, HashTweenTexts.IdAlphabet.Length)];
        return new string(id);
    }

    void Awake()
    {
        LoadOptions();
        realTimeAtLastStep = Time.realtimeSinceStartup;
    }

    public void LoadOptions()
    {
        GameObject self = gameObject;
        options = null;
        for (int i = 0; i < liveTweenTables.Count; i++)
        {
            GameObject owner = liveTweenTables[i][HashTweenTexts.Target] as GameObject;
            if (owner != null && owner == self)
            {
                options = liveTweenTables[i];
                break;
            }
        }
        if (options == null)
        {
            // Added other than by a launch: nothing to run.
            Debug.LogError(HashTweenTexts.NoOptions + self.name);
            retired = true;
            Destroy(this);
            return;
        }
        tweenId = ReadOption<string>(HashTweenTexts.Id, null);
        kind = ReadOption<string>(HashTweenTexts.Kind, null);
        tweenName = ReadOption<string>(HashTweenTexts.Name, null);
        variant = ReadOption<string>(HashTweenTexts.Variant, null);
        duration = ReadOption(HashTweenTexts.Time, TweenDefaults.duration);
        if (self.rigidbody != null)
            usePhysics = true;
        startDelay = ReadOption(HashTweenTexts.Delay, TweenDefaults.startDelay);
        colorPropertyKind = ReadEnumOption(HashTweenTexts.ColorProperty, TweenDefaults.colorPropertyKind,
                                           (ColorProperty)0, false);
        loopKind = ReadEnumOption(HashTweenTexts.Loop, LoopKind.Once, LoopKind.Once, false);
        // A number outside the ease kinds would leave the tween without a curve.
        easeKind = ReadEnumOption(HashTweenTexts.Ease, TweenDefaults.easeKind, TweenDefaults.easeKind, true);
        moveSpace = ReadEnumOption(HashTweenTexts.Space, TweenDefaults.moveSpace, TweenDefaults.moveSpace, false);
        useLocalSpace = ReadOption(HashTweenTexts.Local, TweenDefaults.useLocalSpace);
        stepInRealTime = ReadOption(HashTweenTexts.RealTime, TweenDefaults.stepInRealTime);
        SelectEaseCurve();
    }

    // The option's value, or the fallback when it is absent or of another type (reported).
    public T ReadOption<T>(string key, T fallback)
    {
        return ReadTableOption(options, key, fallback, gameObject);
    }

    public static T ReadTableOption<T>(Hashtable table, string key, T fallback, GameObject owner)
    {
        object value = table[key];
        if (value == null)
            return fallback;
        if (value is T)
            return (T)value;
        Debug.LogError(string.Format(HashTweenTexts.BadValueOption, key, owner != null ? owner.name : HashTweenTexts.NoName,
                                     value.GetType().Name, typeof(T).Name));
        return fallback;
    }

    // An enumeration option: the value itself or a member name in any case. Anything else warns
    // and gives the fallback.
    public T ReadEnumOption<T>(string key, T absent, T fallback, bool definedOnly) where T : struct
    {
        object value = options[key];
        if (value == null)
            return absent;
        if (value is T)
        {
            if (!definedOnly || Enum.IsDefined(typeof(T), value))
                return (T)value;
        }
        else if (value is string)
        {
            string text = (string)value;
            foreach (string member in Enum.GetNames(typeof(T)))
            {
                if (string.Compare(member, text, StringComparison.OrdinalIgnoreCase) == 0)
                    return (T)Enum.Parse(typeof(T), member);
            }
        }
        Debug.LogWarning(string.Format(HashTweenTexts.BadEnumOption, key, gameObject.name, typeof(T).Name, value, fallback));
        return fallback;
    }
}
