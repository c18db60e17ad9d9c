using System;
using VeltoEngine;
using Object = VeltoEngine.Object;

// The Animator component from script code; each probe answers what it saw joined with "|".
public static class AnimatorProbes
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

    public static string Hashes()
    {
        return Animator.StringToHash("") + "|" + Animator.StringToHash(null) + "|" + Animator.StringToHash("Speed") +
               "|" + Animator.StringToHash("Größe");
    }

    // Parameters of the controller Speed (float), Count (int), Jump (trigger), Flag (bool) and
    // Curved (a float a clip curve drives).
    public static string Parameters(Animator animator)
    {
        int speed = Animator.StringToHash("Speed");
        animator.SetFloat("Speed", 1F, 0.1F, 0.1F);
        string damped = animator.GetFloat("Speed") + "|" + animator.GetFloat(speed);
        animator.SetFloat(speed, 2F, 0F, 0.1F);
        string exact = animator.GetFloat("Speed") + "";
        animator.SetBool("Speed", true);
        string mismatch = animator.GetFloat(speed) + "|" + animator.GetBool("Speed") + "|" + animator.GetInteger("Speed");
        animator.SetFloat(12345, 1F);
        string missing = animator.GetFloat(12345) + "|" + animator.GetBool("Missing") + "|" + animator.GetInteger("Missing");
        animator.SetTrigger("Flag");
        string flagSet = animator.GetBool("Flag") + "";
        animator.ResetTrigger(Animator.StringToHash("Flag"));
        animator.SetBool(Animator.StringToHash("Jump"), true);
        string triggers = flagSet + "|" + animator.GetBool("Flag") + "|" + animator.GetBool("Jump");
        animator.SetInteger("Count", 3);
        animator.SetInteger(Animator.StringToHash("Count"), animator.GetInteger("Count") + 1);
        string count = animator.GetInteger("Count") + "";
        float curvedBefore = animator.GetFloat("Curved");
        animator.SetFloat("Curved", 5F);
        string curve = animator.IsParameterControlledByCurve("Curved") + "|" + animator.IsParameterControlledByCurve(speed) +
                       "|" + (animator.GetFloat("Curved") == curvedBefore);
        string fixedAnswers = animator.GetVector("Speed") + "|" + animator.GetQuaternion(speed);
        return damped + "|" + exact + "|" + mismatch + "|" + missing + "|" + triggers + "|" + count + "|" + curve +
               "|" + fixedAnswers;
    }

    public static string Properties(Animator animator)
    {
        animator.speed = 2F;
        animator.applyRootMotion = false;
        animator.allowConstantClipSamplingOptimization = false;
        animator.cullingMode = AnimatorCullingMode.BasedOnRenderers;
        animator.animatePhysics = true;
        string set = animator.speed + "|" + animator.applyRootMotion + "|" + animator.allowConstantClipSamplingOptimization +
                     "|" + animator.cullingMode + "|" + animator.updateMode + "|" + animator.animatePhysics + "|" +
                     animator.hasTransformHierarchy;
        string avatar = (animator.avatar == null) + "|" + animator.isHuman + "|" + animator.isOptimizable + "|" +
                        animator.deltaPosition + "|" + animator.deltaRotation;
        RuntimeAnimatorController controller = animator.runtimeAnimatorController;
        animator.runtimeAnimatorController = controller;
        return set + "|" + avatar + "|" + (controller != null) + "|" + (animator.runtimeAnimatorController == controller);
    }

    public static string DropController(Animator animator)
    {
        animator.runtimeAnimatorController = null;
        return (animator.runtimeAnimatorController == null) + "|" + animator.GetFloat("Speed");
    }

    public static string Layers(Animator animator)
    {
        string before = animator.layerCount + "|" + animator.GetLayerName(0) + "|" + animator.GetLayerWeight(0);
        animator.SetLayerWeight(0, 0.25F);
        animator.SetLayerWeight(1, 0.75F);
        return before + "|" + animator.GetLayerWeight(0) + "|[" + animator.GetLayerName(5) + "]|" + animator.GetLayerWeight(-1);
    }

    public static string States(Animator animator)
    {
        animator.Update(0.25F);
        string first = animator.GetCurrentAnimatorStateInfo(0).normalizedTime + "/";
        animator.Update(0.25F);
        AnimatorStateInfo current = animator.GetCurrentAnimatorStateInfo(0);
        AnimatorStateInfo next = animator.GetNextAnimatorStateInfo(0);
        AnimatorStateInfo invalid = animator.GetCurrentAnimatorStateInfo(3);
        return first + current.MatchesName("Idle") + "|" + current.MatchesName("Walk") + "|" + current.normalizedTime + "|" +
               current.length + "|" + current.loop + "|" + current.MatchesTag("") + "|" + animator.IsInTransition(0) +
               "|" + next.MatchesName("Idle") + "|" + next.length + "|" + invalid.length + "|" + invalid.pathHash + "|" +
               animator.IsInTransition(-1);
    }

    static string Current(Animator animator)
    {
        AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
        return (info.MatchesName("Walk") ? "Walk" : info.MatchesName("Idle") ? "Idle" : "?") + "@" + info.normalizedTime;
    }

    public static string GotoStates(Animator animator)
    {
        animator.Update(0.25F);
        animator.Play("Walk", 0, 0.5F);
        string before = Current(animator);
        animator.Update(0.25F);
        string played = Current(animator);
        animator.Play("Walk");
        animator.Update(0.25F);
        string again = Current(animator);
        animator.Play("Nowhere");
        string still = animator.GetAnimatorTransitionInfo(0).normalizedTime + "";
        animator.CrossFade("Idle", 0.5F);
        animator.Update(0.1F);
        AnimatorTransitionInfo transition = animator.GetAnimatorTransitionInfo(0);
        string fading = Current(animator) + "|" + animator.IsInTransition(0) + "|" +
                        animator.GetNextAnimatorStateInfo(0).MatchesName("Idle") + "|" + still + "|" +
                        (transition.normalizedTime > 0F) + "|" + transition.nameHash;
        return before + "|" + played + "|" + again + "|" + fading;
    }

    // An animator without a controller answers neutral values; a destroyed one raises.
    // Four recorded updates of a quarter second, the seek into them, and the times outside playback.
    public static string Recording(Animator animator)
    {
        AnimationInfo[] none = animator.GetCurrentAnimationClipState(0);
        string idle = animator.playbackTime + "|" + animator.recorderStartTime;
        animator.StartRecording(20000);
        for (int i = 0; i < 4; i++)
            animator.Update(0.25F);
        animator.StopRecording();
        AnimationInfo[] clips = animator.GetCurrentAnimationClipState(0);
        string times = animator.recorderStartTime + "|" + animator.recorderStopTime + "|" + none.Length + "|" +
                       clips.Length + "|" + clips[0].weight + "|" + animator.GetNextAnimationClipState(0).Length;
        animator.StartPlayback();
        animator.playbackTime = 0.5F;
        string played = animator.playbackTime.ToString();
        animator.StopPlayback();
        return idle + "|" + times + "|" + played + "|" + animator.playbackTime;
    }

    // Without an avatar neither call changes the hierarchy.
    public static string Utility(Animator animator)
    {
        GameObject go = animator.gameObject;
        int before = go.transform.childCount;
        AnimatorUtility.OptimizeTransformHierarchy(go, new string[] { "Hips" });
        AnimatorUtility.DeoptimizeTransformHierarchy(go);
        return before + "|" + go.transform.childCount;
    }

    public static string Bare()
    {
        GameObject holder = new GameObject("Bare");
        Animator animator = holder.AddComponentOfType<Animator>();
        animator.SetFloat("Speed", 3F);
        string bare = animator.GetFloat("Speed") + "|" + animator.GetBool("Jump") + "|" +
                      (animator.runtimeAnimatorController == null) + "|" + animator.layerCount + "|[" + animator.GetLayerName(0) + "]";
        Object.DestroyImmediate(animator);
        string gone = Catch(() => animator.SetTrigger("Jump")) + "|" + Catch(() => { float s = animator.speed; });
        Object.DestroyImmediate(holder);
        return bare + "|" + gone;
    }

    // The humanoid model's relation and name tables, and a human build from a description without
    // arrays.
    public static string HumanModel()
    {
        int[,] pairs = { { 0, 0 }, { 7, 2 }, { 24, 2 }, { 39, 1 }, { 7, 3 }, { 7, -1 }, { 54, 0 } };
        string muscles = "";
        for (int i = 0; i < pairs.GetLength(0); i++)
            muscles += HumanTrait.MuscleFromBone(pairs[i, 0], pairs[i, 1]) + ",";
        string bones = HumanTrait.BoneFromMuscle(25) + "," + HumanTrait.BoneFromMuscle(55) + "," +
                       HumanTrait.BoneFromMuscle(92) + "," + HumanTrait.BoneFromMuscle(-1);
        string names = HumanTrait.BoneName[38] + "," + HumanTrait.MuscleName[91] + "," + HumanTrait.RequiredBone(24) +
                       "," + HumanTrait.MuscleCount + "," + HumanTrait.BoneCount;
        GameObject root = new GameObject("Empty Rig");
        Avatar refused = AvatarBuilder.BuildHumanAvatar(root, new HumanDescription());
        string built = (refused != null) + "," + refused.isValid;
        Object.DestroyImmediate(refused);
        Object.DestroyImmediate(root);
        return muscles + "|" + bones + "|" + names + "|" + built;
    }
}

