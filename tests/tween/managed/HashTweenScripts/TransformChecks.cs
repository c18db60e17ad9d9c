using System.Collections;
using ScriptChecks;
using VeltoEngine;
using Hash = HashTweenComponent;

namespace HashTweenScripts
{
    // Move, scale, rotate, path, shake and punch tweens: the slots made when they start, their steps
    // and their entry points.
    public static class TransformChecks
    {
        delegate void Launcher(GameObject target, Hashtable options);

        static Hash Started(GameObject target)
        {
            Hash tween = HashRig.Newest(target);
            HashRig.Start(tween);
            return tween;
        }

        static Hash Launch(Launcher launch, string name, Vector3 at, params object[] options)
        {
            GameObject target = HashRig.Make(name);
            target.transform.position = at;
            launch(target, Hash.MakeOptions(options));
            return Started(target);
        }

        static Hash Turned(Launcher launch, string name, Vector3 angles, params object[] options)
        {
            GameObject target = HashRig.Make(name);
            target.transform.eulerAngles = angles;
            launch(target, Hash.MakeOptions(options));
            return Started(target);
        }

        public static void Targets(CheckTable table)
        {
            Vector3 from = new Vector3(1F, 2F, 3F);
            table.Same("move to y only", Launch(Hash.AnimatePositionTo, "y", from, "y", 5F).vector3Slots[1], new Vector3(1F, 5F, 3F));
            table.Same("move to a colour: end is the start",
                       Launch(Hash.AnimatePositionTo, "colour", from, "position", Color.red, "x", 9F).vector3Slots[1], from);
            GameObject mark = HashRig.Make("mark");
            mark.transform.position = new Vector3(7F, 8F, 9F);
            Hash toMark = Launch(Hash.AnimatePositionTo, "tomark", from, "position", mark.transform);
            mark.transform.position = Vector3.zero;
            table.Same("move to a transform: its position at launch", toMark.vector3Slots[1], new Vector3(7F, 8F, 9F));
            Hash fast = Launch(Hash.AnimatePositionBy, "fast", from, "amount", new Vector3(3F, 4F, 0F), "speed", 2F);
            table.Same("move by at speed 2: time", fast.duration, 2.5F);
            table.Same("move by: end", fast.vector3Slots[1], new Vector3(4F, 6F, 3F));
            Hash faced = Launch(Hash.AnimatePositionTo, "faced", from, "position", Vector3.zero, "facepath", true);
            table.Equal("move to facing the path: look target is the end", faced.options["looktarget"], Vector3.zero);

            table.Same("scale by x 2", Launch(Hash.AnimateScaleBy, "sx", from, "x", 2F).vector3Slots[1], new Vector3(2F, 1F, 1F));
            table.Same("scale by (2,0,1)", Launch(Hash.AnimateScaleBy, "sa", from, "amount", new Vector3(2F, 0F, 1F)).vector3Slots[1],
                       new Vector3(2F, 0F, 1F));
            table.Same("scale add (2,2,2)", Launch(Hash.AnimateScaleAdd, "sadd", from, "amount", new Vector3(2F, 2F, 2F)).vector3Slots[1],
                       new Vector3(3F, 3F, 3F));
            table.Same("scale to", Launch(Hash.AnimateScaleTo, "sto", from, "scale", new Vector3(4F, 5F, 6F)).vector3Slots[1],
                       new Vector3(4F, 5F, 6F));

            // start yaw, target yaw, end yaw
            float[,] yaws = { { 350F, 10F, 370F }, { 10F, 350F, -10F }, { 0F, 180F, 180F } };
            for (int i = 0; i < yaws.GetLength(0); i++)
            {
                Hash turn = Turned(Hash.AnimateRotationTo, "yaw" + i, new Vector3(0F, yaws[i, 0], 0F), "rotation",
                                   new Vector3(0F, yaws[i, 1], 0F));
                table.Near("rotate to " + yaws[i, 0] + " -> " + yaws[i, 1], turn.vector3Slots[1].y, yaws[i, 2], 1e-3F);
            }
            Hash half = Turned(Hash.AnimateRotationBy, "half", new Vector3(0F, 30F, 0F), "y", 0.5F);
            table.Near("rotate by half a turn", half.vector3Slots[1].y, 210F, 1e-3F);
            Hash added = Turned(Hash.AnimateRotationAdd, "added", new Vector3(0F, 30F, 0F), "amount", new Vector3(0F, 15F, 0F));
            table.Near("rotate add 15 degrees", added.vector3Slots[1].y, 45F, 1e-3F);

            Hash still = Launch(Hash.AnimatePositionShake, "still", from, "speed", 5F);
            table.Same("shake without amount: zero amplitude", still.vector3Slots[1], Vector3.zero);
            table.Same("shake ignores speed", still.duration, 1F);
        }

