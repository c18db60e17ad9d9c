using System;
using System.Reflection;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace SceneProbes
{
    // The 3D drop scene's ball: it gives itself a Rigidbody and a SphereCollider (on layer 2, so
    // that the default raycast mask skips its own shape), then prints each fixed step's height
    // and what a downward ray from its centre hits, and its collision with the ground.
    public class BallDropProbe : MonoBehaviour
    {
        Rigidbody m_Body;
        int m_Step;

        static void Say(string text)
        {
            Console.WriteLine("probe: " + text);
        }

        static string F(float value)
        {
            return value.ToString("F3");
        }

        void Start()
        {
            // One fixed step of 0.02 s per frame, whatever the machine's speed.
            Time.captureFramerate = 50;
            gameObject.layer = 2;
            SphereCollider sphere = gameObject.AddComponentOfType<SphereCollider>();
            sphere.radius = 0.5F;
            m_Body = gameObject.AddComponentOfType<Rigidbody>();
            m_Body.mass = 1.0F;
            Say("added " + (GetComponent<Rigidbody>() == m_Body) + " " + (sphere.attachedRigidbody == m_Body));
        }

        void FixedUpdate()
        {
            ++m_Step;
            RaycastHit hit;
            bool found = Physics.Raycast(m_Body.position, new Vector3(0, -1, 0), out hit);
            string seen = found ? hit.collider.name + " " + F(hit.distance) : "none";
            Say("step " + m_Step + " y " + F(m_Body.position.y) + " hit " + seen);
        }

        void OnCollisionEnter(Collision collision)
        {
            Say("enter " + collision.collider.name + " " + collision.contacts.Length + " " +
                F(collision.relativeVelocity.y) + " " + (collision.rigidbody == null));
        }
    }

    // Records the first collision a body or collider receives, for the API probe.
    public class CollisionRecorder : MonoBehaviour
    {
        public Collision first;

        void OnCollisionEnter(Collision collision)
        {
            if (first == null)
                first = collision;
        }
    }

    // Counts the hits of a controller's moves; optionally switches the controller off at the
    // first one, or tries to destroy it at once.
    public class ControllerHitRecorder : MonoBehaviour
    {
        public int hits;
        public string names = "";
        public bool disableAtFirst;
        public bool destroyAtFirst;
        public ControllerColliderHit last;

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            ++hits;
            last = hit;
            names += (names.Length > 0 ? "," : "") + hit.collider.name;
            if (disableAtFirst)
                hit.controller.enabled = false;
            if (destroyAtFirst)
                Object.DestroyImmediate(hit.controller);
        }
    }

    // The 3D API scene: bodies, colliders, materials and controllers made in code, each section
    // one line "probe: <section> <values>" with the values joined by "|". Setup runs in Start;
    // what needs the simulation runs in later frames.
    public class PhysicsApiProbe : MonoBehaviour
    {
        CollisionRecorder m_FallerRecord;
        CollisionRecorder m_FloorRecord;
        Rigidbody m_Kinematic;
        Vector3 m_KinematicStart;
        bool m_KinematicAsleep;
        WheelCollider m_RoadWheel;
        WheelCollider m_AirWheel;
        SkinnedCloth m_Fading;
        SkinnedCloth m_Cut;
        string m_FadeSteps = "";
        ConstantForce m_Pushed;
        Rigidbody m_Pushing;
        int m_PushedSteps;

        static void Say(string section, params object[] values)
        {
            string[] texts = new string[values.Length];
            for (int i = 0; i < values.Length; ++i)
                texts[i] = values[i] == null ? "null" : values[i].ToString();
            Console.WriteLine("probe: " + section + " " + string.Join("|", texts));
        }

        static string R(float value)
        {
            return value.ToString("R");
        }

        static string V(Vector3 value)
        {
            return "(" + value.x.ToString("F2") + "," + value.y.ToString("F2") + "," + value.z.ToString("F2") + ")";
        }

        static string V2(Vector2 value)
        {
            return "(" + value.x.ToString("F2") + "," + value.y.ToString("F2") + ")";
        }

        static string Name(Object value)
        {
            return value == null ? "null" : value.name;
        }

        static string Raised(Action action)
        {
            try
            {
                action();
                return "none";
            }
            catch (Exception e)
            {
                if (e is TargetInvocationException && e.InnerException != null)
                    e = e.InnerException;
                return e.GetType().Name + ":" + e.Message;
            }
        }

        static GameObject Make(string name, Vector3 position, int layer)
        {
            GameObject made = new GameObject(name);
            made.transform.position = position;
            made.layer = layer;
            return made;
        }

        static BoxCollider Box(string name, Vector3 position, Vector3 size, int layer)
        {
            BoxCollider box = Make(name, position, layer).AddComponentOfType<BoxCollider>();
            box.size = size;
            return box;
        }

        void Start()
        {
            Time.captureFramerate = 50;
            Settings();
            Materials();
            Colliders();
            Bodies();
            Joints();
            Wheels();
            Cloths();
            // The scene's ConstantForce has no body: it logs on every fixed step until it goes.
            m_Pushed = GameObject.Find("Pushed").GetComponent<ConstantForce>();

            // A falling ball and the floor it lands on, both recording their first collision.
            BoxCollider floor = Box("Floor", new Vector3(100, 0, 0), new Vector3(4, 1, 4), 0);
            m_FloorRecord = floor.gameObject.AddComponentOfType<CollisionRecorder>();
            GameObject faller = Make("Faller", new Vector3(100, 1.5F, 0), 0);
            faller.AddComponentOfType<SphereCollider>().radius = 0.5F;
            faller.AddComponentOfType<Rigidbody>();
            m_FallerRecord = faller.AddComponentOfType<CollisionRecorder>();

            // A box on a body: hits on it name the body's transform.
            GameObject carrier = Make("Carrier", new Vector3(0, 10, 5), 0);
            Rigidbody carried = carrier.AddComponentOfType<Rigidbody>();
            carried.isKinematic = true;
            BoxCollider deck = Box("Deck", new Vector3(0, 10, 5), new Vector3(1, 1, 1), 0);
            deck.transform.parent = carrier.transform;

            // Queries run against these in the second frame.
            Box("Target", new Vector3(0, 0, 5), new Vector3(1, 1, 1), 0);
            Box("Hidden", new Vector3(0, 0, 3), new Vector3(1, 1, 1), 2);
        }

        void FixedUpdate()
        {
            if (m_Pushed != null)
                ++m_PushedSteps;
        }

        void Update()
        {
            if (Time.frameCount == 2)
            {
                Queries();
                Controllers();
            }
            if (Time.frameCount == 5)
            {
                Kinematic();
                WheelContacts();
            }
            if (Time.frameCount == 6)
            {
                Object.DestroyImmediate(m_Pushed);
                Say("constantforce", m_PushedSteps, GameObject.Find("Pushed").GetComponent<Rigidbody>() == null,
                    m_Pushing.velocity.y > 0.5F, V(new Vector3(m_Pushing.velocity.x, 0, m_Pushing.velocity.z)));
            }
            if (Time.frameCount == 40)
                Collisions();
            // Once faded in (0.1 s), a fade out takes 0.5 s, 25 frames of 0.02 s; a negative fade
            // time is immediate.
            if (Time.frameCount == 10)
            {
                m_Fading.SetEnabledFading(false);
                m_Cut.SetEnabledFading(false, -1.0F);
            }
            if (Time.frameCount == 11 || Time.frameCount == 30 || Time.frameCount == 38)
                m_FadeSteps += (m_FadeSteps.Length > 0 ? "," : "") + m_Fading.enabled + "/" + m_Cut.enabled;
            if (Time.frameCount == 39)
                Say("fading", m_FadeSteps);
        }

        void Settings()
        {
            Physics.sleepVelocity = 0.3F;
            float sleep = Physics.sleepVelocity;
            Physics.bounceThreshold = 2.0F;
            float bounce = Physics.bounceThreshold;
            Physics.solverIterationCount = 0;
            int zero = Physics.solverIterationCount;
            Physics.solverIterationCount = -3;
            int negative = Physics.solverIterationCount;
            Physics.solverIterationCount = 500;
            int large = Physics.solverIterationCount;
            Physics.solverIterationCount = 250;
            int capped = Physics.solverIterationCount;
            Physics.penetrationPenaltyForce = 5.0F;
            float penalty = Physics.penetrationPenaltyForce;
            Physics.bounceTreshold = 3.0F;
            float aliasWritten = Physics.bounceThreshold;
            Physics.bounceThreshold = 4.0F;
            float aliasRead = Physics.bounceTreshold;
            Physics.IgnoreLayerCollision(32, 0);
            bool outside = Physics.GetIgnoreLayerCollision(0, 32);
            Physics.IgnoreLayerCollision(8, 9);
            bool ignored = Physics.GetIgnoreLayerCollision(9, 8);
            Physics.IgnoreLayerCollision(8, 9, false);
            bool restored = Physics.GetIgnoreLayerCollision(8, 9);
            Say("settings", R(sleep), R(bounce), zero, negative, large, capped, R(penalty), R(aliasWritten),
                R(aliasRead), outside, ignored, restored, V(Physics.gravity));
            Physics.bounceThreshold = 2.0F;
            Physics.solverIterationCount = 7;
        }

        void Materials()
        {
            PhysicMaterial fresh = new PhysicMaterial("M");
            string made = R(fresh.dynamicFriction) + "," + R(fresh.staticFriction) + "," + R(fresh.bounciness);
            fresh.dynamicFriction = -1.0F;
            fresh.bounciness = 1.5F;
            float bounce = fresh.bounciness;
            float alias = fresh.bouncyness;
            fresh.frictionCombine = PhysicMaterialCombine.Minimum;
            int minimum = (int)fresh.frictionCombine;
            fresh.frictionCombine = (PhysicMaterialCombine)7;
            int outside = (int)fresh.frictionCombine;
            fresh.frictionDirection2 = new Vector3(0.05F, 0, 0);
            Say("material", made, R(fresh.dynamicFriction), R(bounce), R(alias), minimum, outside,
                V(fresh.frictionDirection), new PhysicMaterial().name.Length, fresh.name);
        }

        void Colliders()
        {
            BoxCollider box = Box("Sized", new Vector3(50, 0, 0), new Vector3(1, 1, 1), 0);
            box.extents = new Vector3(1, 2, 3);
            Vector3 size = box.size;
            box.size = new Vector3(1, 1, 1);
            Say("extents", V(size), V(box.extents));

            RaycastHit empty = new RaycastHit();
            Vector3 weights = empty.barycentricWeights;
            Vector2 texture = empty.hitTexCoord;
            string lightmap = Raised(() => { Vector2 unused = empty.hitLightmapCoord; });
            RaycastHit weighted = new RaycastHit();
            weighted.barycentricWeights = new Vector3(0.2F, 0.3F, 0.5F);
            Say("emptyhit", Name(empty.collider), Name(empty.rigidbody), Name(empty.transform), V(weights),
                V2(texture), lightmap, V(weighted.barycentricWeights));

            // The per-collider copy of the material: made once, named after the shared one.
            PhysicMaterial ice = new PhysicMaterial("Ice");
            ice.staticFriction = 0.05F;
            box.sharedMaterial = ice;
            PhysicMaterial first = box.material;
            PhysicMaterial second = box.material;
            BoxCollider plain = Box("Plain", new Vector3(60, 0, 0), new Vector3(1, 1, 1), 0);
            Say("instance", first.name, first == second, first != ice, R(first.staticFriction),
                box.sharedMaterial == first, plain.material.name, Name(plain.sharedMaterial) != "null");

            // The ray against one collider; switched off it has no shape and misses.
            RaycastHit hit;
            bool onBox = box.Raycast(new Ray(new Vector3(50, 0, -5), new Vector3(0, 0, 1)), out hit,
                                     float.PositiveInfinity);
            string hitCollider = Name(hit.collider);
            float distance = hit.distance;
            box.enabled = false;
            bool offBox = box.Raycast(new Ray(new Vector3(50, 0, -5), new Vector3(0, 0, 1)), out hit, 100.0F);
            box.enabled = true;
            Say("colliderray", onBox, hitCollider, R(distance), offBox, Name(hit.collider),
                V(box.ClosestPointOnBounds(new Vector3(50.1F, 0.2F, -0.3F))),
                V(box.ClosestPointOnBounds(new Vector3(53, 0, 0))));

            // Texture coordinates: face 0 of a one-triangle mesh collider; faces outside the mesh,
            // other colliders and null give (0, 0).
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
            mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1) };
            mesh.triangles = new int[] { 0, 1, 2 };
            MeshCollider meshCollider = Make("Sheet", new Vector3(70, 0, 0), 0).AddComponentOfType<MeshCollider>();
            meshCollider.sharedMesh = mesh;
            MethodInfo texCoord = typeof(RaycastHit).GetMethod("CalculateRaycastTexCoord",
                                                               BindingFlags.NonPublic | BindingFlags.Static);
            Func<Collider, int, int, string> at = (collider, face, channel) =>
                V2((Vector2)texCoord.Invoke(null, new object[] { collider, new Vector2(0.25F, 0.5F),
                                                                 Vector3.zero, face, channel }));
            Say("texcoord", at(meshCollider, 0, 0), at(meshCollider, 0, 1), at(meshCollider, 1, 0),
                at(meshCollider, -1, 0), at(meshCollider, int.MaxValue, 0), at(box, 0, 0), at(null, 0, 0),
                meshCollider.mesh == mesh);
        }

        void Bodies()
        {
            Rigidbody body = Make("Body", new Vector3(-50, 10, 0), 0).AddComponentOfType<Rigidbody>();
            body.useGravity = false;
            body.constraints = (RigidbodyConstraints)127;
            int all = (int)body.constraints;
            body.constraints = (RigidbodyConstraints)(1 | 128);
            int dropped = (int)body.constraints;
            body.constraints = RigidbodyConstraints.FreezePositionX;
            body.freezeRotation = true;
            int frozen = (int)body.constraints;
            bool freeze = body.freezeRotation;
            body.freezeRotation = false;
            int thawed = (int)body.constraints;
            body.constraints = RigidbodyConstraints.None;

            Vector3 before = body.inertiaTensor;
            body.inertiaTensor = new Vector3(1, 0, 1);
            bool kept = body.inertiaTensor == before;
            body.SetAngularSpeedLimit(12.5F);
            float limit = body.maxAngularVelocity;
            body.mass = 3.0F;
            Say("body", all, dropped, frozen, freeze, thawed, kept, R(limit), R(body.mass), body.useGravity,
                Raised(() => body.AddForce(1, 2, 3)));

            RaycastHit hit = new RaycastHit();
            bool swept = body.SweepTest(Vector3.zero, out hit);
            Say("sweep", swept, Name(hit.collider), body.SweepTestAll(Vector3.zero).Length);

            Rigidbody gone = Make("Gone", new Vector3(-60, 0, 0), 0).AddComponentOfType<Rigidbody>();
            Object.DestroyImmediate(gone);
            Say("destroyed", Raised(() => { float unused = gone.mass; }),
                Raised(() => gone.AddForce(Vector3.one)));

            m_Kinematic = Make("Kinematic", new Vector3(-70, 0, 0), 0).AddComponentOfType<Rigidbody>();
            m_Kinematic.useGravity = false;
            m_Kinematic.Sleep();
            m_Kinematic.isKinematic = true;
            m_KinematicAsleep = m_Kinematic.IsSleeping();
            m_KinematicStart = m_Kinematic.position;
            m_Kinematic.AddForce(new Vector3(1000, 0, 0), ForceMode.Impulse);
            m_Kinematic.AddTorque(new Vector3(0, 1000, 0));
            m_Kinematic.AddExplosionForce(1000, new Vector3(-71, 0, 0), 5);
        }

        void Joints()
        {
            GameObject door = Make("Door", new Vector3(-200, 0, 0), 0);
            door.AddComponentOfType<Rigidbody>().useGravity = false;
            HingeJoint hinge = door.AddComponentOfType<HingeJoint>();
            JointMotor motor = new JointMotor();
            motor.targetVelocity = 180.0F;
            motor.force = 10.0F;
            motor.freeSpin = true;
            hinge.motor = motor;
            hinge.useMotor = true;
            JointMotor readMotor = hinge.motor;
            hinge.breakForce = float.PositiveInfinity;
            // Limits past a full turn are logged when applied and kept as written.
            JointLimits limits = new JointLimits();
            limits.min = 400.0F;
            limits.max = -400.0F;
            limits.minBounce = 0.25F;
            hinge.limits = limits;
            hinge.useLimits = true;
            JointLimits readLimits = hinge.limits;
            // The spare values travel with the record.
            object boxed = readLimits;
            typeof(JointLimits).GetField("m_MinHardness", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, 0.75F);
            typeof(JointLimits).GetField("m_MaxHardness", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(boxed, 0.5F);
            hinge.limits = (JointLimits)boxed;
            object back = hinge.limits;
            string spares = typeof(JointLimits).GetField("m_MinHardness", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(back) + "," +
                            typeof(JointLimits).GetField("m_MaxHardness", BindingFlags.NonPublic | BindingFlags.Instance).GetValue(back);
            JointSpring spring = new JointSpring();
            spring.spring = 5.0F;
            spring.targetPosition = 45.0F;
            hinge.spring = spring;
            Say("hinge", R(readMotor.targetVelocity), R(readMotor.force), readMotor.freeSpin, hinge.useMotor,
                R(hinge.breakForce), R(readLimits.min), R(readLimits.max), R(readLimits.minBounce), spares,
                R(hinge.spring.targetPosition), hinge.connectedBody == null);

            GameObject sleeping = Make("Shut", new Vector3(-210, 0, 0), 0);
            sleeping.AddComponentOfType<Rigidbody>();
            HingeJoint shut = sleeping.AddComponentOfType<HingeJoint>();
            sleeping.SetActive(false);
            Say("inactivehinge", R(shut.angle), R(shut.velocity));

            SoftJointLimit soft = new SoftJointLimit();
            soft.bouncyness = 0.5F;
            float viaAlias = soft.bounciness;
            soft.bounciness = 0.25F;
            JointMotor flag = new JointMotor();
            bool fresh = flag.freeSpin;
            flag.freeSpin = true;
            bool set = flag.freeSpin;
            flag.freeSpin = false;
            JointLimits zero = new JointLimits();
            Say("values", R(viaAlias), R(soft.bouncyness), fresh, set, flag.freeSpin, R(zero.min) + R(zero.max) + R(zero.minBounce) + R(zero.maxBounce));

            GameObject rope = Make("Rope", new Vector3(-220, 0, 0), 0);
            rope.AddComponentOfType<Rigidbody>();
            SpringJoint springJoint = rope.AddComponentOfType<SpringJoint>();
            springJoint.minDistance = 5.0F;
            springJoint.maxDistance = 2.0F;
            springJoint.spring = 7.0F;
            Rigidbody anchorBody = Make("Anchor", new Vector3(-221, 0, 0), 0).AddComponentOfType<Rigidbody>();
            springJoint.connectedBody = anchorBody;
            Say("springjoint", R(springJoint.minDistance), R(springJoint.maxDistance), R(springJoint.spring),
                Name(springJoint.connectedBody));

            GameObject limb = Make("Limb", new Vector3(-230, 0, 0), 0);
            limb.AddComponentOfType<Rigidbody>();
            CharacterJoint character = limb.AddComponentOfType<CharacterJoint>();
            SoftJointLimit low = new SoftJointLimit();
            low.limit = 30.0F;
            SoftJointLimit high = new SoftJointLimit();
            high.limit = -30.0F;
            character.lowTwistLimit = low;
            character.highTwistLimit = high;
            character.targetRotation = new Quaternion(0, 0, 0, 2);
            Say("characterjoint", R(character.lowTwistLimit.limit), R(character.highTwistLimit.limit));

            GameObject six = Make("Six", new Vector3(-240, 0, 0), 0);
            six.AddComponentOfType<Rigidbody>();
            ConfigurableJoint configurable = six.AddComponentOfType<ConfigurableJoint>();
            SoftJointLimit lowX = new SoftJointLimit();
            lowX.limit = 50.0F;
            SoftJointLimit highX = new SoftJointLimit();
            highX.limit = 10.0F;
            configurable.lowAngularXLimit = lowX;
            configurable.highAngularXLimit = highX;
            configurable.rotationDriveMode = RotationDriveMode.Slerp;
            configurable.xMotion = ConfigurableJointMotion.Free;
            JointDrive drive = configurable.xDrive;
            drive.positionSpring = 3.0F;
            float unchanged = configurable.xDrive.positionSpring;
            configurable.xDrive = drive;
            configurable.projectionMode = JointProjectionMode.PointDistance;
            configurable.projectionAngle = 30.0F;
            Say("configurable", R(configurable.lowAngularXLimit.limit), R(configurable.highAngularXLimit.limit),
                (int)configurable.rotationDriveMode, (int)configurable.xMotion, R(unchanged),
                R(configurable.xDrive.positionSpring), (int)configurable.projectionMode, R(configurable.projectionAngle));

            ConstantForce pushing = Make("Pushing", new Vector3(-250, 0, 0), 0).AddComponentOfType<ConstantForce>();
            Vector3 startForce = pushing.force;
            pushing.force = new Vector3(1, 2, 3);
            pushing.relativeForce = new Vector3(4, 5, 6);
            pushing.torque = new Vector3(7, 8, 9);
            pushing.relativeTorque = new Vector3(0.5F, 0.25F, 0.125F);
            Say("forces", V(startForce), V(pushing.force), V(pushing.relativeForce), V(pushing.torque),
                V(pushing.relativeTorque), pushing.GetComponent<Rigidbody>() == null, pushing.enabled);
            pushing.relativeForce = Vector3.zero;
            pushing.torque = Vector3.zero;
            pushing.relativeTorque = Vector3.zero;
            pushing.force = new Vector3(0, 10, 0);
            m_Pushing = pushing.GetComponent<Rigidbody>();
            m_Pushing.useGravity = false;
        }

        static WheelCollider WheelUnder(string name, Vector3 position, bool gravity)
        {
            GameObject cart = Make(name, position, 0);
            cart.AddComponentOfType<Rigidbody>().useGravity = gravity;
            GameObject hub = Make(name + "Wheel", position, 0);
            hub.transform.parent = cart.transform;
            WheelCollider wheel = hub.AddComponentOfType<WheelCollider>();
            wheel.radius = 0.5F;
            wheel.suspensionDistance = 0.3F;
            return wheel;
        }

        void Wheels()
        {
            Box("Road", new Vector3(-300, 0, 0), new Vector3(20, 1, 20), 0);
            m_RoadWheel = WheelUnder("Cart", new Vector3(-300, 0.9F, 0), true);
            m_AirWheel = WheelUnder("Flyer", new Vector3(-300, 50, 0), false);
            m_AirWheel.steerAngle = 30.0F;
            float steered = m_AirWheel.steerAngle;
            m_AirWheel.mass = 0.0F;
            float light = m_AirWheel.mass;

            // Without a body there is no shape: steering and torque are kept for the one a body brings.
            WheelCollider lone = Make("Lone", new Vector3(-320, 5, 0), 0).AddComponentOfType<WheelCollider>();
            lone.steerAngle = 30.0F;
            lone.motorTorque = 5.0F;
            Say("wheel", R(steered), R(light), R(lone.steerAngle), R(lone.motorTorque), lone.isGrounded, R(lone.rpm),
                R(m_AirWheel.radius), R(m_AirWheel.suspensionDistance));

            // Records are values: a copy changes the wheel only when written back.
            WheelFrictionCurve curve = m_AirWheel.forwardFriction;
            float before = curve.extremumSlip;
            curve.extremumSlip = before + 1.0F;
            float untouched = m_AirWheel.forwardFriction.extremumSlip;
            m_AirWheel.forwardFriction = curve;
            WheelHit record = new WheelHit();
            record.force = 2.0F;
            record.longitudinalSlip = 0.3F;
            Say("wheelvalues", R(untouched - before), R(m_AirWheel.forwardFriction.extremumSlip - before),
                R(record.force), R(record.longitudinalSlip), R(record.lateralSlip));
        }

        void Cloths()
        {
            GameObject sheet = Make("Sheet", new Vector3(-400, 0, 0), 0);
            InteractiveCloth cloth = sheet.AddComponentOfType<InteractiveCloth>();
            cloth.bendingStiffness = 1.5F;
            float stiff = cloth.bendingStiffness;
            cloth.bendingStiffness = -1.0F;
            float soft = cloth.bendingStiffness;
            // Rules that want more than 0 keep the previous value.
            cloth.thickness = 0.2F;
            cloth.thickness = 0.0F;
            cloth.stretchingStiffness = 0.5F;
            cloth.stretchingStiffness = -1.0F;
            cloth.density = 2.0F;
            cloth.density = 0.0F;
            cloth.damping = 2.0F;
            cloth.friction = 1.5F;
            cloth.pressure = -1.0F;
            cloth.AttachToCollider(null);
            cloth.DetachFromCollider(null);
            Say("cloth", R(stiff), R(soft), R(cloth.thickness), R(cloth.stretchingStiffness), R(cloth.density),
                R(cloth.damping), R(cloth.friction), R(cloth.pressure), cloth.vertices.Length, cloth.normals.Length,
                cloth.isTeared, Name(cloth.mesh));
            ClothRenderer drawer = sheet.AddComponentOfType<ClothRenderer>();
            drawer.pauseWhenNotVisible = true;

            m_Fading = Make("Flag", new Vector3(-410, 0, 0), 0).AddComponentOfType<SkinnedCloth>();
            m_Cut = Make("Cut", new Vector3(-420, 0, 0), 0).AddComponentOfType<SkinnedCloth>();
            bool addedEnabled = m_Fading.enabled;
            m_Fading.enabled = true;
            m_Cut.enabled = true;
            int count = m_Fading.coefficients.Length;
            m_Fading.coefficients = new ClothSkinningCoefficient[count + 1];
            m_Fading.worldVelocityScale = 0.25F;
            Say("skinned", count, m_Fading.coefficients.Length, addedEnabled, m_Fading.enabled, cloth.enabled, R(m_Fading.worldVelocityScale),
                drawer.pauseWhenNotVisible);
        }

        void WheelContacts()
        {
            WheelHit kept = new WheelHit();
            kept.force = 7.0F;
            bool air = m_AirWheel.GetGroundHit(out kept);
            WheelHit ground = new WheelHit();
            bool road = m_RoadWheel.GetGroundHit(out ground);
            Say("wheelhit", air, R(kept.force), Name(kept.collider), m_AirWheel.isGrounded, R(m_AirWheel.rpm), road,
                Name(ground.collider), m_RoadWheel.isGrounded, ground.force > 0.0F, V(ground.normal));
        }

        void Kinematic()
        {
            Say("kinematic", V(m_Kinematic.velocity), V(m_Kinematic.angularVelocity),
                m_Kinematic.position == m_KinematicStart, m_KinematicAsleep, m_Kinematic.IsSleeping());
        }

        void Queries()
        {
            RaycastHit hit;
            bool found = Physics.Raycast(Vector3.zero, new Vector3(0, 0, 1), out hit);
            string first = Name(hit.collider) + "," + hit.distance.ToString("F3") + "," + V(hit.normal);
            bool scaled = Physics.Raycast(Vector3.zero, new Vector3(0, 0, 5), out hit);
            string second = Name(hit.collider) + "," + hit.distance.ToString("F3");
            bool zero = Physics.Raycast(Vector3.zero, Vector3.zero, out hit);
            string cleared = Name(hit.collider);
            Say("raycast", found, first, scaled, second, zero, cleared, Physics.Raycast(Vector3.zero, new Vector3(0, 0, 1)),
                Physics.Raycast(Vector3.zero, new Vector3(0, 0, 1), 4.0F),
                Physics.Raycast(new Ray(Vector3.zero, new Vector3(0, 0, 1)), out hit, 10.0F, 1 << 2), Name(hit.collider));

            RaycastHit[] none = Physics.RaycastAll(Vector3.zero, Vector3.zero);
            RaycastHit[] visible = Physics.RaycastAll(Vector3.zero, new Vector3(0, 0, 1));
            RaycastHit[] every = Physics.RaycastAll(new Ray(Vector3.zero, new Vector3(0, 0, 1)), 100.0F, -1);
            string names = "";
            foreach (RaycastHit each in every)
                names += (names.Length > 0 ? "," : "") + Name(each.collider);
            Say("all", none != null, none.Length, visible.Length, Name(visible[0].collider), every.Length,
                names.Contains("Hidden") && names.Contains("Target"));

            Collider[] overlap = Physics.OverlapSphere(new Vector3(0, 0, 3), 0.6F);
            Collider[] masked = Physics.OverlapSphere(new Vector3(0, 0, 3), 0.6F, 1);
            Say("overlap", overlap.Length, Name(overlap.Length > 0 ? overlap[0] : null), masked.Length,
                Physics.CheckSphere(new Vector3(0, 0, 5), 0.1F), Physics.CheckSphere(new Vector3(0, 0, 3), 0.1F),
                Physics.CheckSphere(new Vector3(0, 0, 3), 0.1F, -1),
                Physics.CheckCapsule(new Vector3(0, 0, 4.8F), new Vector3(0, 1, 4.8F), 0.1F));

            bool onDeck = Physics.Raycast(new Vector3(0, 10, 0), new Vector3(0, 0, 1), out hit);
            BoxCollider asleep = Box("Asleep", new Vector3(0, 20, 0), Vector3.one, 0);
            asleep.gameObject.SetActive(false);
            Physics.IgnoreCollision(hit.collider, asleep);
            Say("hitparts", onDeck, Name(hit.collider), Name(hit.rigidbody), Name(hit.transform),
                Raised(() => Physics.IgnoreCollision(null, asleep)));

            bool same = Physics.Linecast(new Vector3(0, 0, 1), new Vector3(0, 0, 1), out hit);
            string sameCollider = Name(hit.collider);
            Say("linecast", same, sameCollider, Physics.Linecast(Vector3.zero, new Vector3(0, 0, 4.4F)),
                Physics.Linecast(Vector3.zero, new Vector3(0, 0, 4.6F), out hit), Name(hit.collider),
                hit.distance.ToString("F3"));

            bool sphere = Physics.CastSphere(Vector3.zero, 0.25F, new Vector3(0, 0, 1), out hit);
            string sphereHit = Name(hit.collider) + "," + hit.distance.ToString("F2");
            bool capsule = Physics.CapsuleCast(new Vector3(0, -0.2F, 0), new Vector3(0, 0.2F, 0), 0.25F,
                                               new Vector3(0, 0, 1), out hit, 10.0F);
            string capsuleHit = Name(hit.collider) + "," + hit.distance.ToString("F2");
            RaycastHit[] sweeps = Physics.CapsuleCastAll(Vector3.zero, Vector3.zero, 0.25F, new Vector3(0, 0, 1));
            RaycastHit[] still = Physics.CastSphereAll(Vector3.zero, 0.25F, Vector3.zero);
            Say("sweeps", sphere, sphereHit, capsule, capsuleHit, sweeps.Length,
                sweeps.Length > 0 ? (sweeps[0].distance < 1000000.0F).ToString() : "none", still.Length,
                Physics.CapsuleCast(Vector3.zero, Vector3.zero, 0.25F, new Vector3(0, 0, 1), 4.0F),
                Physics.CastSphere(new Ray(Vector3.zero, new Vector3(0, 0, 1)), 0.25F));
        }

        void Controllers()
        {
            float dt = Time.deltaTime;
            // In the air with nothing about: an unblocked move.
            CharacterController free = Make("Free", new Vector3(200, 50, 0), 0).AddComponentOfType<CharacterController>();
            int flags = (int)free.Move(new Vector3(1, 0, 0));
            Vector3 velocity = free.velocity;
            free.isTrigger = true;
            bool trigger = free.isTrigger;
            Say("move", R(dt), flags, V(velocity), free.isGrounded, trigger, R(free.radius), R(free.height),
                R(free.slopeLimit), R(free.stepOffset), free.detectCollisions, V(free.center));

            // Airborne SimpleMove keeps the last grounded horizontal speed (none yet) and adds
            // dt * gravity.y to the vertical speed on each call.
            Vector3 start = free.transform.position;
            free.SimpleMove(new Vector3(3, 0, 0));
            Vector3 one = free.velocity;
            free.SimpleMove(new Vector3(3, 0, 0));
            Vector3 two = free.velocity;
            Say("airborne", (free.transform.position.x - start.x).ToString("F3"), one.y.ToString("F3"),
                two.y.ToString("F3"), (dt * Physics.gravity.y).ToString("F3"));

            // Landing zeroes the falling speed; a grounded SimpleMove remembers its horizontal
            // speed, which the next airborne one keeps whatever it is given.
            Box("Landing", new Vector3(200, 0, 0), new Vector3(20, 1, 20), 0);
            int landed = (int)free.Move(new Vector3(0, -100, 0));
            free.SimpleMove(new Vector3(2, 0, 0));
            Vector3 walking = free.velocity;
            int lifted = (int)free.Move(new Vector3(0, 2, 0));
            free.SimpleMove(new Vector3(7, 0, 0));
            Vector3 jumping = free.velocity;
            Say("landing", landed, walking.x.ToString("F2"), lifted, jumping.x.ToString("F2"),
                jumping.y.ToString("F3"));

            // Standing on ground and against a wall: a move into both hits the two.
            Box("Ground", new Vector3(300, 0, 0), new Vector3(20, 1, 20), 0);
            Box("Wall", new Vector3(301.5F, 1.5F, 0), new Vector3(1, 2, 4), 0);
            CharacterController stander = Make("Stander", new Vector3(300, 1.6F, 0), 0).AddComponentOfType<CharacterController>();
            ControllerHitRecorder recorder = stander.gameObject.AddComponentOfType<ControllerHitRecorder>();
            int down = (int)stander.Move(new Vector3(0, -0.5F, 0));
            bool grounded = stander.isGrounded;
            int stored = (int)stander.collisionFlags;
            int beforeHits = recorder.hits;
            ControllerColliderHit last = recorder.last;
            stander.SimpleMove(new Vector3(2, 0, 0));
            float groundedY = stander.velocity.y;
            Say("grounded", down, grounded, stored, beforeHits > 0, last == null ? "null" : Name(last.collider),
                last != null && last.controller == stander, last != null && !last.pushFlag,
                last != null ? last.moveLength.ToString("F2") : "null", groundedY.ToString("F3"));
            if (last != null)
            {
                last.pushFlag = true;
                Say("push", last.pushFlag, Name(last.gameObject), Name(last.transform));
            }

            recorder.hits = 0;
            recorder.names = "";
            int both = (int)stander.Move(new Vector3(2, -0.2F, 0));
            Say("walls", both, recorder.hits, recorder.names);

            // A handler that switches the controller off ends the move at once.
            recorder.hits = 0;
            recorder.disableAtFirst = true;
            stander.transform.position = new Vector3(300, 1.6F, 0);
            int ended = (int)stander.Move(new Vector3(2, -0.2F, 0));
            recorder.disableAtFirst = false;
            int off = (int)stander.Move(new Vector3(0, -1, 0));
            Say("disabled", ended, recorder.hits, off, recorder.hits);

            // One that destroys it at once is refused until the move is over.
            CharacterController breaker = Make("Breaker", new Vector3(305, 1.6F, 0), 0).AddComponentOfType<CharacterController>();
            ControllerHitRecorder breaking = breaker.gameObject.AddComponentOfType<ControllerHitRecorder>();
            breaking.destroyAtFirst = true;
            int broken = (int)breaker.Move(new Vector3(0, -0.5F, 0));
            Say("destroying", broken, breaking.hits > 0, breaker != null);
            Object.DestroyImmediate(breaker);
            Say("destroyed", breaker == null, Raised(() => breaker.Move(Vector3.one)),
                Raised(() => { bool unused = breaker.isGrounded; }));
        }

        void Collisions()
        {
            Collision floor = m_FloorRecord.first;
            Collision faller = m_FallerRecord.first;
            if (floor == null || faller == null)
            {
                Say("collision", floor == null, faller == null);
                return;
            }
            ContactPoint floorContact = floor.contacts[0];
            ContactPoint fallerContact = faller.contacts[0];
            Vector3 sum = floor.relativeVelocity + faller.relativeVelocity;
            Vector3 normals = floorContact.normal + fallerContact.normal;
            int enumerated = 0;
            foreach (ContactPoint unused in faller)
                ++enumerated;
            Say("collision", floor.contacts.Length == faller.contacts.Length, V(sum), V(normals),
                Name(floorContact.thisCollider), Name(floorContact.otherCollider), Name(fallerContact.thisCollider),
                Name(fallerContact.otherCollider), Name(floor.rigidbody), Name(faller.rigidbody),
                Name(floor.transform), Name(faller.transform), Name(faller.gameObject), Name(floor.otherComponent),
                faller.impactSum == faller.relativeVelocity, V(faller.frictionSum), enumerated == faller.contacts.Length,
                faller.relativeVelocity.length > 2.0F);
            Collision blank = new Collision();
            Say("blankcollision", V(blank.relativeVelocity), Name(blank.collider), Raised(() => { Transform unused = blank.transform; }),
                Raised(() => blank.GetEnumerator()));
        }
    }
}