// Takes the animator's messages: OnAnimatorMove moves the object twice as far as the animation
// says; OnAnimatorIK pulls the left hand toward a point beside its animated place.
public class AnimatorReceiver : MonoBehaviour
{
    public static string log = "";
    public static Vector3 handTarget;

    void OnAnimatorMove()
    {
        Animator animator = GetComponent<Animator>();
        log += "move|";
        transform.position = transform.position + animator.deltaPosition * 2F;
    }

    void OnAnimatorIK(int layer)
    {
        Animator animator = GetComponent<Animator>();
        log += "ik" + layer + "|";
        handTarget = animator.GetBoneTransform(HumanBodyBones.LeftHand).position + new Vector3(0.15F, -0.1F, 0.05F);
        animator.SetIKPositionWeight(AvatarIKGoal.LeftHand, 1F);
        animator.SetIKPosition(AvatarIKGoal.LeftHand, handTarget);
    }

    public static string Seen()
    {
        string seen = log;
        log = "";
        return seen;
    }

    public static string Target()
    {
        return handTarget.x.ToString("F4") + " " + handTarget.y.ToString("F4") + " " +
               handTarget.z.ToString("F4");
    }
}

public static class AnimatorIKProbes
{
    static string V(Vector3 v)
    {
        return v.x.ToString("F2") + "," + v.y.ToString("F2") + "," + v.z.ToString("F2");
    }
    static string Q(Quaternion q)
    {
        return q.x.ToString("F2") + "," + q.y.ToString("F2") + "," + q.z.ToString("F2") + "," +
               q.w.ToString("F2");
    }