        public static void AxisOfWrongType(CheckTable table)
        {
            Hash typed = Launch(Hash.AnimatePositionTo, "typed", Vector3.one, "y", "high");
            table.Bool("never runs", typed.running, false);
            table.Int("left the registry", Hash.CountTweens(), 0);
        }

        public static void PathSlots(CheckTable table)
        {
            Vector3[] three = { new Vector3(1F, 0F, 0F), new Vector3(2F, 0F, 0F), new Vector3(3F, 1F, 0F) };
            Hash led = Launch(Hash.AnimatePositionTo, "led", Vector3.zero, "path", three);
            table.Int("lead-in: six slots", led.vector3Slots.Length, 6);
            table.Same("lead-in: slot 1 is the object", led.vector3Slots[1], Vector3.zero);
            table.Same("lead-in: slot 2 the first point", led.vector3Slots[2], three[0]);
            table.Same("lead-in: slot 4 the last point", led.vector3Slots[4], three[2]);
            table.Same("lead-in: mirrored start", led.vector3Slots[0], new Vector3(-1F, 0F, 0F));
            Hash direct = Launch(Hash.AnimatePositionTo, "direct", Vector3.zero, "path", three, "movetopath", false);
            table.Int("no lead-in: five slots", direct.vector3Slots.Length, 5);
            table.Same("no lead-in: slot 1 the first point", direct.vector3Slots[1], three[0]);
            table.Same("no lead-in: mirrored end", direct.vector3Slots[4], new Vector3(4F, 2F, 0F));

            Vector3[] loop = { Vector3.zero, new Vector3(1F, 0F, 0F), new Vector3(1F, 1F, 0F), Vector3.zero };
            Hash closed = Launch(Hash.AnimatePositionTo, "closed", Vector3.zero, "path", loop);
            int n = closed.vector3Slots.Length;
            table.Int("closed: no lead-in", n, 6);
            table.Same("closed: slot 0 = slot n-3", closed.vector3Slots[0], closed.vector3Slots[n - 3]);
            table.Same("closed: slot n-1 = slot 2", closed.vector3Slots[n - 1], closed.vector3Slots[2]);

            GameObject a = HashRig.Make("pa");
            GameObject b = HashRig.Make("pb");
            a.transform.position = new Vector3(0F, 0F, 4F);
            b.transform.position = new Vector3(0F, 0F, 8F);
            Hash marked = Launch(Hash.AnimatePositionTo, "marked", Vector3.zero, "path", new Transform[] { a.transform, b.transform },
                                 "speed", 2F);
            table.Same("transform path: positions", marked.vector3Slots[3], new Vector3(0F, 0F, 8F));
            // The length is measured over every slot, the mirrored ends too: -4 to 12.
            table.Near("path speed: measured length over speed", marked.duration, 8F, 1e-3F);
            table.Same("path spline copies the slots", marked.pathSpline.Sample(1F), new Vector3(0F, 0F, 8F));
        }

        public static void SinglePointPath(CheckTable table)
        {
            Hash lone = Launch(Hash.AnimatePositionTo, "lone", Vector3.zero, "path", new Vector3[] { Vector3.one });
            table.Bool("retired", lone.retired, true);
            table.Bool("not running", lone.running, false);
            lone.DriveFrame();
            lone.DriveFrame();
            table.Int("registry empty", Hash.CountTweens(), 0);
        }

