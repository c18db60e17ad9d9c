using System.Collections;
using VeltoEngine;

// Callbacks by method name, retirement, conflicts between tweens of one object, re-enabling after
// a pause, and the registry's count.
public partial class HashTweenComponent
{
    public void SendTweenCallback(string callbackKey)
    {
        if (options == null || !options.Contains(callbackKey) || options.Contains(HashTweenTexts.ChildMarker))
            return;
        GameObject receiver = gameObject;
        string receiverKey = callbackKey + HashTweenTexts.Target;
        if (options.Contains(receiverKey))
        {
            receiver = options[receiverKey] as GameObject;
            // A receiver that is gone (or no object at all) gets nothing.
            if (receiver == null)
                return;
        }
        string method = options[callbackKey] as string;
        if (method == null)
        {
            Debug.LogError(HashTweenTexts.CallbackNotText + callbackKey + HashTweenTexts.OnObject + gameObject.name);
            // The table leaves the registry with the component, or it would be counted forever.
            RetireTween();
            return;
        }
        receiver.SendMessage(method, options[callbackKey + HashTweenTexts.ParamSuffix], SendMessageOptions.DontRequireReceiver);
    }

    public void RetireTween()
    {
        if (retired)
            return;
        retired = true;
        running = false;
        if (tweenId != null)
        {
            for (int i = 0; i < liveTweenTables.Count; i++)
            {
                if (tweenId.Equals(liveTweenTables[i][HashTweenTexts.Id]))
                {
                    liveTweenTables.RemoveAt(i);
                    break;
                }
            }
        }
        Destroy(this);
    }

    // A tween whose object goes (a level load, a destroy) before it retired takes its table along.
    void OnDestroy()
    {
        if (options != null)
            liveTweenTables.Remove(options);
    }

    public void ResolveConflicts()
    {
        Component[] tweens = GetComponents(typeof(HashTweenComponent));
        for (int c = 0; c < tweens.Length; c++)
        {
            HashTweenComponent other = (HashTweenComponent)tweens[c];
            if (other.kind == HashTweenTexts.ValueKind)
                return;
            if (!other.running || other.kind != kind)
                continue;
            if (other.variant != variant)
                return;
            if (other.options.Count != options.Count)
            {
                other.RetireTween();
                return;
            }
            foreach (DictionaryEntry entry in options)
            {
                if (!other.options.Contains(entry.Key))
                {
                    other.RetireTween();
                    return;
                }
                object theirs = other.options[entry.Key];
                bool same = theirs == null ? entry.Value == null : theirs.Equals(entry.Value);
                if (!same && (entry.Key as string) != HashTweenTexts.Id)
                {
                    other.RetireTween();
                    return;
                }
            }
            RetireTween();
        }
    }

    void OnEnable()
    {
        if (!paused)
            return;
        paused = false;
        if (startDelay > 0F)
        {
            resumeAfterDelay = true;
            ResumeDelayedStart();
        }
    }

    void OnDisable()
    {
    }

    public void ResumeDelayedStart()
    {
        StartCoroutine("WaitStartDelay");
    }

    // The tables in the registry; tables whose object is gone are dropped first.
    public static int CountTweens()
    {
        DropDeadTables();
        return liveTweenTables.Count;
    }

    public static int CountTweens(string kindText)
    {
        DropDeadTables();
        int count = 0;
        for (int i = 0; i < liveTweenTables.Count; i++)
        {
            Hashtable table = liveTweenTables[i];
            if (KindMatches(table[HashTweenTexts.Kind] as string, table[HashTweenTexts.Variant] as string, kindText))
                count++;
        }
        return count;
    }

    // Kind followed by variant, cut to the length of the text, equals the text in any case.
    public static bool KindMatches(string tweenKind, string tweenVariant, string kindText)
    {
        if (kindText == null)
            return false;
        string both = (tweenKind ?? "") + (tweenVariant ?? "");
        if (kindText.Length > both.Length)
            return false;
        return string.Compare(both.Substring(0, kindText.Length), kindText, System.StringComparison.OrdinalIgnoreCase) == 0;
    }

    public static void DropDeadTables()
    {
        for (int i = liveTweenTables.Count - 1; i >= 0; i--)
        {
            GameObject owner = liveTweenTables[i][HashTweenTexts.Target] as GameObject;
            if (owner == null)
                liveTweenTables.RemoveAt(i);
        }
    }
}
