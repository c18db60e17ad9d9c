using System;
using System.Collections;
using VeltoEngine;
using Object = VeltoEngine.Object;

// Curves, clips, events and the Animation component from script code; each probe answers what it
// saw joined with "|".
public static class AnimationProbes
{
    static string Catch(Action action)
    {
        try
        {
            action();
            return "none";
        }
        catch (Exception e)
        {
            return e.GetType().Name + ": " + e.Message;
        }
    }

    public static string Curves()
    {
        AnimationCurve curve = new AnimationCurve();
        int first = curve.AddKey(1F, 5F);
        int duplicate = curve.AddKey(1F, 7F);
        float kept = curve.Evaluate(1F);
        int freshWrap = (int)curve.postWrapMode;
        float linear = AnimationCurve.CreateLinear(0F, 0F, 2F, 4F).Evaluate(1F);
        float smooth = AnimationCurve.CreateSmoothStep(0F, 0F, 1F, 1F).Evaluate(0.25F);
        AnimationCurve wrapped = AnimationCurve.CreateLinear(0F, 0F, 1F, 1F);
        wrapped.postWrapMode = (WrapMode)1;
        int clampRead = (int)wrapped.postWrapMode;
        wrapped.postWrapMode = WrapMode.Loop;
        bool repeats = wrapped.Evaluate(1.25F) == wrapped.Evaluate(0.25F);
        string atLength = Catch(() => { Keyframe k = wrapped[wrapped.length]; });
        AnimationCurve three = new AnimationCurve(new Keyframe(0F, 0F), new Keyframe(1F, 1F), new Keyframe(2F, 2F));
        int moved = three.MoveKey(1, new Keyframe(2F, 9F));
        string movedKeys = three.length + " " + three[moved].time + " " + three[moved].value;
        return first + "|" + duplicate + "|" + kept + "|" + freshWrap + "|" + linear + "|" + smooth + "|" + clampRead +
               "|" + repeats + "|" + atLength + "|" + movedKeys;
    }