        // A path of no points, of nothing, or with a destroyed mark: reported, never run.
        public static void BadPath(CheckTable table)
        {
            Hash empty = Launch(Hash.AnimatePositionTo, "empty", Vector3.zero, "path", new Vector3[0]);
            Hash nothing = Launch(Hash.AnimatePositionTo, "nothing", Vector3.zero, "path", null);
            GameObject mark = new GameObject("mark");
            Transform[] marks = { mark.transform };
            Object.DestroyImmediate(mark);
            GameObject from = HashRig.Make("from");
            Hash.AnimatePositionFrom(from, Hash.MakeOptions("path", marks));
            Hash marked = Started(from);
            table.Bool("no points: retired", empty.retired && !empty.running, true);
            table.Bool("nothing: retired", nothing.retired && !nothing.running, true);
            table.Bool("destroyed mark: retired", marked.retired && !marked.running, true);
            table.Int("registry empty", Hash.CountTweens(), 0);
        }

        public static void Splines(CheckTable table)
        {
            Vector3[] line = { Vector3.zero, new Vector3(10F, 0F, 0F) };
            table.Same("halfway along a line", Hash.PathPointAt(line, 0.5F), new Vector3(5F, 0F, 0F));
            table.Near("line length", Hash.MeasurePath(line), 10F, 1e-4F);
            Vector3[] bent = { Vector3.zero, new Vector3(1F, 2F, 0F), new Vector3(4F, 1F, 3F) };
            table.Same("fraction 1 is the last point", Hash.PathPointAt(bent, 1F), bent[2]);
            table.Same("fraction 0 is the first point", Hash.PathPointAt(bent, 0F), bent[0]);
            Vector3[] c = Hash.BuildPathControlPoints(bent);
            table.Int("control points: two more", c.Length, 5);
            table.Same("control points: mirrored end", c[4], new Vector3(7F, 0F, 6F));
            Vector3[] loop = { Vector3.zero, new Vector3(2F, 0F, 0F), new Vector3(2F, 2F, 0F), Vector3.zero };
            Vector3[] closed = Hash.BuildPathControlPoints(loop);
            table.Same("closed: wrapped start", closed[0], loop[2]);
            table.Same("closed: wrapped end", closed[5], loop[1]);
            GameObject placed = HashRig.Make("placed");
            Hash.PlaceOnPath(placed, line, 0.25F);
            table.Same("placed on the path", placed.transform.position, new Vector3(2.5F, 0F, 0F));
            table.Same("one point stays put", Hash.PathPointAt(new Vector3[] { Vector3.one }, 0.5F), Vector3.one);
            Hash.DrawPolyline(new Vector3[0]);
            Hash.DrawSplinePath(new Vector3[] { Vector3.one });
        }

        public static void PolylineHandles(CheckTable table)
        {
            Hash.DrawPolylineAsHandles(new Vector3[] { Vector3.zero, Vector3.one, Vector3.up });
            table.Bool("drawn", true, true);
        }

        public static void SplineHandles(CheckTable table)
        {
            Hash.DrawSplinePathAsHandles(new Vector3[] { Vector3.zero, Vector3.one, Vector3.up });
            table.Bool("drawn", true, true);
        }

