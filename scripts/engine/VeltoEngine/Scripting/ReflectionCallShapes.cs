using System;
using System.Reflection;

namespace VeltoEngine
{
    // The runtime shares one reflection-call stub among the methods of an assembly that have the
    // same signature, when that signature takes values only, and builds it with the calling
    // convention of the first method it serves. An internal call's signature carries the native
    // convention, which on this host returns a 9- to 16-byte value in registers, while every
    // managed method (and the internal call's own wrapper) hands back such a value through a
    // hidden pointer. A stub first built for an internal call thus calls every later method of that
    // shape wrongly: the arguments shift by one, the value is written through one of them, and the
    // call faults. Calling a managed method of each such shape through reflection once, before any
    // script code runs, has every stub built the managed way, which is right for both kinds.
    //
    // One method per shape (static or not, result, parameter types) of the engine's internal calls
    // that return such a value from value parameters only; parameters of reference type make the
    // runtime build a stub per method, which is right.
    internal sealed class ReflectionCallShapes
    {
        // Called by the scripting host after every load of the engine module.
        private static void Prime()
        {
            ReflectionCallShapes instance = new ReflectionCallShapes();
            const BindingFlags kShapes = BindingFlags.Static | BindingFlags.Instance | BindingFlags.NonPublic |
                                         BindingFlags.DeclaredOnly;
            foreach (MethodInfo method in typeof(ReflectionCallShapes).GetMethods(kShapes))
            {
                if (method.Name == "Prime")
                    continue;
                ParameterInfo[] parameters = method.GetParameters();
                object[] arguments = new object[parameters.Length];
                for (int i = 0; i < parameters.Length; i++)
                    arguments[i] = Activator.CreateInstance(parameters[i].ParameterType);
                method.Invoke(method.IsStatic ? null : instance, arguments);
            }
        }

        private Color GetColor() { return default(Color); }
        private Color GetColor(int a) { return default(Color); }
        private Color GetColor(int a, int b) { return default(Color); }
        private Color GetColor(CubemapFace face, int a, int b) { return default(Color); }
        private Color GetColor(float a) { return default(Color); }
        private Color GetColor(float a, float b) { return default(Color); }
        private AnimatorTransitionInfo GetAnimatorTransitionInfo(int a) { return default(AnimatorTransitionInfo); }
        private Keyframe GetKeyframe(int a) { return default(Keyframe); }
        private Quaternion GetQuaternion() { return default(Quaternion); }
        private Quaternion GetQuaternion(int a) { return default(Quaternion); }
        private Quaternion GetQuaternion(AvatarIKGoal a) { return default(Quaternion); }
        private Rect GetRect() { return default(Rect); }
        private Vector3 GetVector3() { return default(Vector3); }
        private Vector3 GetVector3(int a) { return default(Vector3); }
        private Vector3 GetVector3(AvatarIKGoal a) { return default(Vector3); }
        private Vector3 GetVector3(IntPtr a) { return default(Vector3); }
        private Vector3 GetVector3(float a, float b) { return default(Vector3); }
        private Vector4 GetVector4() { return default(Vector4); }
        private Vector4 GetVector4(int a) { return default(Vector4); }

        private static AccelerationEvent GetStaticAccelerationEvent(int a) { return default(AccelerationEvent); }
        private static iPhoneAccelerationEvent GetStaticiPhoneAccelerationEvent(int a)
        {
            return default(iPhoneAccelerationEvent);
        }
        private static NetworkViewID GetStaticNetworkViewID() { return default(NetworkViewID); }
        private static Quaternion GetStaticQuaternion() { return default(Quaternion); }
        private static Quaternion GetStaticQuaternion(int a) { return default(Quaternion); }
        private static Rect GetStaticRect() { return default(Rect); }
        private static Rect GetStaticRect(int a) { return default(Rect); }
        private static Resolution GetStaticResolution() { return default(Resolution); }
        private static Vector3 GetStaticVector3() { return default(Vector3); }
        private static Vector3 GetStaticVector3(int a) { return default(Vector3); }
    }
}