    public static string Clips()
    {
        AnimationClip clip = new AnimationClip();
        string made = clip.frameRate + "|" + clip.startTime + "|" + clip.stopTime + "|" + clip.length;
        clip.SetCurve("", typeof(string), "m_Foo", AnimationCurve.CreateLinear(0F, 0F, 1F, 1F));
        clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0F, 0F, 2F, 1F));
        AnimationEvent fresh = new AnimationEvent();
        string empty = fresh.time + "|" + (fresh.functionName == "") + "|" + (fresh.stringParameter == "") + "|" +
                       (fresh.objectReferenceParameter == null) + "|" + fresh.floatParameter + "|" + fresh.intParameter;
        fresh.time = 0.5F;
        fresh.functionName = "Hit";
        clip.AddEvent(fresh);
        return made + "|" + clip.length + "|" + empty;
    }

    public static string Component()
    {
        GameObject go = new GameObject("Animated");
        Animation animation = go.AddComponentOfType<Animation>();
        foreach (string name in new string[] { "walk", "run", "jump" })
        {
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0F, 0F, 1F, 1F));
            animation.AddClip(clip, name);
        }
        bool played = animation.Play("missing");
        AnimationState queued = animation.PlayQueued("missing");
        int states = 0;
        foreach (AnimationState state in animation)
            states++;
        string early = Catch(() => { object c = animation.GetEnumerator().Current; });
        animation.cullingType = (AnimationCullingType)3;
        int culling = (int)animation.cullingType;
        AnimationState walk = animation["walk"];
        animation.RemoveClip("walk");
        string gone = Catch(() => { float t = walk.time; });
        Bounds bounds = animation.localBounds;
        return played + "|" + (queued == null) + "|" + states + "|" + early + "|" + culling + "|" + gone +
               "|" + bounds.size.x;
    }

    public static string Overrides()
    {
        AnimatorOverrideController controller = new AnimatorOverrideController();
        AnimationClip walk = new AnimationClip();
        string unknown = (controller["walk"] == null) + "|" + (controller[walk] == null);
        controller["walk"] = walk;
        string empty = controller.clips.Length + "|" + (controller.runtimeAnimatorController == null);
        AnimatorOverrideController outer = new AnimatorOverrideController();
        outer.runtimeAnimatorController = controller;
        string chained = (outer.runtimeAnimatorController == controller) + "|" + outer.clips.Length;
        string nullPair = Catch(() => { outer.clips = new ClipOverridePair[] { null }; });
        return unknown + "|" + empty + "|" + chained + "|" + nullPair;
    }

    // The humanoid model's tables, a generic avatar built from a small hierarchy, and a human build
    // refused for a description without hips.
    public static string Avatars()
    {
        string traits = HumanTrait.MuscleName.Length + "|" + HumanTrait.BoneName.Length + "|" + HumanTrait.BoneName[24] +
                        "|" + HumanTrait.MuscleFromBone(3, 0) + "|" + HumanTrait.BoneFromMuscle(55) + "|" +
                        HumanTrait.RequiredBoneCount + "|" + HumanTrait.RequiredBone(8) + "|" +
                        HumanTrait.GetMuscleDefaultMin(18) + "|" + HumanTrait.GetMuscleDefaultMax(18);
        GameObject root = new GameObject("Rig");
        GameObject a = new GameObject("a");
        GameObject b = new GameObject("b");
        a.transform.parent = root.transform;
        b.transform.parent = a.transform;
        Avatar generic = AvatarBuilder.BuildGenericAvatar(root, "b");
        string built = generic.isValid + "|" + generic.isHuman;
        HumanDescription description = new HumanDescription();
        description.human = new HumanBone[0];
        Avatar refused = AvatarBuilder.BuildHumanAvatar(root, description);
        return traits + "|" + built + "|" + (refused != null) + "|" + refused.isValid;
    }

    // A clip posed onto a small hierarchy at three times under three wrap modes; a path that is not
    // there and a one-key curve are left out.
    public static string SampleOnGameObject()
    {
        GameObject root = new GameObject("Rig");
        GameObject arm = new GameObject("Arm");
        arm.transform.parent = root.transform;
        Light lamp = arm.AddComponentOfType<Light>();
        AnimationClip clip = new AnimationClip();
        clip.SetCurve("Arm", typeof(Transform), "localPosition.x", AnimationCurve.CreateLinear(0F, 0F, 1F, 2F));
        clip.SetCurve("Arm", typeof(Light), "m_Intensity", AnimationCurve.CreateLinear(0F, 1F, 1F, 3F));
        clip.SetCurve("Arm", typeof(Transform), "localRotation.z", AnimationCurve.CreateLinear(0F, 0F, 1F, 1F));
        clip.SetCurve("Arm", typeof(Transform), "localRotation.w", AnimationCurve.CreateLinear(0F, 1F, 1F, 1F));
        clip.SetCurve("Missing", typeof(Transform), "localPosition.y", AnimationCurve.CreateLinear(0F, 0F, 1F, 5F));
        clip.SetCurve("", typeof(Transform), "localScale.z", new AnimationCurve(new Keyframe(0F, 7F)));
        string[] seen = new string[4];
        float[] times = { 0.5F, 1.25F, 1.25F, 3F };
        WrapMode[] modes = { WrapMode.Default, WrapMode.Loop, WrapMode.PingPong, WrapMode.Once };
        for (int i = 0; i < times.Length; i++)
        {
            clip.wrapMode = modes[i];
            root.SampleAnimation(clip, times[i]);
            seen[i] = arm.transform.localPosition.x + "," + lamp.intensity + "," +
                      Mathf.Round(arm.transform.localRotation.z * 1000F);
        }
        string rest = root.transform.localScale.z + "," + arm.transform.localPosition.y;
        string noClip = Catch(() => root.SampleAnimation(null, 0F));
        root.PlayAnimation(clip);
        Object.DestroyImmediate(root);
        return string.Join("|", seen) + "|" + rest + "|" + noClip;
    }

    // A curve on a behaviour's own field samples into it; a null type raises; a behaviour class
    // that no script stands for changes nothing.
    public static string ScriptCurves()
    {
        GameObject go = new GameObject("Scripted");
        AnimatedFields fields = go.AddComponentOfType<AnimatedFields>();
        AnimationClip clip = new AnimationClip();
        clip.SetCurve("", typeof(AnimatedFields), "speed", AnimationCurve.CreateLinear(0F, 0F, 1F, 4F));
        clip.SetCurve("", typeof(UnscriptedBehaviour), "level", AnimationCurve.CreateLinear(0F, 0F, 1F, 4F));
        go.SampleAnimation(clip, 0.5F);
        float sampled = fields.speed;
        string noType = Catch(() => clip.SetCurve("", null, "speed", AnimationCurve.CreateLinear(0F, 0F, 1F, 1F)));
        UnscriptedBehaviour later = go.AddComponentOfType<UnscriptedBehaviour>();
        go.SampleAnimation(clip, 1F);
        string after = fields.speed + "," + later.level;
        Object.DestroyImmediate(go);
        return sampled + "|" + noType + "|" + after;
    }

    // The fields of an AnimatedFields behaviour, as the curves left them.
    public static string Fields(AnimatedFields fields)
    {
        return fields.speed + "|" + fields.on + "|" + (fields.picture == null ? "null" : fields.picture.name) + "|" +
               (fields.look == null ? "null" : fields.look.name);
    }

    public static string Applied()
    {
        return AnimatedFields.Applied.ToString();
    }

    // What the event target saw.
    public static string EventTarget()
    {
        return AnimationEventTarget.Seen;
    }

    public static string AfterEvent()
    {
        return Catch(() => { float t = AnimationEventTarget.Kept.time; });
    }
}

public class AnimatedFields : MonoBehaviour
{
    public float speed;
    public bool on;
    public int count;
    public Texture2D picture;
    public Material look;
    public static int Applied;

    void OnDidApplyAnimationProperties()
    {
        ++Applied;
    }
}

// Added to a game object only after a clip asked for its fields.
public class UnscriptedBehaviour : MonoBehaviour
{
    public float level;
}

public class AnimationEventTarget : MonoBehaviour
{
    public static string Seen = "";
    public static AnimationEvent Kept;

    void OnLent(AnimationEvent e)
    {
        Kept = e;
        string write = "none";
        try
        {
            e.time = 3F;
        }
        catch (Exception x)
        {
            write = x.GetType().Name + ": " + x.Message;
        }
        Seen += "lent " + e.functionName + " " + e.time + " " + write + ";";
    }

    void OnText(string text)
    {
        Seen += "text " + text + ";";
    }

    void OnTwo(int a, int b)
    {
        Seen += "two;";
    }
}