        public static void Steps(CheckTable table)
        {
            Hash back = Launch(Hash.AnimatePositionTo, "back", Vector3.zero, "position", new Vector3(10F, 0F, 0F), "ease", "backout");
            float furthest = 0F;
            for (int frame = 0; frame < 200 && back.running; frame++)
            {
                back.DriveFrame();
                furthest = Mathf.Max(furthest, back.transform.position.x);
            }
            table.Bool("back out passes the end", furthest > 10F, true);
            table.Same("back out ends on the end", back.transform.position, new Vector3(10F, 0F, 0F));

            Hash again = Launch(Hash.AnimatePositionBy, "again", Vector3.zero, "amount", new Vector3(1F, 0F, 0F), "time", 0.1F,
                                "ease", "linear", "loop", "repeat");
            HashRig.RunFrames(again, 100);
            bool wentOut = false;
            int frames = 0;
            while (again.progress > 0F && frames++ < 100)
                again.DriveFrame();
            table.Same("repeat: back at the start", again.transform.position.x, 0F);
            table.Bool("repeat: runs again", again.running, true);
            for (int frame = 0; frame < 3; frame++)
            {
                again.DriveFrame();
                wentOut |= again.transform.position.x > 0F;
            }
            table.Bool("repeat: moves out again", wentOut, true);

            Vector3[] straight = { Vector3.zero, new Vector3(5F, 0F, 0F), new Vector3(10F, 0F, 0F) };
            Hash elastic = Launch(Hash.AnimatePositionTo, "elastic", Vector3.zero, "path", straight, "ease", "elasticout");
            bool inside = true;
            for (int i = 0; i <= 100; i++)
            {
                elastic.progress = i / 100F;
                elastic.applyStep();
                float x = elastic.transform.position.x;
                inside &= x >= 0F && x <= 10F;
            }
            table.Bool("elastic path stays within its ends", inside, true);
            table.Same("elastic path ends on the last point", elastic.transform.position, straight[2]);

            Hash faced = Launch(Hash.AnimatePositionTo, "facing", Vector3.zero, "path", straight, "facepath", true, "lookahead", 0.2F,
                                "ease", "linear");
            faced.progress = 0.9F;
            faced.applyStep();
            table.Equal("face path: look ahead capped at the end", faced.options["looktarget"], straight[2]);

            Hash scaled = Launch(Hash.AnimateScaleTo, "scaled", Vector3.zero, "scale", new Vector3(3F, 3F, 3F), "ease", "backout");
            scaled.progress = 1F;
            scaled.applyStep();
            table.Same("scale at 1 is exact", scaled.transform.localScale, new Vector3(3F, 3F, 3F));

            Hash spun = Turned(Hash.AnimateRotationAdd, "spun", Vector3.zero, "amount", new Vector3(0F, 90F, 0F), "ease", "linear");
            spun.progress = 0.5F;
            spun.applyStep();
            table.Near("rotate add halfway", spun.transform.eulerAngles.y, 45F, 1e-3F);
            spun.progress = 1F;
            spun.applyStep();
            table.Near("rotate add at the end", spun.transform.eulerAngles.y, 90F, 1e-3F);
        }

        public static void RigidBody(CheckTable table)
        {
            GameObject box = HashRig.Make("box");
            Rigidbody body = (Rigidbody)box.AddComponentOfType(typeof(Rigidbody));
            body.isKinematic = true;
            Hash.AnimatePositionTo(box, Hash.MakeOptions("position", new Vector3(4F, 0F, 0F), "ease", "linear"));
            Hash moved = Started(box);
            table.Bool("rigid-body mode", moved.usePhysics, true);
            for (int i = 1; i <= 4; i++)
            {
                moved.progress = i / 4F;
                moved.applyStep();
                table.Same("transform unchanged at " + i, box.transform.position, Vector3.zero);
                table.Same("body asked to the eased point at " + i, moved.valueAfterStep, new Vector3(i, 0F, 0F));
            }
        }

