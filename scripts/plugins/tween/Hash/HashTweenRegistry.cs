using System.Collections;
using System.Collections.Generic;
using VeltoEngine;

// Pausing, resuming, counting and stopping tweens from outside: by object (and its descendants),
// by kind text, by name, or across the registry. Registry walks collect the objects first (stopping
// shrinks the registry) and drop tables whose object is gone.
public partial class HashTweenComponent
{
    delegate void ObjectAction(HashTweenComponent tween);

    static HashTweenComponent[] TweensOn(GameObject target)
    {
        Component[] found = target.GetComponents(typeof(HashTweenComponent));
        HashTweenComponent[] tweens = new HashTweenComponent[found.Length];
        for (int i = 0; i < found.Length; i++)
            tweens[i] = (HashTweenComponent)found[i];
        return tweens;
    }

    static List<GameObject> RegistryTargets()
    {
        DropDeadTables();
        List<GameObject> targets = new List<GameObject>(liveTweenTables.Count);
        // An object with several tweens is visited once, or its tweens would be paused twice.
        for (int i = 0; i < liveTweenTables.Count; i++)
        {
            GameObject target = (GameObject)liveTweenTables[i][HashTweenTexts.Target];
            if (!targets.Contains(target))
                targets.Add(target);
        }
        return targets;
    }

    // A null kind text matches every tween; byName compares the name exactly instead.
    static void ForEachTween(GameObject target, string text, bool byName, bool children, ObjectAction action)
    {
        if (target == null)
            return;
        foreach (HashTweenComponent tween in TweensOn(target))
        {
            if (byName ? text == tween.tweenName : text == null || KindMatches(tween.kind, tween.variant, text))
                action(tween);
        }
        if (!children)
            return;
        Transform parent = target.transform;
        for (int i = 0; i < parent.childCount; i++)
            ForEachTween(parent.GetChild(i).gameObject, text, byName, true, action);
    }

    static void ForEachRegistryTarget(string text, bool byName, ObjectAction action)
    {
        foreach (GameObject target in RegistryTargets())
            ForEachTween(target, text, byName, false, action);
    }

    public void PauseOne()
    {
        // The delay already counted stays counted.
        if (paused)
            return;
        if (startDelay > 0F)
        {
            startDelay -= Time.time - delayStartTime;
            StopCoroutine("WaitStartDelay");
        }
        paused = true;
        enabled = false;
    }

    public void ResumeOne()
    {
        enabled = true;
    }

    public static void PauseTweens(GameObject target) { ForEachTween(target, null, false, false, t => t.PauseOne()); }
    public static void PauseTweens(GameObject target, bool children) { ForEachTween(target, null, false, children, t => t.PauseOne()); }
    public static void PauseTweens(GameObject target, string kindText) { ForEachTween(target, kindText, false, false, t => t.PauseOne()); }
    public static void PauseTweens(GameObject target, string kindText, bool children) { ForEachTween(target, kindText, false, children, t => t.PauseOne()); }
    public static void PauseTweens() { ForEachRegistryTarget(null, false, t => t.PauseOne()); }
    public static void PauseTweens(string kindText) { ForEachRegistryTarget(kindText, false, t => t.PauseOne()); }

    public static void ResumeTweens(GameObject target) { ForEachTween(target, null, false, false, t => t.ResumeOne()); }
    public static void ResumeTweens(GameObject target, bool children) { ForEachTween(target, null, false, children, t => t.ResumeOne()); }
    public static void ResumeTweens(GameObject target, string kindText) { ForEachTween(target, kindText, false, false, t => t.ResumeOne()); }
    public static void ResumeTweens(GameObject target, string kindText, bool children) { ForEachTween(target, kindText, false, children, t => t.ResumeOne()); }
    public static void ResumeTweens() { ForEachRegistryTarget(null, false, t => t.ResumeOne()); }
    public static void ResumeTweens(string kindText) { ForEachRegistryTarget(kindText, false, t => t.ResumeOne()); }

    public static int CountTweens(GameObject target)
    {
        return target == null ? 0 : TweensOn(target).Length;
    }

    public static int CountTweens(GameObject target, string kindText)
    {
        int count = 0;
        ForEachTween(target, kindText, false, false, t => count++);
        return count;
    }

    public static void StopTweens()
    {
        ForEachRegistryTarget(null, false, t => t.RetireTween());
        liveTweenTables.Clear();
    }

    public static void StopTweens(string kindText) { ForEachRegistryTarget(kindText, false, t => t.RetireTween()); }
    public static void StopTweens(GameObject target) { ForEachTween(target, null, false, false, t => t.RetireTween()); }
    public static void StopTweens(GameObject target, bool children) { ForEachTween(target, null, false, children, t => t.RetireTween()); }
    public static void StopTweens(GameObject target, string kindText) { ForEachTween(target, kindText, false, false, t => t.RetireTween()); }
    public static void StopTweens(GameObject target, string kindText, bool children) { ForEachTween(target, kindText, false, children, t => t.RetireTween()); }

    public static void StopTweensByName(string name) { ForEachRegistryTarget(name, true, t => t.RetireTween()); }
    public static void StopTweensByName(GameObject target, string name) { ForEachTween(target, name, true, false, t => t.RetireTween()); }
    public static void StopTweensByName(GameObject target, string name, bool children) { ForEachTween(target, name, true, children, t => t.RetireTween()); }
}
