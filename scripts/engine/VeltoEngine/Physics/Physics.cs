using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // The 3D world from scripts: global simulation settings, ray, line, capsule and sphere queries
    // and collision filtering. Shorter overloads fill an unlimited distance and layer mask -5
    // (every layer but 2, "Ignore Raycast"); OverlapSphere's default mask is -1. Sphere sweeps are
    // capsule sweeps whose two ends coincide.
    public class Physics
    {
        private const int kDefaultRaycastLayers = -5;
        private const int kAllLayers = -1;

        public Physics() {}

        public static Vector3 gravity
        {
            get { Vector3 value = new Vector3(); INTERNAL_get_gravity(out value); return value; }
            set { INTERNAL_set_gravity(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_gravity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_gravity(ref Vector3 value);

        public static extern float minPenetrationForPenalty
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float bounceThreshold
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // The older spelling of bounceThreshold.
        public static float bounceTreshold
        {
            get { return bounceThreshold; }
            set { bounceThreshold = value; }
        }

        public static extern float sleepVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float sleepAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float maxAngularVelocity
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int solverIterationCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Has no effect: reads 0 whatever was written.
        public static extern float penetrationPenaltyForce
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        // Yes/no rays

        private static bool Internal_RaycastTest(Vector3 origin, Vector3 direction, float distance, int layermask)
        {
            return INTERNAL_CALL_Internal_RaycastTest(ref origin, ref direction, distance, layermask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Internal_RaycastTest(ref Vector3 origin, ref Vector3 direction,
                                                                      float distance, int layermask);

        public static bool Raycast(Vector3 origin, Vector3 direction, float distance, int layerMask)
        {
            return Internal_RaycastTest(origin, direction, distance, layerMask);
        }

        public static bool Raycast(Vector3 origin, Vector3 direction, float distance)
        {
            return Raycast(origin, direction, distance, kDefaultRaycastLayers);
        }

        public static bool Raycast(Vector3 origin, Vector3 direction)
        {
            return Raycast(origin, direction, float.PositiveInfinity, kDefaultRaycastLayers);
        }

        // Rays with a hit record

        private static bool Internal_Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo,
                                             float distance, int layermask)
        {
            return INTERNAL_CALL_Internal_Raycast(ref origin, ref direction, out hitInfo, distance, layermask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Internal_Raycast(ref Vector3 origin, ref Vector3 direction,
                                                                  out RaycastHit hitInfo, float distance,
                                                                  int layermask);

        public static bool Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float distance,
                                   int layerMask)
        {
            return Internal_Raycast(origin, direction, out hitInfo, distance, layerMask);
        }

        public static bool Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo, float distance)
        {
            return Raycast(origin, direction, out hitInfo, distance, kDefaultRaycastLayers);
        }

        public static bool Raycast(Vector3 origin, Vector3 direction, out RaycastHit hitInfo)
        {
            return Raycast(origin, direction, out hitInfo, float.PositiveInfinity, kDefaultRaycastLayers);
        }

        public static bool Raycast(Ray ray, float distance, int layerMask)
        {
            return Raycast(ray.origin, ray.direction, distance, layerMask);
        }

        public static bool Raycast(Ray ray, float distance)
        {
            return Raycast(ray, distance, kDefaultRaycastLayers);
        }

        public static bool Raycast(Ray ray)
        {
            return Raycast(ray, float.PositiveInfinity, kDefaultRaycastLayers);
        }

        public static bool Raycast(Ray ray, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Raycast(ray.origin, ray.direction, out hitInfo, distance, layerMask);
        }

        public static bool Raycast(Ray ray, out RaycastHit hitInfo, float distance)
        {
            return Raycast(ray, out hitInfo, distance, kDefaultRaycastLayers);
        }

        public static bool Raycast(Ray ray, out RaycastHit hitInfo)
        {
            return Raycast(ray, out hitInfo, float.PositiveInfinity, kDefaultRaycastLayers);
        }

        // Every hit of a ray, in the order the back end reports them

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern RaycastHit[] INTERNAL_CALL_RaycastAll(ref Vector3 origin, ref Vector3 direction,
                                                                    float distance, int layermask);

        public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction, float distance, int layermask)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, layermask);
        }

        public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction, float distance)
        {
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, kDefaultRaycastLayers);
        }

        public static RaycastHit[] RaycastAll(Vector3 origin, Vector3 direction)
        {
            float distance = float.PositiveInfinity;
            return INTERNAL_CALL_RaycastAll(ref origin, ref direction, distance, kDefaultRaycastLayers);
        }

        public static RaycastHit[] RaycastAll(Ray ray, float distance, int layerMask)
        {
            return RaycastAll(ray.origin, ray.direction, distance, layerMask);
        }

        public static RaycastHit[] RaycastAll(Ray ray, float distance)
        {
            return RaycastAll(ray, distance, kDefaultRaycastLayers);
        }

        public static RaycastHit[] RaycastAll(Ray ray)
        {
            return RaycastAll(ray, float.PositiveInfinity, kDefaultRaycastLayers);
        }

        // Lines: a ray from start as long as the line, its direction left for the call to normalise

        public static bool Linecast(Vector3 start, Vector3 end, int layerMask)
        {
            Vector3 direction = end - start;
            float distance = Mathf.Sqrt(direction.x * direction.x + direction.y * direction.y +
                                        direction.z * direction.z);
            return Raycast(start, direction, distance, layerMask);
        }

        public static bool Linecast(Vector3 start, Vector3 end)
        {
            return Linecast(start, end, kDefaultRaycastLayers);
        }

        public static bool Linecast(Vector3 start, Vector3 end, out RaycastHit hitInfo, int layerMask)
        {
            Vector3 direction = end - start;
            float distance = Mathf.Sqrt(direction.x * direction.x + direction.y * direction.y +
                                        direction.z * direction.z);
            return Raycast(start, direction, out hitInfo, distance, layerMask);
        }

        public static bool Linecast(Vector3 start, Vector3 end, out RaycastHit hitInfo)
        {
            return Linecast(start, end, out hitInfo, kDefaultRaycastLayers);
        }

        // Sphere overlap

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Collider[] INTERNAL_CALL_OverlapSphere(ref Vector3 position, float radius,
                                                                     int layerMask);

        public static Collider[] OverlapSphere(Vector3 position, float radius, int layerMask)
        {
            return INTERNAL_CALL_OverlapSphere(ref position, radius, layerMask);
        }

        public static Collider[] OverlapSphere(Vector3 position, float radius)
        {
            return INTERNAL_CALL_OverlapSphere(ref position, radius, kAllLayers);
        }

        // Capsule sweeps

        private static bool Internal_CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                 out RaycastHit hitInfo, float distance, int layermask)
        {
            return INTERNAL_CALL_Internal_CapsuleCast(ref point1, ref point2, radius, ref direction, out hitInfo,
                                                      distance, layermask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_Internal_CapsuleCast(ref Vector3 point1, ref Vector3 point2,
                                                                      float radius, ref Vector3 direction,
                                                                      out RaycastHit hitInfo, float distance,
                                                                      int layermask);

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                       float distance, int layerMask)
        {
            RaycastHit hitInfo;
            return Internal_CapsuleCast(point1, point2, radius, direction, out hitInfo, distance, layerMask);
        }

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                       float distance)
        {
            return CapsuleCast(point1, point2, radius, direction, distance, kDefaultRaycastLayers);
        }

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction)
        {
            return CapsuleCast(point1, point2, radius, direction, float.PositiveInfinity, kDefaultRaycastLayers);
        }

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                       out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Internal_CapsuleCast(point1, point2, radius, direction, out hitInfo, distance, layerMask);
        }

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                       out RaycastHit hitInfo, float distance)
        {
            return CapsuleCast(point1, point2, radius, direction, out hitInfo, distance, kDefaultRaycastLayers);
        }

        public static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                       out RaycastHit hitInfo)
        {
            return CapsuleCast(point1, point2, radius, direction, out hitInfo, float.PositiveInfinity,
                               kDefaultRaycastLayers);
        }

        // Sphere sweeps

        public static bool CastSphere(Vector3 origin, float radius, Vector3 direction, out RaycastHit hitInfo,
                                      float distance, int layerMask)
        {
            return Internal_CapsuleCast(origin, origin, radius, direction, out hitInfo, distance, layerMask);
        }

        public static bool CastSphere(Vector3 origin, float radius, Vector3 direction, out RaycastHit hitInfo,
                                      float distance)
        {
            return CastSphere(origin, radius, direction, out hitInfo, distance, kDefaultRaycastLayers);
        }

        public static bool CastSphere(Vector3 origin, float radius, Vector3 direction, out RaycastHit hitInfo)
        {
            return CastSphere(origin, radius, direction, out hitInfo, float.PositiveInfinity,
                              kDefaultRaycastLayers);
        }

        public static bool CastSphere(Ray ray, float radius, float distance, int layerMask)
        {
            RaycastHit hitInfo;
            return Internal_CapsuleCast(ray.origin, ray.origin, radius, ray.direction, out hitInfo, distance,
                                        layerMask);
        }

        public static bool CastSphere(Ray ray, float radius, float distance)
        {
            return CastSphere(ray, radius, distance, kDefaultRaycastLayers);
        }

        public static bool CastSphere(Ray ray, float radius)
        {
            return CastSphere(ray, radius, float.PositiveInfinity, kDefaultRaycastLayers);
        }

        public static bool CastSphere(Ray ray, float radius, out RaycastHit hitInfo, float distance, int layerMask)
        {
            return Internal_CapsuleCast(ray.origin, ray.origin, radius, ray.direction, out hitInfo, distance,
                                        layerMask);
        }

        public static bool CastSphere(Ray ray, float radius, out RaycastHit hitInfo, float distance)
        {
            return CastSphere(ray, radius, out hitInfo, distance, kDefaultRaycastLayers);
        }

        public static bool CastSphere(Ray ray, float radius, out RaycastHit hitInfo)
        {
            return CastSphere(ray, radius, out hitInfo, float.PositiveInfinity, kDefaultRaycastLayers);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern RaycastHit[] INTERNAL_CALL_CapsuleCastAll(ref Vector3 point1, ref Vector3 point2,
                                                                        float radius, ref Vector3 direction,
                                                                        float distance, int layermask);

        public static RaycastHit[] CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                  float distance, int layermask)
        {
            return INTERNAL_CALL_CapsuleCastAll(ref point1, ref point2, radius, ref direction, distance, layermask);
        }

        public static RaycastHit[] CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                  float distance)
        {
            return INTERNAL_CALL_CapsuleCastAll(ref point1, ref point2, radius, ref direction, distance,
                                                kDefaultRaycastLayers);
        }

        public static RaycastHit[] CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction)
        {
            float distance = float.PositiveInfinity;
            return INTERNAL_CALL_CapsuleCastAll(ref point1, ref point2, radius, ref direction, distance,
                                                kDefaultRaycastLayers);
        }

        public static RaycastHit[] CastSphereAll(Vector3 origin, float radius, Vector3 direction, float distance,
                                                 int layerMask)
        {
            return CapsuleCastAll(origin, origin, radius, direction, distance, layerMask);
        }

        public static RaycastHit[] CastSphereAll(Vector3 origin, float radius, Vector3 direction, float distance)
        {
            return CastSphereAll(origin, radius, direction, distance, kDefaultRaycastLayers);
        }

        public static RaycastHit[] CastSphereAll(Vector3 origin, float radius, Vector3 direction)
        {
            return CastSphereAll(origin, radius, direction, float.PositiveInfinity, kDefaultRaycastLayers);
        }

        public static RaycastHit[] CastSphereAll(Ray ray, float radius, float distance, int layerMask)
        {
            return CapsuleCastAll(ray.origin, ray.origin, radius, ray.direction, distance, layerMask);
        }

        public static RaycastHit[] CastSphereAll(Ray ray, float radius, float distance)
        {
            return CastSphereAll(ray, radius, distance, kDefaultRaycastLayers);
        }

        public static RaycastHit[] CastSphereAll(Ray ray, float radius)
        {
            return CastSphereAll(ray, radius, float.PositiveInfinity, kDefaultRaycastLayers);
        }

        // Occupancy

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_CheckSphere(ref Vector3 position, float radius, int layerMask);

        public static bool CheckSphere(Vector3 position, float radius, int layerMask)
        {
            return INTERNAL_CALL_CheckSphere(ref position, radius, layerMask);
        }

        public static bool CheckSphere(Vector3 position, float radius)
        {
            return INTERNAL_CALL_CheckSphere(ref position, radius, kDefaultRaycastLayers);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool INTERNAL_CALL_CheckCapsule(ref Vector3 start, ref Vector3 end, float radius,
                                                              int layermask);

        public static bool CheckCapsule(Vector3 start, Vector3 end, float radius, int layermask)
        {
            return INTERNAL_CALL_CheckCapsule(ref start, ref end, radius, layermask);
        }

        public static bool CheckCapsule(Vector3 start, Vector3 end, float radius)
        {
            return INTERNAL_CALL_CheckCapsule(ref start, ref end, radius, kDefaultRaycastLayers);
        }

        // Collision filtering

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IgnoreCollision(Collider collider1, Collider collider2, bool ignore);

        public static void IgnoreCollision(Collider collider1, Collider collider2)
        {
            IgnoreCollision(collider1, collider2, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void IgnoreLayerCollision(int layer1, int layer2, bool ignore);

        public static void IgnoreLayerCollision(int layer1, int layer2)
        {
            IgnoreLayerCollision(layer1, layer2, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetIgnoreLayerCollision(int layer1, int layer2);
    }
}
