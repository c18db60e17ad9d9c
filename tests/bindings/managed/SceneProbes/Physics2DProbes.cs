using System;
using System.Reflection;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace SceneProbes
{
    // The drop scene's box: each fixed step its y and what a downward ray from its centre hits;
    // every 30 frames its y; its collision; and a jump when a touch arrives.
    public class DropProbe : MonoBehaviour
    {
        Rigidbody2D m_Body;
        int m_Step;
        bool m_Jumped;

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
            // One fixed step of 0.02 s per frame, whatever the machine's speed (the level's start
            // restarts the clocks after Awake).
            Time.captureFramerate = 50;
            // The ray starts inside the box: only what lies below counts.
            Physics2D.raycastsStartInColliders = false;
            m_Body = GetComponent<Rigidbody2D>();
        }

        void FixedUpdate()
        {
            ++m_Step;
            RaycastHit2D hit = Physics2D.Raycast(m_Body.position, new Vector2(0, -1));
            // The gap between the box's bottom and the ground is the distance less the half height.
            string seen = hit ? hit.collider.name + " " + F(hit.distance) + " " + F(hit.fraction) + " gap " +
                                    F(hit.distance - 0.5F)
                              : "none";
            Say("step " + m_Step + " y " + F(m_Body.position.y) + " hit " + seen);
        }

        void Update()
        {
            if (Time.frameCount % 30 == 0)
                Say("frame " + Time.frameCount + " y " + F(m_Body.position.y));
            if (!m_Jumped && Input.touchCount > 0)
            {
                m_Jumped = true;
                m_Body.velocity = new Vector2(0, 6);
                Say("jump " + m_Step);
            }
        }

        void OnCollisionEnter2D(Collision2D coll)
        {
            Say("box enter " + coll.gameObject.name + " " + coll.contacts.Length);
            ContactProbe.Report("box", coll);
        }
    }

    // The ground's side of the same contact.
    public class ContactProbe : MonoBehaviour
    {
        public static void Report(string side, Collision2D coll)
        {
            ContactPoint2D contact = coll.contacts[0];
            Console.WriteLine("probe: contact " + side + " " + contact.collider.name + " " +
                              contact.secondCollider.name + " " + contact.normal.x.ToString("F2") + " " +
                              contact.normal.y.ToString("F2") + " " + coll.relativeVelocity.y.ToString("F2") +
                              " " + (coll.rigidbody != null ? coll.rigidbody.name : "null"));
        }

        void OnCollisionEnter2D(Collision2D coll)
        {
            Console.WriteLine("probe: ground enter " + coll.gameObject.name + " " + coll.contacts.Length);
            Report("ground", coll);
        }
    }

    // The API scene: bodies, colliders, queries, settings and joints made in code, each section
    // one line "probe: <section> <values>" with the values joined by "|".
    public class Physics2DApiProbe : MonoBehaviour
    {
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

        static string V(Vector2 value)
        {
            return "(" + value.x.ToString("F2") + "," + value.y.ToString("F2") + ")";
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
                return e.GetType().Name + ":" + e.Message;
            }
        }

        static GameObject Make(string name, float x, float y)
        {
            GameObject gameObject = new GameObject(name);
            gameObject.transform.position = new Vector3(x, y, 0);
            return gameObject;
        }

        static BoxCollider2D Box(string name, float x, float y)
        {
            return Make(name, x, y).AddComponentOfType<BoxCollider2D>();
        }

        Rigidbody2D m_Kinematic;
        int m_Fixed;

        void Start()
        {
            Time.captureFramerate = 50;
            Bodies();
            Edges();
            Polygons();
            Queries();
            Hits();
            Settings();
            Joints();
            Holds();
        }

        void Bodies()
        {
            Rigidbody2D body = Make("Body", 0, -100).AddComponentOfType<Rigidbody2D>();
            body.mass = 0;
            float tiny = body.mass;
            body.mass = 5000000;
            float huge = body.mass;
            body.drag = -1;
            float drag = body.drag;
            body.gravityScale = -3;
            float minusThree = body.gravityScale;
            body.gravityScale = -2;
            float minusTwo = body.gravityScale;
            body.rotation = 450;
            Say("clamps", R(tiny), R(huge), R(drag), R(minusThree), R(minusTwo), R(body.rotation));

            Rigidbody2D pushed = Make("Pushed", 20, -100).AddComponentOfType<Rigidbody2D>();
            pushed.gravityScale = 0;
            pushed.mass = 2;
            pushed.AddForce(new Vector2(4, 2), ForceMode2D.InstantImpulse);
            Vector2 afterImpulse = pushed.velocity;

            m_Kinematic = Make("Kinematic", 40, -100).AddComponentOfType<Rigidbody2D>();
            m_Kinematic.isKinematic = true;
            m_Kinematic.AddForce(new Vector2(4, 2), ForceMode2D.InstantImpulse);
            m_Kinematic.AddForce(new Vector2(400, 200));
            m_Kinematic.AddTorque(5, ForceMode2D.InstantImpulse);
            m_Kinematic.AddTorque(500);
            Say("forces", V(afterImpulse), V(m_Kinematic.velocity), R(m_Kinematic.angularVelocity));

            GameObject sleeper = Make("Inactive", 60, -100);
            Rigidbody2D inactive = sleeper.AddComponentOfType<Rigidbody2D>();
            sleeper.SetActive(false);
            inactive.velocity = new Vector2(3, 4);
            Say("inactive", V(inactive.velocity), inactive.IsAwake(), inactive.IsSleeping());

            Rigidbody2D doomed = Make("Doomed", 80, -100).AddComponentOfType<Rigidbody2D>();
            Object.DestroyImmediate(doomed);
            Say("destroyed", Raised(() => { Vector2 v = doomed.velocity; }));
        }

        void FixedUpdate()
        {
            // A kinematic body takes no continuous force over a step either.
            if (++m_Fixed == 3)
                Say("kinematic", V(m_Kinematic.velocity), R(m_Kinematic.angularVelocity));
        }

        void Edges()
        {
            EdgeCollider2D edge = Make("Edge", 0, -200).AddComponentOfType<EdgeCollider2D>();
            int before = edge.pointCount;
            edge.points = new Vector2[] { new Vector2(1, 1) };
            int afterOne = edge.pointCount;
            edge.points = null;
            int afterNull = edge.pointCount;
            edge.points = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(2, 1), new Vector2(3, 1),
                                          new Vector2(4, 0) };
            Vector2[] copy = edge.points;
            Say("edge", before, afterOne, afterNull, edge.pointCount, edge.edgeCount, copy.Length, V(copy[2]));
        }

        void Polygons()
        {
            PolygonCollider2D polygon = Make("Polygon", 0, -300).AddComponentOfType<PolygonCollider2D>();
            Vector2[] square = { new Vector2(0, 0), new Vector2(0, 1), new Vector2(1, 1), new Vector2(1, 0) };
            polygon.pathCount = 2;
            polygon.SetPath(1, square);
            string two = Raised(() => polygon.GetPath(2));
            string negative = Raised(() => polygon.GetPath(-1));
            polygon.SetPath(3, square);
            polygon.SetPath(5, square);
            int total = polygon.GetTotalPointCount();
            string negativeCount = Raised(() => polygon.pathCount = -1);
            int countAfter = polygon.pathCount;
            polygon.pathCount = 1;
            string one = Raised(() => polygon.GetPath(1));
            Say("paths", two, negative, total, negativeCount, countAfter, one);

            // Counts beyond what a collider holds are refused and change nothing.
            string hugeCount = Raised(() => polygon.pathCount = int.MaxValue);
            string justAbove = Raised(() => polygon.pathCount = 65537);
            Vector2[] many = new Vector2[1048577];
            string hugePath = Raised(() => polygon.SetPath(0, many));
            string hugePoints = Raised(() => polygon.points = many);
            Say("pathlimits", hugeCount, justAbove, hugePath, hugePoints, polygon.pathCount,
                polygon.GetTotalPointCount());

            polygon.CreatePrimitive(4);
            Vector2[] diamond = polygon.GetPath(0);
            polygon.CreatePrimitive(2);
            int afterRefused = polygon.GetTotalPointCount();
            polygon.CreatePrimitive(6, new Vector2(1, 0));
            polygon.CreatePrimitive(2000000000);
            int capped = polygon.GetTotalPointCount();
            PolygonCollider2D gone = Make("Gone", 0, -320).AddComponentOfType<PolygonCollider2D>();
            Object.DestroyImmediate(gone);
            string destroyedRefused = Raised(() => gone.CreatePrimitive(2));
            string destroyedValid = Raised(() => gone.CreatePrimitive(5));
            Say("primitive", V(diamond[0]), V(diamond[1]), V(diamond[2]), V(diamond[3]), afterRefused, capped,
                destroyedRefused, destroyedValid);

            BoxCollider2D sized = Box("Sized", 0, -340);
            sized.size = new Vector2(0, 2);
            CircleCollider2D round = Make("Round", 0, -360).AddComponentOfType<CircleCollider2D>();
            round.radius = 2000000;
            Say("shapes", V(sized.size), sized.size.x.ToString("R"), R(round.radius));
            // So big a circle would cover every query below.
            Object.DestroyImmediate(round.gameObject);
        }

        void Queries()
        {
            // A box on layer 2 at 2.5 and another whose face is 7 units along +x.
            BoxCollider2D hidden = Box("Hidden", 3, 0);
            hidden.gameObject.layer = 2;
            Box("Target", 7.5F, 0);
            RaycastHit2D byDefault = Physics2D.Raycast(Vector2.zero, new Vector2(1, 0));
            RaycastHit2D allLayers = Physics2D.Raycast(Vector2.zero, new Vector2(1, 0), float.PositiveInfinity, -1);
            RaycastHit2D miss = Physics2D.Raycast(Vector2.zero, new Vector2(0, 1));
            Say("raycast", byDefault.collider.name, byDefault.fraction.ToString("F3"), byDefault.distance.ToString("F3"),
                allLayers.collider.name, allLayers.distance.ToString("F3"), V(miss.castCenter) + V(miss.point) + V(miss.normal), R(miss.distance),
                R(miss.fraction), miss.collider, (bool)miss, (bool)byDefault);

            RaycastHit2D[] all = Physics2D.RaycastAll(Vector2.zero, new Vector2(1, 0), float.PositiveInfinity, -1);
            string pairs = "";
            for (int i = 0; i < all.Length; ++i)
                pairs += (i > 0 ? "," : "") + all[i].collider.name + ":" + (all[i].fraction == all[i].distance);
            RaycastHit2D[] none = Physics2D.RaycastAll(new Vector2(0, 500), new Vector2(1, 0));
            // The colliders of the array are references the collector sees.
            GC.Collect();
            GC.WaitForPendingFinalizers();
            Say("all", all.Length, pairs, none != null ? none.Length.ToString() : "null", all[1].collider.name);

            // Five boxes in a row, the two nearest into a buffer of two.
            for (int i = 0; i < 5; ++i)
                Box("Row" + i, 2 + 2 * i, 100);
            RaycastHit2D[] buffer = new RaycastHit2D[2];
            int written = Physics2D.RaycastNonAlloc(new Vector2(0, 100), new Vector2(1, 0), buffer);
            int withNull = Physics2D.RaycastNonAlloc(new Vector2(0, 100), new Vector2(1, 0), null);
            Say("nonalloc", written, buffer[0].collider.name, buffer[1].collider.name, withNull);

            // One collider with two separate squares on the ray.
            PolygonCollider2D twin = Make("Twin", 0, 200).AddComponentOfType<PolygonCollider2D>();
            twin.pathCount = 2;
            twin.SetPath(0, new Vector2[] { new Vector2(2, -0.5F), new Vector2(2, 0.5F), new Vector2(3, 0.5F),
                                            new Vector2(3, -0.5F) });
            twin.SetPath(1, new Vector2[] { new Vector2(5, -0.5F), new Vector2(5, 0.5F), new Vector2(6, 0.5F),
                                            new Vector2(6, -0.5F) });
            RaycastHit2D[] twinHits = Physics2D.RaycastAll(new Vector2(0, 200), new Vector2(1, 0));
            Say("twin", twin.shapeCount, twinHits.Length, R(twinHits[0].distance));

            // Five circles around one point at depths 5 down to 1: the two lowest in z.
            for (int z = 5; z >= 1; --z)
            {
                GameObject stacked = Make("Z" + z, 0, 300);
                stacked.transform.position = new Vector3(0, 300, z);
                stacked.AddComponentOfType<CircleCollider2D>();
            }
            Collider2D[] found = new Collider2D[2];
            int overlaps = Physics2D.OverlapPointNonAlloc(new Vector2(0, 300), found);
            Say("overlap", overlaps, found[0].name, found[1].name, Physics2D.OverlapPointAll(new Vector2(0, 300)).Length,
                Physics2D.OverlapPoint(new Vector2(0, 300)).name);
        }

        void Hits()
        {
            RaycastHit2D missA = new RaycastHit2D();
            RaycastHit2D missB = new RaycastHit2D();
            RaycastHit2D near = Physics2D.Raycast(new Vector2(0, 100), new Vector2(1, 0));
            RaycastHit2D far = Physics2D.Raycast(new Vector2(0, 100), new Vector2(1, 0), float.PositiveInfinity, -1,
                                                 float.NegativeInfinity, float.PositiveInfinity);
            far.fraction = near.fraction + 1;
            // A buffer with untouched elements sorts cleanly: hits first, nearest first.
            RaycastHit2D[] buffer = new RaycastHit2D[6];
            buffer[3] = far;
            buffer[4] = near;
            string sorted;
            try
            {
                Array.Sort(buffer, (a, b) => a.CompareTo(b));
                sorted = R(buffer[0].fraction) + "," + R(buffer[1].fraction) + "," + (bool)buffer[2];
            }
            catch (Exception e)
            {
                sorted = e.GetType().Name;
            }
            // The double-precision rule: a + b - a with a = 2^24, b = 1 stores 1.
            float big = 16777216F;
            RaycastHit2D stored = new RaycastHit2D();
            stored.distance = big + 1F - big;
            Say("compare", missA.CompareTo(missB), missA.CompareTo(missA), near.CompareTo(missA), missA.CompareTo(near),
                near.CompareTo(far), sorted, R(stored.distance));

            // A report whose reported party has no body answers with the collider's game object.
            Collision2D report = new Collision2D();
            BoxCollider2D alone = Box("Alone", 0, 400);
            typeof(Collision2D).GetField("m_Collider", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(report, alone);
            Say("report", report.gameObject.name, report.transform.name, report.rigidbody);
            RaycastHit2D target = Physics2D.Raycast(new Vector2(0, 402), new Vector2(0, -1));
            Say("hitparts", target.collider.name, target.rigidbody, target.transform.name);
        }

        void Settings()
        {
            int iterations = Physics2D.velocityIterations;
            float penetration = Physics2D.minPenetrationForPenalty;
            float sleep = Physics2D.timeToSleep;
            Physics2D.IgnoreLayerCollision(3, 32, true);
            Physics2D.IgnoreLayerCollision(32, 0);
            bool outOfRange = Physics2D.GetIgnoreLayerCollision(-1, 0);
            Physics2D.IgnoreLayerCollision(5, 5, true);
            bool fiveFive = Physics2D.GetIgnoreLayerCollision(5, 5);
            Physics2D.IgnoreLayerCollision(5, 5, false);
            Physics2D.velocityIterations = 0;
            int zero = Physics2D.velocityIterations;
            Physics2D.velocityIterations = -3;
            int minusThree = Physics2D.velocityIterations;
            Physics2D.minPenetrationForPenalty = 3;
            float three = Physics2D.minPenetrationForPenalty;
            Physics2D.minPenetrationForPenalty = 5;
            float five = Physics2D.minPenetrationForPenalty;
            Physics2D.timeToSleep = 0;
            float noSleep = Physics2D.timeToSleep;
            Physics2D.deleteStopsCallbacks = true;
            bool changeAfterDelete = Physics2D.changeStopsCallbacks;
            Physics2D.changeStopsCallbacks = false;
            bool deleteAfterChange = Physics2D.deleteStopsCallbacks;
            Collider2D first = Box("PairA", 0, 700);
            Collider2D second = Box("PairB", 3, 700);
            Physics2D.IgnoreCollision(first, second);
            bool ignored = Physics2D.GetIgnoreCollision(second, first);
            Physics2D.IgnoreCollision(first, first);
            Physics2D.IgnoreCollision(first, null);
            bool self = Physics2D.GetIgnoreCollision(first, first);
            bool withNull = Physics2D.GetIgnoreCollision(first, null);
            Physics2D.IgnoreCollision(second, first, false);
            Say("pairs", ignored, self, withNull, Physics2D.GetIgnoreCollision(first, second));
            Say("settings", outOfRange, fiveFive, zero, minusThree, R(three), R(five), R(noSleep), changeAfterDelete,
                deleteAfterChange);
            Physics2D.velocityIterations = iterations;
            Physics2D.minPenetrationForPenalty = penetration;
            Physics2D.timeToSleep = sleep;
        }

        void Joints()
        {
            GameObject box = Make("Box", 0, -500);
            Rigidbody2D body = box.AddComponentOfType<Rigidbody2D>();
            body.gravityScale = 0;
            HingeJoint2D hinge = box.AddComponentOfType<HingeJoint2D>();
            hinge.useMotor = false;
            bool before = hinge.useMotor;
            JointMotor2D motor = new JointMotor2D();
            motor.motorSpeed = 10;
            motor.maximumMotorForce = 5;
            hinge.motor = motor;
            Say("hinge", before, hinge.useMotor, R(hinge.motor.motorSpeed), V(hinge.GetReactionForce(0)),
                R(hinge.GetMotorTorque(0)));

            SliderJoint2D slider = Make("Slider", 20, -500).AddComponentOfType<SliderJoint2D>();
            JointTranslationLimits2D limits = new JointTranslationLimits2D();
            limits.lowerTranslation = 5;
            limits.upperTranslation = 2;
            slider.limits = limits;
            string fiveTwo = R(slider.limits.lowerTranslation) + "," + R(slider.limits.upperTranslation);
            limits.lowerTranslation = 2;
            limits.upperTranslation = 1;
            slider.limits = limits;
            string twoOne = R(slider.limits.lowerTranslation) + "," + R(slider.limits.upperTranslation);
            Say("slider", fiveTwo, twoOne, slider.useLimits);

            SpringJoint2D spring = Make("Spring", 40, -500).AddComponentOfType<SpringJoint2D>();
            spring.distance = 0;
            float distance = spring.distance;
            spring.dampingRatio = 2;
            float two = spring.dampingRatio;
            spring.dampingRatio = 1.5F;
            Say("spring", R(distance), R(two), R(spring.dampingRatio), V(spring.GetReactionForce(0)));

            PhysicsMaterial2D material = new PhysicsMaterial2D("Bouncy");
            material.friction = -1;
            material.bounciness = 200000;
            BoxCollider2D user = Box("User", 60, -500);
            user.sharedMaterial = material;
            PhysicsMaterial2D readBack = user.sharedMaterial;
            user.sharedMaterial = null;
            Say("material", material.name, R(material.friction), R(material.bounciness), readBack == material,
                user.sharedMaterial);

            // Last: the warning of a joint tied to its own body.
            hinge.connectedBody = body;
        }

        void Holds()
        {
            GameObject a = Make("HoldA", 0, -600);
            Rigidbody2D bodyA = a.AddComponentOfType<Rigidbody2D>();
            GameObject child = Make("HoldChild", 0, -602);
            child.transform.parent = a.transform;
            Rigidbody2D bodyChild = child.AddComponentOfType<Rigidbody2D>();
            GameObject b = Make("HoldB", 10, -600);
            Rigidbody2D bodyB = b.AddComponentOfType<Rigidbody2D>();
            Physics2D.HoldKinematicBodies(true, new GameObject[] { a });
            string heldA = bodyA.isKinematic + "," + bodyChild.isKinematic + "," + bodyB.isKinematic;
            // A held body destroyed meanwhile: the others still come back, and later calls work.
            Object.DestroyImmediate(bodyChild);
            string restore = Raised(() => Physics2D.HoldKinematicBodies(true, new GameObject[] { b }));
            string heldB = bodyA.isKinematic + "," + bodyB.isKinematic;
            string release = Raised(() => Physics2D.HoldKinematicBodies(false, null));
            string nullArray = Raised(() => Physics2D.HoldKinematicBodies(true, null)).Split(':')[0];
            Say("hold", heldA, restore, heldB, release, bodyA.isKinematic + "," + bodyB.isKinematic, nullArray);
        }
    }
}
