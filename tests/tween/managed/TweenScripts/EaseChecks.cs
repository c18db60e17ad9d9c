using System;
using ScriptChecks;
using VeltoEngine;

namespace TweenScripts
{
    // The ease functions' ends and fixed points, the angle helpers and the update's dispatch.
    public static class EaseChecks
    {
        delegate float Ease(float start, float end, float t);

        public static void Run(CheckTable table)
        {
            // Functions that meet their ends (within rounding) at t = 0 and t = 1.
            Ease[] reaching = {TweenEngine.EaseQuadIn, TweenEngine.EaseQuadOut, TweenEngine.EaseQuadInOut,
                               TweenEngine.EaseCubicIn, TweenEngine.EaseCubicOut, TweenEngine.EaseCubicInOut,
                               TweenEngine.EaseQuartIn, TweenEngine.EaseQuartOut, TweenEngine.EaseQuartInOut,
                               TweenEngine.EaseQuintIn, TweenEngine.EaseQuintOut, TweenEngine.EaseQuintInOut,
                               TweenEngine.EaseSineIn, TweenEngine.EaseSineOut, TweenEngine.EaseSineInOut,
                               TweenEngine.EaseCircIn, TweenEngine.EaseCircOut, TweenEngine.EaseCircInOut,
                               TweenEngine.EaseBounceIn, TweenEngine.EaseBounceOut, TweenEngine.EaseBounceInOut,
                               TweenEngine.EaseBackIn, TweenEngine.EaseBackOut, TweenEngine.EaseBackInOut,
                               TweenEngine.EaseElasticIn, TweenEngine.EaseElasticOut, TweenEngine.EaseElasticInOut,
                               TweenEngine.EaseSpringSettle, TweenEngine.EaseLinear};
            foreach (Ease ease in reaching)
            {
                string name = ease.Method.Name;
                table.Near(name + "(2, 6, 0)", ease(2F, 6F, 0F), 2F, 1e-5F);
                table.Near(name + "(2, 6, 1)", ease(2F, 6F, 1F), 6F, 1e-5F);
            }
            // Exact where the functions test for their ends or the arithmetic is exact.
            table.Same("EaseElasticIn(2, 6, 0) exactly", TweenEngine.EaseElasticIn(2F, 6F, 0F), 2F);
            table.Same("EaseElasticOut(2, 6, 1) exactly", TweenEngine.EaseElasticOut(2F, 6F, 1F), 6F);
            table.Same("EaseElasticInOut(2, 6, 1) exactly", TweenEngine.EaseElasticInOut(2F, 6F, 1F), 6F);
            table.Same("EaseExpoIn(s, e, 0) = s + d/1024", TweenEngine.EaseExpoIn(2F, 1026F, 0F), 3F);
            table.Same("EaseExpoOut(s, e, 1) = s + d*1023/1024", TweenEngine.EaseExpoOut(2F, 1026F, 1F), 1025F);
            table.Same("EaseBounceInOut at 0.5", TweenEngine.EaseBounceInOut(2F, 6F, 0.5F), 4F);
            table.Same("EaseQuadInOutDelta at 0.5", TweenEngine.EaseQuadInOutDelta(2F, 4F, 0.5F), 4F);
            table.Bool("EaseBackIn undershoots", TweenEngine.EaseBackIn(0F, 1F, 0.2F) < 0F, true);
            table.Bool("EaseSpringSettle overshoots", TweenEngine.EaseSpringSettle(0F, 1F, 0.5F) > 1F, true);
            table.Same("EaseLinear clamps", TweenEngine.EaseLinear(2F, 6F, 1.5F), 6F);
            table.Same("EaseQuadIn extrapolates", TweenEngine.EaseQuadIn(0F, 1F, 2F), 4F);

            // (start, end) -> EaseAngle at 1; (from, to) -> NearestEquivalentAngle.
            table.Same("EaseAngle(350, 10, 1)", TweenEngine.EaseAngle(350F, 10F, 1F), 370F);
            table.Same("EaseAngle(10, 350, 1)", TweenEngine.EaseAngle(10F, 350F, 1F), -10F);
            table.Same("EaseAngle(10, 20, 0.5)", TweenEngine.EaseAngle(10F, 20F, 0.5F), 15F);
            table.Same("NearestEquivalentAngle(0, 180)", TweenEngine.NearestEquivalentAngle(0F, 180F), -180F);
            table.Same("NearestEquivalentAngle(0, 270)", TweenEngine.NearestEquivalentAngle(0F, 270F), -90F);
            table.Same("NearestEquivalentAngle(350, 10)", TweenEngine.NearestEquivalentAngle(350F, 10F), 370F);
            table.Same("NearestEquivalentAngle(10, 20)", TweenEngine.NearestEquivalentAngle(10F, 20F), 20F);

            Dispatch(table);
        }

        // Float and vector kinds through the update: wave curves, loop modes as eases, a custom curve.
        static void Dispatch(CheckTable table)
        {
            Rig.Fresh();
            GameObject probe = Rig.Make("ease", Vector3.zero);
            float[] ratios = {0.25F, 0.75F, 1F};
            float[] waves = {7F, -3F, 2F};
            for (int i = 0; i < ratios.Length; i++)
                table.Near("single wave 2 -> 5 at " + ratios[i], ValueAt(probe, TweenEase.SingleWave, ratios[i]), waves[i], 1e-5F);
            table.Near("ease 35 is linear", ValueAt(probe, TweenEase.LoopOnce, 0.25F), 2.75F, 1e-6F);
            table.Near("ease 99 is linear", ValueAt(probe, (TweenEase)99, 0.25F), 2.75F, 1e-6F);
            table.Near("QuadOut through the delta form", ValueAt(probe, TweenEase.QuadOut, 0.5F), 4.25F, 1e-6F);
            table.Near("BackInOut", ValueAt(probe, TweenEase.BackInOut, 0.3F), TweenEngine.EaseBackInOut(2F, 5F, 0.3F), 1e-6F);

            // A vector kind eases each component alike.
            probe.transform.position = Vector3.zero;
            TweenDescriptor move = TweenEngine.Move(probe, new Vector3(4F, 8F, -4F), 1F).SetEase((int)TweenEase.BackInOut);
            Rig.Step(0F);
            Rig.Step(0.3F);
            Rig.Step(0.1F);
            float k = TweenEngine.EaseBackInOut(0F, 1F, 0.3F);
            table.Near("vector BackInOut", probe.transform.position, new Vector3(4F * k, 8F * k, -4F * k), 1e-5F);
            move.Release();

            TweenDescriptor curved = TweenEngine.TweenValue(probe, v => {}, 1F, 3F, 1F)
                                         .SetEase((int)TweenEase.CubicIn)
                                         .SetCustomCurve(new AnimationCurve(new Keyframe(0F, 0F), new Keyframe(1F, 0.5F)));
            Rig.Step(0.5F);
            Rig.Step(0.5F);
            table.Near("a custom curve replaces the ease", TweenEngine.currentValue, 1.5F, 1e-5F);
            curved.Release();
        }

        // The value of a float tween from 2 to 5 at ratio r.
        static float ValueAt(GameObject probe, TweenEase ease, float r)
        {
            float seen = float.NaN;
            TweenDescriptor d = TweenEngine.TweenValue(probe, v => seen = v, 2F, 5F, 1F).SetEase((int)ease);
            Rig.Step(r);
            Rig.Step(0F);
            d.Release();
            return seen;
        }
    }
}
