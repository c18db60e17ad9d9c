using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // The description a humanoid avatar is built from: human bones mapped to transforms, the
    // reference pose of the skeleton's transforms and the limb parameters.
    public struct HumanDescription
    {
        public HumanBone[] human;
        public SkeletonBone[] skeleton;
        public float armTwist;
        public float foreArmTwist;
        public float upperLegTwist;
        public float legTwist;
        public float armStretch;
        public float legStretch;
        public float feetSpacing;
    }

    public sealed class Avatar : Object
    {
        private Avatar()
        {
        }

        public extern bool isValid
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool isHuman
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void SetMuscleMinMax(int muscleId, float min, float max);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void SetParameter(int parameterId, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern float GetAxisLength(int humanId);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Quaternion GetPreRotation(int humanId);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Quaternion GetPostRotation(int humanId);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern Vector3 GetLimitSign(int humanId);

        internal Quaternion GetZYRoll(int humanId, Vector3 uvw)
        {
            return INTERNAL_CALL_GetZYRoll(this, humanId, ref uvw);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_GetZYRoll(Avatar self, int humanId, ref Vector3 uvw);

        internal Quaternion GetZYPostQ(int humanId, Quaternion parentQ, Quaternion q)
        {
            return INTERNAL_CALL_GetZYPostQ(this, humanId, ref parentQ, ref q);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion INTERNAL_CALL_GetZYPostQ(Avatar self, int humanId, ref Quaternion parentQ, ref Quaternion q);
    }

    // The fixed humanoid model: 54 human bones and 92 muscles.
    public sealed class HumanTrait
    {
        public static extern int MuscleCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string[] MuscleName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int BoneCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string[] BoneName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int MuscleFromBone(int i, int dofIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int BoneFromMuscle(int i);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RequiredBone(int i);

        public static extern int RequiredBoneCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool HasCollider(Avatar avatar, int i);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetMuscleDefaultMin(int i);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetMuscleDefaultMax(int i);
    }

    public sealed class AvatarBuilder
    {
        public static Avatar BuildHumanAvatar(GameObject go, HumanDescription monoHumanDescription)
        {
            return INTERNAL_CALL_BuildHumanAvatar(go, ref monoHumanDescription);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Avatar INTERNAL_CALL_BuildHumanAvatar(GameObject go, ref HumanDescription monoHumanDescription);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Avatar BuildGenericAvatar(GameObject go, string rootMotionTransformName);
    }
}
