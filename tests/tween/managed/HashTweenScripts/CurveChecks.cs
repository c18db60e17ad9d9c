using ScriptChecks;
using VeltoEngine;
using Kind = HashTweenComponent.EaseKind;

namespace HashTweenScripts
{
    public static class CurveChecks
    {
        public static void Run(CheckTable table)
        {
            // Every curve but the exponential ones meets both ends, here from 3 to 7.
            for (int kind = 0; kind <= 31; kind++)
            {
                if (kind >= 15 && kind <= 17)
                    continue;
                HashTweenComponent.EaseCurve curve = HashTweenComponent.CurveOf((Kind)kind);
                string name = ((Kind)kind).ToString();
                table.Near(name + " at 0", curve(3F, 7F, 0F), 3F, 1e-5F);
                table.Near(name + " at 1", curve(3F, 7F, 1F), 7F, 1e-5F);
            }
            table.Same("ExponentialIn at 0", HashTweenComponent.ExponentialIn(0F, 1F, 0F), 0.0009765625F);
            table.Same("ExponentialOut at 1", HashTweenComponent.ExponentialOut(0F, 1F, 1F), 0.9990234375F);
            table.Same("ExponentialInOut at 0", HashTweenComponent.ExponentialInOut(0F, 1F, 0F), 0.00048828125F);
            table.Near("BounceOut at 0.5", HashTweenComponent.BounceOut(0F, 1F, 0.5F), 0.765625F, 1e-6F);
            table.Near("BackOut at 0.5", HashTweenComponent.BackOut(0F, 1F, 0.5F), 1.0876975F, 1e-6F);
            table.Same("Linear clamps", HashTweenComponent.Linear(0F, 1F, 1.5F), 1F);
            table.Same("QuadraticIn extrapolates", HashTweenComponent.QuadraticIn(0F, 1F, 2F), 4F);
            table.Same("ElasticIn exact start", HashTweenComponent.ElasticIn(2F, 5F, 0F), 2F);
            table.Same("ElasticInOut exact end", HashTweenComponent.ElasticInOut(2F, 5F, 1F), 5F);
            table.Bool("CircularIn beyond 1 is NaN", float.IsNaN(HashTweenComponent.CircularIn(0F, 1F, 1.5F)), true);

            table.Same("angle 350 to 10", HashTweenComponent.ShortestAngleLerp(350F, 10F, 0.5F), 360F);
            table.Same("angle 10 to 350", HashTweenComponent.ShortestAngleLerp(10F, 350F, 0.5F), 0F);
            table.Same("angle 0 to 180", HashTweenComponent.ShortestAngleLerp(0F, 180F, 0.5F), 90F);
            table.Same("angle 10 to 350 at 1", HashTweenComponent.ShortestAngleLerp(10F, 350F, 1F), -10F);

            table.Same("punch at 0", HashTweenComponent.PunchCurve(2F, 0F), 0F);
            table.Same("punch at 1", HashTweenComponent.PunchCurve(2F, 1F), 0F);
            table.Near("punch at 0.5", HashTweenComponent.PunchCurve(2F, 0.5F), -0.0541266F, 1e-6F);

            table.Bool("kind 32 has no curve", HashTweenComponent.CurveOf(Kind.Punch) == null, true);
        }
    }
}
