using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // 1 updates the animator in the fixed-step loop; the others once per frame.
    public enum AnimatorUpdateMode
    {
        Normal = 0,
        AnimatePhysics = 1,
        UnscaledTime = 2
    }

    public enum AnimatorCullingMode
    {
        AlwaysAnimate = 0,
        BasedOnRenderers = 1
    }

    // The four IK end points of a humanoid.
    public enum AvatarIKGoal
    {
        LeftFoot = 0,
        RightFoot = 1,
        LeftHand = 2,
        RightHand = 3
    }

    // The body part target matching moves.
    public enum AvatarTarget
    {
        Root = 0,
        Body = 1,
        LeftFoot = 2,
        RightFoot = 3,
        LeftHand = 4,
        RightHand = 5
    }

    // Human bones, numbered as HumanTrait numbers them: body, then the left and right fingers.
    public enum HumanBodyBones
    {
        Hips = 0,
        LeftUpperLeg = 1,
        RightUpperLeg = 2,
        LeftLowerLeg = 3,
        RightLowerLeg = 4,
        LeftFoot = 5,
        RightFoot = 6,
        Spine = 7,
        Chest = 8,
        Neck = 9,
        Head = 10,
        LeftShoulder = 11,
        RightShoulder = 12,
        LeftUpperArm = 13,
        RightUpperArm = 14,
        LeftLowerArm = 15,
        RightLowerArm = 16,
        LeftHand = 17,
        RightHand = 18,
        LeftToes = 19,
        RightToes = 20,
        LeftEye = 21,
        RightEye = 22,
        Jaw = 23,
        LeftThumbProximal = 24,
        LeftThumbIntermediate = 25,
        LeftThumbDistal = 26,
        LeftIndexProximal = 27,
        LeftIndexIntermediate = 28,
        LeftIndexDistal = 29,
        LeftMiddleProximal = 30,
        LeftMiddleIntermediate = 31,
        LeftMiddleDistal = 32,
        LeftRingProximal = 33,
        LeftRingIntermediate = 34,
        LeftRingDistal = 35,
        LeftLittleProximal = 36,
        LeftLittleIntermediate = 37,
        LeftLittleDistal = 38,
        RightThumbProximal = 39,
        RightThumbIntermediate = 40,
        RightThumbDistal = 41,
        RightIndexProximal = 42,
        RightIndexIntermediate = 43,
        RightIndexDistal = 44,
        RightMiddleProximal = 45,
        RightMiddleIntermediate = 46,
        RightMiddleDistal = 47,
        RightRingProximal = 48,
        RightRingIntermediate = 49,
        RightRingDistal = 50,
        RightLittleProximal = 51,
        RightLittleIntermediate = 52,
        RightLittleDistal = 53,
        LastBone = 54
    }

    // How strongly a match pulls each position axis and the rotation.
    public struct MatchTargetWeightMask
    {
        private Vector3 m_PositionXYZWeight;
        private float m_RotationWeight;

        public MatchTargetWeightMask(Vector3 positionXYZWeight, float rotationWeight)
        {
            m_PositionXYZWeight = positionXYZWeight;
            m_RotationWeight = rotationWeight;
        }

        public Vector3 positionXYZWeight
        {
            get {
                return m_PositionXYZWeight;
            }
            set {
                m_PositionXYZWeight = value;
            }
        }

        public float rotationWeight
        {
            get {
                return m_RotationWeight;
            }
            set {
                m_RotationWeight = value;
            }
        }
    }

    // Plays a controller's state machine on its game object's hierarchy. Parameters are addressed
    // by name or by StringToHash of the name; a missing parameter, one of another type or one a
    // curve drives is left unchanged, and getters then answer 0 or false.
    public sealed class Animator : Behaviour
    {
        public Animator() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StringToHash(string name);

        public float GetFloat(string name) { return GetFloatString(name); }
        public float GetFloat(int id) { return GetFloatID(id); }
        public void SetFloat(string name, float value) { SetFloatString(name, value); }
        public void SetFloat(int id, float value) { SetFloatID(id, value); }
        public void SetFloat(string name, float value, float dampTime, float deltaTime) { SetFloatStringDamp(name, value, dampTime, deltaTime); }
        public void SetFloat(int id, float value, float dampTime, float deltaTime) { SetFloatIDDamp(id, value, dampTime, deltaTime); }
        public bool GetBool(string name) { return GetBoolString(name); }
        public bool GetBool(int id) { return GetBoolID(id); }
        public void SetBool(string name, bool value) { SetBoolString(name, value); }
        public void SetBool(int id, bool value) { SetBoolID(id, value); }
        public int GetInteger(string name) { return GetIntegerString(name); }
        public int GetInteger(int id) { return GetIntegerID(id); }
        public void SetInteger(string name, int value) { SetIntegerString(name, value); }
        public void SetInteger(int id, int value) { SetIntegerID(id, value); }
        public void SetTrigger(string name) { SetTriggerString(name); }
        public void SetTrigger(int id) { SetTriggerID(id); }
        public void ResetTrigger(string name) { ResetTriggerString(name); }
        public void ResetTrigger(int id) { ResetTriggerID(id); }
        public bool IsParameterControlledByCurve(string name) { return IsParameterControlledByCurveString(name); }
        public bool IsParameterControlledByCurve(int id) { return IsParameterControlledByCurveID(id); }

        // Vector and rotation parameters do not exist: fixed answers.
        public Vector3 GetVector(string name) { return Vector3.zero; }
        public Vector3 GetVector(int id) { return Vector3.zero; }
        public void SetVector(string name, Vector3 value) {}
        public void SetVector(int id, Vector3 value) {}
        public Quaternion GetQuaternion(string name) { return Quaternion.identity; }
        public Quaternion GetQuaternion(int id) { return Quaternion.identity; }
        public void SetQuaternion(string name, Quaternion value) {}
        public void SetQuaternion(int id, Quaternion value) {}

        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetFloatString(string name, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetFloatID(int id, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetFloatStringDamp(string name, float value, float dampTime, float deltaTime);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetFloatIDDamp(int id, float value, float dampTime, float deltaTime);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern float GetFloatString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern float GetFloatID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetBoolString(string name, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetBoolID(int id, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern bool GetBoolString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern bool GetBoolID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetIntegerString(string name, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetIntegerID(int id, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern int GetIntegerString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern int GetIntegerID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetTriggerString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void SetTriggerID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void ResetTriggerString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern void ResetTriggerID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern bool IsParameterControlledByCurveString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] private extern bool IsParameterControlledByCurveID(int id);

        public extern float speed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool applyRootMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public bool animatePhysics
        {
            get { return updateMode == AnimatorUpdateMode.AnimatePhysics; }
            set { updateMode = value ? AnimatorUpdateMode.AnimatePhysics : AnimatorUpdateMode.Normal; }
        }

        public extern AnimatorUpdateMode updateMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern AnimatorCullingMode cullingMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool hasTransformHierarchy
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool allowConstantClipSamplingOptimization
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Vector3 deltaPosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern Quaternion deltaRotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool isOptimizable
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool isHuman
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern RuntimeAnimatorController runtimeAnimatorController
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern Avatar avatar
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
   
        public extern int layerCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string GetLayerName(int layerIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetLayerWeight(int layerIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetLayerWeight(int layerIndex, float weight);
   
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimatorStateInfo GetNextAnimatorStateInfo(int layerIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsInTransition(int layerIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimatorTransitionInfo GetAnimatorTransitionInfo(int layerIndex);

        public extern bool hasRootMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern float humanScale
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern float leftFeetBottomHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern float rightFeetBottomHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern float gravityWeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern float pivotWeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern Vector3 pivotPosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern bool isMatchingTarget
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern Vector3 targetPosition
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern Quaternion targetRotation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern bool isInManagerList
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
        public extern Transform avatarRoot
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool stabilizeFeet
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float feetPivotActive
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool layersAffectMassCenter
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Vector3 rootPosition
        {
            get {
                Vector3 value;
                INTERNAL_get_rootPosition(out value);
                return value;
            }
            set {
                INTERNAL_set_rootPosition(ref value);
            }
        }

        public Quaternion rootRotation
        {
            get {
                Quaternion value;
                INTERNAL_get_rootRotation(out value);
                return value;
            }
            set {
                INTERNAL_set_rootRotation(ref value);
            }
        }

        // Humanoids only: the body's centre of mass and orientation.
        public Vector3 bodyPosition
        {
            get {
                Vector3 value;
                INTERNAL_get_bodyPosition(out value);
                return value;
            }
            set {
                INTERNAL_set_bodyPosition(ref value);
            }
        }

        public Quaternion bodyRotation
        {
            get {
                Quaternion value;
                INTERNAL_get_bodyRotation(out value);
                return value;
            }
            set {
                INTERNAL_set_bodyRotation(ref value);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_rootPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_rootPosition(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_rootRotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_rootRotation(ref Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_bodyPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_bodyPosition(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_bodyRotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_bodyRotation(ref Quaternion value);

        // IK goals and look-at, set from OnAnimatorIK; a goal outside the four logs an error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector3 GetIKPosition(AvatarIKGoal goal);

        public void SetIKPosition(AvatarIKGoal goal, Vector3 goalPosition)
        {
            INTERNAL_CALL_SetIKPosition(this, goal, ref goalPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetIKPosition(Animator self, AvatarIKGoal goal,
                                                               ref Vector3 goalPosition);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Quaternion GetIKRotation(AvatarIKGoal goal);

        public void SetIKRotation(AvatarIKGoal goal, Quaternion goalRotation)
        {
            INTERNAL_CALL_SetIKRotation(this, goal, ref goalRotation);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetIKRotation(Animator self, AvatarIKGoal goal,
                                                               ref Quaternion goalRotation);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetIKPositionWeight(AvatarIKGoal goal);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetIKPositionWeight(AvatarIKGoal goal, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetIKRotationWeight(AvatarIKGoal goal);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetIKRotationWeight(AvatarIKGoal goal, float value);

        public void SetLookAtPosition(Vector3 lookAtPosition)
        {
            INTERNAL_CALL_SetLookAtPosition(this, ref lookAtPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetLookAtPosition(Animator self, ref Vector3 lookAtPosition);

        public void SetLookAtWeight(float weight) { SetLookAtWeight(weight, 0.0f, 1.0f, 0.0f, 0.5f); }
        public void SetLookAtWeight(float weight, float bodyWeight)
        {
            SetLookAtWeight(weight, bodyWeight, 1.0f, 0.0f, 0.5f);
        }
        public void SetLookAtWeight(float weight, float bodyWeight, float headWeight)
        {
            SetLookAtWeight(weight, bodyWeight, headWeight, 0.0f, 0.5f);
        }
        public void SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight)
        {
            SetLookAtWeight(weight, bodyWeight, headWeight, eyesWeight, 0.5f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                                           float clampWeight);

        // Steers the root motion so that the target part reaches the position and rotation at
        // targetNormalizedTime of the current state.
        public void MatchTarget(Vector3 matchPosition, Quaternion matchRotation, AvatarTarget targetBodyPart,
                                MatchTargetWeightMask weightMask, float startNormalizedTime)
        {
            MatchTarget(matchPosition, matchRotation, targetBodyPart, weightMask, startNormalizedTime, 1.0f);
        }

        public void MatchTarget(Vector3 matchPosition, Quaternion matchRotation, AvatarTarget targetBodyPart,
                                MatchTargetWeightMask weightMask, float startNormalizedTime,
                                float targetNormalizedTime)
        {
            INTERNAL_CALL_MatchTarget(this, ref matchPosition, ref matchRotation, targetBodyPart,
                                      ref weightMask, startNormalizedTime, targetNormalizedTime);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void
        INTERNAL_CALL_MatchTarget(Animator self, ref Vector3 matchPosition, ref Quaternion matchRotation,
                                  AvatarTarget targetBodyPart, ref MatchTargetWeightMask weightMask,
                                  float startNormalizedTime, float targetNormalizedTime);

        public void InterruptMatchTarget() { InterruptMatchTarget(true); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InterruptMatchTarget(bool completeMatch);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTarget(AvatarTarget targetIndex, float targetNormalizedTime);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsBoneTransform(Transform transform);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform GetBoneTransform(HumanBodyBones humanBoneId);

        // Binds the hierarchy again, after transforms were added or renamed.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Rebind();

        // The controller's clip and curve counts, as text.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string GetStats();

        // The clips a layer's current (or, in a transition, next) state plays, with their weights.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationInfo[] GetCurrentAnimationClipState(int layerIndex);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimationInfo[] GetNextAnimationClipState(int layerIndex);

        // Records one frame per update into a ring of frameCount frames (at most 10000; 0 or less
        // records without limit).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StartRecording(int frameCount);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopRecording();

        // Replays the recorded frames from playbackTime; recording, when on, goes on.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StartPlayback();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopPlayback();

        // -1 outside playback.
        public extern float playbackTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The oldest and newest recorded frame's time, -1 when nothing was recorded.
        public extern float recorderStartTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float recorderStopTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Evaluates the animator once by deltaTime and writes its hierarchy.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Update(float deltaTime);
   
        // Starts a state at the next update; layer -1 finds the layer that has it, and the default
        // time starts it at 0 unless the layer is already in it.
        public void Play(string stateName, int layer = -1, float normalizedTime = float.NegativeInfinity)
        {
            Play(StringToHash(stateName), layer, normalizedTime);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play(int stateNameHash, int layer = -1, float normalizedTime = float.NegativeInfinity);

        public void CrossFade(string stateName, float transitionDuration, int layer = -1,
                              float normalizedTime = float.NegativeInfinity)
        {
            CrossFade(StringToHash(stateName), transitionDuration, layer, normalizedTime);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CrossFade(int stateNameHash, float transitionDuration, int layer = -1,
                                     float normalizedTime = float.NegativeInfinity);
    }
}