    // Goals outside the four, a cast negative one included, log and answer zeros.
    public static string BadGoals(Animator animator)
    {
        string answers = V(animator.GetIKPosition((AvatarIKGoal)4)) + "|" +
                         V(animator.GetIKPosition((AvatarIKGoal)(-1))) + "|" +
                         Q(animator.GetIKRotation((AvatarIKGoal)(-1))) + "|" +
                         animator.GetIKPositionWeight((AvatarIKGoal)(-1));
        animator.SetIKPosition((AvatarIKGoal)(-1), Vector3.one);
        animator.SetIKRotationWeight((AvatarIKGoal)9, 1F);
        return answers;
    }

    // A humanoid after a frame: goals, body and root round trips, bones and matching.
    public static string Humanoid(Animator animator)
    {
        Quaternion given = new Quaternion(0.18257419F, 0.36514837F, 0.54772256F, 0.73029674F);
        animator.SetIKRotation(AvatarIKGoal.RightHand, given);
        animator.SetIKRotationWeight(AvatarIKGoal.RightHand, 0.5F);
        animator.bodyPosition = new Vector3(1F, 2F, 3F);
        animator.rootPosition = new Vector3(0F, 0F, 7F);
        animator.SetLookAtPosition(new Vector3(0F, 2F, 5F));
        animator.SetLookAtWeight(1F);
        string goals = Q(animator.GetIKRotation(AvatarIKGoal.RightHand)) + "|" +
                       animator.GetIKRotationWeight(AvatarIKGoal.RightHand) + "|" + V(animator.bodyPosition) +
                       "|" + V(animator.rootPosition);
        Transform hand = animator.GetBoneTransform(HumanBodyBones.LeftHand);
        string bones = hand.name + "|" + animator.IsBoneTransform(hand) + "|" +
                       (animator.GetBoneTransform(HumanBodyBones.Jaw) == null) + "|" +
                       animator.avatarRoot.name + "|" + animator.isHuman + "|" +
                       (animator.humanScale > 0.5F) + "|" + animator.isInManagerList;
        animator.MatchTarget(Vector3.one, Quaternion.identity, AvatarTarget.Root,
                             new MatchTargetWeightMask(Vector3.one, 0F), 0.2F, 0.6F);
        string matching = animator.isMatchingTarget + "";
        animator.InterruptMatchTarget(false);
        matching += "," + animator.isMatchingTarget;
        animator.SetTarget((AvatarTarget)6, 0.5F);
        animator.stabilizeFeet = true;
        animator.feetPivotActive = 0.5F;
        animator.layersAffectMassCenter = true;
        string flags =
            animator.stabilizeFeet + "," + animator.feetPivotActive + "," + animator.layersAffectMassCenter;
        animator.Rebind(); // a fresh set: the flags are back to their start
        flags += "|" + animator.stabilizeFeet + "," + animator.feetPivotActive + "," +
                 animator.layersAffectMassCenter;
        return goals + "|" + bones + "|" + matching + "|" + flags + "|" + animator.GetStats().Split('\n')[0];
    }
}