        public static void ShakeAndPunch(CheckTable table)
        {
            Vector3 from = new Vector3(1F, 2F, 3F);
            Hash shake = Launch(Hash.AnimatePositionShake, "shake", from, "amount", new Vector3(1F, 0F, 0F));
            bool within = true;
            bool still = true;
            for (int i = 0; i < 50; i++)
            {
                shake.progress = 0.75F;
                shake.applyStep();
                Vector3 at = shake.transform.position;
                within &= Mathf.Abs(at.x - 1F) <= 0.25F + 1e-6F;
                still &= at.y == 2F && at.z == 3F;
            }
            table.Bool("shake at 0.75: x within a quarter", within, true);
            table.Bool("shake: y and z unchanged", still, true);
            shake.progress = 1F;
            shake.applyStep();
            table.Same("shake at 1: back on the start", shake.transform.position, from);

            Hash punch = Launch(Hash.AnimatePositionPunch, "punch", from, "amount", new Vector3(0F, 2F, -2F), "time", 0.3F, "ease", 16F);
            table.Equal("punch forces its ease kind", punch.easeKind, Hash.EaseKind.Punch);
            bool swung = false;
            for (int frame = 0; frame < 100 && punch.running; frame++)
            {
                punch.DriveFrame();
                swung |= punch.transform.position.y != 2F;
            }
            table.Bool("punch swings out", swung, true);
            table.Near("punch returns to the start", punch.transform.position, from, 1e-5F);
            table.Same("punch keeps x", punch.transform.position.x, 1F);

            GameObject both = HashRig.Make("both");
            Hash.AnimateScaleTo(both, Hash.MakeOptions("scale", new Vector3(3F, 3F, 3F), "ease", "linear"));
            Hash grow = Started(both);
            Hash.AnimateScaleShake(both, Hash.MakeOptions("amount", new Vector3(0.1F, 0F, 0F)));
            Hash jitter = Started(both);
            grow.progress = 0.5F;
            grow.applyStep();
            jitter.progress = 0.5F;
            jitter.applyStep();
            table.Same("shake scale overrides the scale tween", new Vector2(both.transform.localScale.y, both.transform.localScale.z),
                       new Vector2(1F, 1F));

            Hash squash = Launch(Hash.AnimateScalePunch, "squash", from, "amount", new Vector3(1F, 1F, 1F));
            squash.progress = 1F;
            squash.applyStep();
            table.Same("punch scale ends exactly on the start", squash.transform.localScale, Vector3.one);
        }

        public static void FromForms(CheckTable table)
        {
            GameObject turner = HashRig.Make("turner");
            Hash.AnimateRotationFrom(turner, Hash.MakeOptions("y", 90F, "time", 0.1F));
            table.Near("rotation from: turned at once", turner.transform.eulerAngles.y, 90F, 1e-3F);
            Hash back = Started(turner);
            HashRig.RunFrames(back, 100);
            float yaw = turner.transform.eulerAngles.y;
            table.Near("rotation from: back to the prior yaw", yaw > 180F ? yaw - 360F : yaw, 0F, 1e-3F);

            GameObject walker = HashRig.Make("walker");
            walker.transform.position = new Vector3(0F, 0F, 5F);
            Vector3[] path = { new Vector3(1F, 0F, 0F), new Vector3(2F, 0F, 0F) };
            Hash.AnimatePositionFrom(walker, Hash.MakeOptions("path", path));
            Vector3[] given = (Vector3[])HashRig.Newest(walker).options["path"];
            table.Int("position from a path: the object appended", given.Length, 3);
            table.Same("position from a path: last is the object", given[2], new Vector3(0F, 0F, 5F));
            table.Same("position from a path: placed at the first point", walker.transform.position, path[0]);

            GameObject mover = HashRig.Make("mover");
            mover.transform.position = new Vector3(1F, 1F, 1F);
            Hash.AnimatePositionFrom(mover, Hash.MakeOptions("x", 4F));
            table.Same("position from x: placed", mover.transform.position, new Vector3(4F, 1F, 1F));
            table.Equal("position from x: tweens back", HashRig.Newest(mover).options["position"], new Vector3(1F, 1F, 1F));

            GameObject grower = HashRig.Make("grower");
            Hash.AnimateScaleFrom(grower, new Vector3(2F, 2F, 2F), 1F);
            table.Same("scale from: set at once", grower.transform.localScale, new Vector3(2F, 2F, 2F));

            GameObject pose = HashRig.Make("pose");
            pose.transform.position = new Vector3(1F, 2F, 3F);
            pose.transform.localScale = new Vector3(2F, 2F, 2F);
            GameObject copier = HashRig.Make("copier");
            Hash.AnimateScaleTo(copier, Hash.MakeOptions("scale", pose.transform));
            Hashtable taken = HashRig.Newest(copier).options;
            table.Equal("to form with a transform: position", taken["position"], new Vector3(1F, 2F, 3F));
            table.Equal("to form with a transform: scale", taken["scale"], new Vector3(2F, 2F, 2F));
            table.Same("to form with a transform: the scale end", Started(copier).vector3Slots[1], new Vector3(2F, 2F, 2F));
        }
    }
}
