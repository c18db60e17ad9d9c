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
