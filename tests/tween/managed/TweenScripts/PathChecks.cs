using ScriptChecks;
using VeltoEngine;

namespace TweenScripts
{
    // Bezier segments and paths, the Catmull-Rom spline, and starters given too few points.
    public static class PathChecks
    {
        static Vector3 X(float x)
        {
            return new Vector3(x, 0F, 0F);
        }

        public static void Run(CheckTable table)
        {
            TweenBezierPath path = new TweenBezierPath(new[] {X(0F), X(3F), X(1F), X(3F)});
            table.Same("Bezier PointAt(0)", path.PointAt(0F), X(0F));
            table.Near("Bezier PointAt(1)", path.PointAt(1F), X(3F), 1e-5F);
            table.Near("Bezier PointAt(1.2) is the end", path.PointAt(1.2F), X(3F), 1e-5F);
            table.Int("21 arc-length samples", path.segments[0].arcLengths.Length, 21);

            // Straight segments of lengths 1 and 3 (control points on the line, a third of the way).
            TweenBezierPath two = new TweenBezierPath(new[] {X(0F), X(2F / 3F), X(1F / 3F), X(1F), X(1F), X(3F), X(2F), X(4F)});
            table.Near("two segments: total length", two.length, 4F, 1e-4F);
            table.Near("PointAt(0.25) ends the first", two.PointAt(0.25F), X(1F), 1e-3F);
            table.Near("PointAt(0.5) is a third into the second", two.PointAt(0.5F), X(2F), 1e-3F);

            TweenBezierSegment segment = new TweenBezierSegment(X(0F), new Vector3(1F, 2F, 0F), new Vector3(3F, 2F, 0F), X(4F), 0.05F);
            table.Same("MapDistanceRatio(0)", segment.MapDistanceRatio(0F), 0F);
            table.Near("MapDistanceRatio(1)", segment.MapDistanceRatio(1F), 1F, 1e-6F);

            Vector3[] five = {X(0F), X(1F), new Vector3(2F, 1F, 0F), X(3F), X(4F)};
            TweenSplinePath spline = new TweenSplinePath(five);
            table.Int("5 points: sections", spline.sectionCount, 2);
            table.Near("Interpolate(0.5) is the third point", spline.Interpolate(0.5F), five[2], 1e-6F);
            table.Near("Interpolate(1) is the fourth point", spline.Interpolate(1F), five[3], 1e-6F);
            table.Near("Interpolate(0) is the second point", spline.Interpolate(0F), five[1], 1e-6F);
            table.Near("length ratios end at 1", spline.lengthRatios[19], 1F, 1e-5F);
            table.Bool("Interpolate below 0 extrapolates", spline.Interpolate(-0.1F).x < 1F, true);
            five[0] = X(99F);
            table.Bool("the spline keeps its own copy", spline.points[0] == X(0F), true);

            GameObject mover = new GameObject("placed");
            mover.transform.rotation = Quaternion.identity;
            TweenBezierPath bend = new TweenBezierPath(new[] {X(0F), new Vector3(3F, 3F, 0F), new Vector3(1F, 3F, 0F), X(4F)});
            bend.Place(mover.transform, 0.9995F);
            table.Near("Place near the end moves", mover.transform.position, bend.PointAt(0.9995F), 1e-5F);
            table.Near("but does not turn", mover.transform.rotation, Quaternion.identity, 1e-6F);
            bend.Place(mover.transform, 0.5F);
            table.Bool("Place mid-path turns along it", Quaternion.Angle(mover.transform.rotation, Quaternion.identity) > 1F, true);
            Object.DestroyImmediate(mover);

            table.Equal("OffsetPoints of nothing", TweenEngine.OffsetPoints(new Vector3[0], Vector3.one).Length, 0);
            Vector3[] points = {X(1F)};
            Vector3[] moved = TweenEngine.OffsetPoints(points, Vector3.one);
            table.Same("OffsetPoints", moved[0], new Vector3(2F, 1F, 1F));
            table.Same("OffsetPoints leaves the input", points[0], X(1F));
        }

        // Too few points: the plain starters refuse like the option ones, and the paths themselves
        // stay at their first point instead of reading before their arrays.
        public static void ShortPaths(CheckTable table)
        {
            Rig.Fresh();
            GameObject cube = Rig.Make("short paths", Vector3.zero);
            table.Bool("plain MoveAlongPath with 2 points", TweenEngine.MoveAlongPath(cube, new[] {X(1F), X(2F)}, 1F) == null, true);
            table.Bool("plain MoveInParentAlongPath with 6 points",
                       TweenEngine.MoveInParentAlongPath(cube, new Vector3[6], 1F) == null, true);
            table.Bool("plain MoveAlongSpline with 3 points", TweenEngine.MoveAlongSpline(cube, new Vector3[3], 1F) == null, true);
            table.Bool("plain MoveInParentAlongSpline without points",
                       TweenEngine.MoveInParentAlongSpline(cube, null, 1F) == null, true);
            table.Int("no slot taken", TweenEngine.usedBound, 0);

            TweenBezierPath empty = new TweenBezierPath(new[] {X(5F), X(6F)});
            table.Same("a path without segments stays at its first point", empty.PointAt(0.5F), X(5F));
            table.Same("a path of nothing at the origin", new TweenBezierPath().PointAt(0.5F), Vector3.zero);
            TweenSplinePath three = new TweenSplinePath(new[] {X(7F), X(8F), X(9F)});
            table.Same("a spline of 3 points stays at its first", three.PointAt(0.5F), X(7F));
            table.Same("and has no velocity", three.Velocity(0.5F), Vector3.zero);

            // A plain path start whose slot kept an older path refills it.
            TweenDescriptor first = TweenEngine.MoveAlongPath(cube, new[] {X(0F), X(1F), X(0F), X(1F)}, 1F);
            TweenBezierPath kept = first.bezierPath;
            first.Release();
            TweenDescriptor second = TweenEngine.MoveAlongPath(cube, new[] {X(0F), X(4F), X(0F), X(4F)}, 1F);
            table.Bool("the slot's path object is reused", second.bezierPath == kept, true);
            Rig.Step(0F);
            Rig.Step(0.5F);
            Rig.Step(0.6F);
            table.Near("and the tween ends on the new path", cube.transform.position, X(4F), 1e-4F);
        }
    }
}
