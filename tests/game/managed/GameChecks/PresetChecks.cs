using VeltoEngine;
using ScriptChecks;

namespace GameChecks
{
    public static class PresetChecks
    {
        private static EnvironmentPreset Filled(float v)
        {
            Color c = new Color(v, v, v, v);
            EnvironmentPreset p = new EnvironmentPreset();
            p.startAngle = 10F;
            p.endAngle = 20F;
            p.skyStartOffset = 1F;
            p.ambientColour = c;
            p.fogColour = c;
            p.fogDensity = v;
            p.gradientColour1 = c;
            p.lightColour = c;
            p.meshColour2 = c;
            p.horizonHeight1 = v;
            p.lightingValue2 = v;
            return p;
        }

        public static void Preset(CheckTable table)
        {
            EnvironmentPreset fresh = new EnvironmentPreset();
            table.Same("a new preset's grey step", fresh.greyStep, 0.01F);
            table.Same("and its colours are clear", fresh.gradientColour1, new Color(0F, 0F, 0F, 0F));

            EnvironmentPreset a = Filled(0F);
            EnvironmentPreset b = Filled(1F);
            b.greyStep = 0.5F;
            b.startAngle = 99F;
            a.BlendHalf(b, 0.5F, false, 4F);
            table.Same("exponent 4 at t 0.5 moves fog density 1/16", a.fogDensity, 0.0625F);
            table.Same("other lighting values move by t", a.lightingValue2, 0.5F);
            table.Same("the sky half is not touched", a.horizonHeight1, 0F);
            table.Bool("nor the angles, offsets or grey step",
                       a.startAngle == 10F && a.skyStartOffset == 1F && a.greyStep == 0.01F, true);

            EnvironmentPreset c = Filled(0F);
            c.BlendHalf(b, -1F, false, 4F);
            table.Same("t below 0 leaves the fog density", c.fogDensity, 0F);
            c.BlendHalf(b, 2F, true, 1F);
            table.Same("t above 1 reaches the other sky", c.gradientColour1, b.gradientColour1);

            EnvironmentPreset d = Filled(0.25F);
            b.CopyHalfTo(d, true);
            table.Same("a sky copy takes the sky", d.horizonHeight1, 1F);
            table.Same("and leaves the lighting", d.fogDensity, 0.25F);
            table.Same("and the angles", d.startAngle, 10F);

            EnvironmentPreset e = Filled(0.5F);
            e.Brighten(0F);
            table.Same("Brighten(0) changes nothing", e.gradientColour1, new Color(0.5F, 0.5F, 0.5F, 0.5F));
            EnvironmentPreset f = Filled(1F);
            f.gradientColour1 = new Color(1F, 0.5F, 0F, 0.25F);
            f.Brighten(1F);
            table.Same("a sky channel gains at most 0.6 of its headroom", f.gradientColour1,
                       new Color(1F, 0.8F, 0F, 0.25F));
            table.Same("a full channel stays full", f.meshColour2, new Color(1F, 1F, 1F, 1F));
            table.Same("the light has no limit", f.lightColour, new Color(2F, 2F, 2F, 2F) + new Color(1F, 1F, 1F, 1F));

            EnvironmentPreset g = new EnvironmentPreset();
            g.fogColour = new Color(0F, 0F, 0F, 0.5F);
            g.AddGreyStep();
            table.Same("a grey step lifts red, green and blue", g.fogColour, new Color(0.01F, 0.01F, 0.01F, 0.5F));
            table.Same("not the lighting colour", g.lightColour, new Color(0F, 0F, 0F, 0F));
        }
    }
}
