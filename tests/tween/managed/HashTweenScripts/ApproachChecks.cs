using System.Collections;
using ScriptChecks;
using VeltoEngine;
using Hash = HashTweenComponent;

namespace HashTweenScripts
{
    // Damped approach steps; the host runs them at a delta time of 0.1 s (Approach) or 0 (Frozen).
    public static class ApproachChecks
    {
        static float Damped(float current, float target, float s)
        {
            float v = 0F;
            return Mathf.DampTowardsAngle(current, target, ref v, s);
        }

        public static void Run(CheckTable table)
        {
            table.Same("float (0, 10, 2)", Hash.ApproachFloat(0F, 10F, 2F), 2F);
            table.Same("vector3", Hash.ApproachVector3(Vector3.zero, new Vector3(10F, 20F, 0F), 2F), new Vector3(2F, 4F, 0F));
            table.Same("vector2", Hash.ApproachVector2(Vector2.zero, new Vector2(0F, 5F), 2F), new Vector2(0F, 1F));
            table.Same("rect: each field", Hash.ApproachRect(new Rect(0F, 10F, 0F, 10F), new Rect(10F, 0F, 5F, 10F), 2F),
                       new Rect(2F, 8F, 1F, 10F));

            GameObject looker = HashRig.Make("looker");
            Hash.ApproachLook(looker, Hash.MakeOptions("looktarget", new Vector3(10F, 0F, 0F), "time", 1F));
            table.Near("look with time 1: s = 0.0075", looker.transform.eulerAngles.y, Damped(0F, 90F, 0.0075F), 1e-3F);
            GameObject yawer = HashRig.Make("yawer");
            yawer.transform.eulerAngles = new Vector3(10F, 0F, 20F);
            Hash.ApproachLook(yawer, Hash.MakeOptions("looktarget", new Vector3(10F, 10F, 0F), "axis", "y"));
            table.Near("look about y keeps x", yawer.transform.eulerAngles.x, 10F, 1e-3F);
            table.Near("look about y keeps z", yawer.transform.eulerAngles.z, 20F, 1e-3F);

            // The parent's colour is written last, after both children.
            GameObject parent = HashRig.Make("parent");
            Light parentLight = (Light)parent.AddComponentOfType(typeof(Light));
            Light[] lights = new Light[2];
            for (int i = 0; i < 2; i++)
            {
                GameObject child = HashRig.Make("child" + i);
                child.transform.parent = parent.transform;
                lights[i] = (Light)child.AddComponentOfType(typeof(Light));
                lights[i].color = Color.black;
            }
            parentLight.color = Color.black;
            Hash.ApproachColor(parent, Hash.MakeOptions("color", Color.white, "time", 1F));
            table.Bool("children smoothed", lights[0].color.r > 0F && lights[1].color.r > 0F, true);
            table.Same("children like the parent", lights[0].color, parentLight.color);
            lights[0].color = Color.black;
            Hash.ApproachColor(parent, Hash.MakeOptions("color", Color.white, "includechildren", false));
            table.Same("children left out", lights[0].color, Color.black);

            GameObject both = ColorChecks.WithRenderer("renderer and light", 1);
            Light bothLight = (Light)both.AddComponentOfType(typeof(Light));
            bothLight.color = Color.black;
            Color before = both.renderer.material.color;
            Hash.ApproachColor(both, Color.white, 1F);
            table.Bool("renderer and light: the renderer moves", both.renderer.material.color.r > before.r, true);
            table.Same("renderer and light: the light stays", bothLight.color, Color.black);

            GameObject alpha = HashRig.Make("alpha");
            Light alphaLight = (Light)alpha.AddComponentOfType(typeof(Light));
            alphaLight.color = new Color(0.25F, 0.5F, 0.75F, 1F);
            Hash.ApproachAlpha(alpha, 0F, 1F);
            Color faded = alphaLight.color;
            table.Same("alpha only: rgb stay", new Vector3(faded.r, faded.g, faded.b), new Vector3(0.25F, 0.5F, 0.75F));
            table.Bool("alpha only: a falls", faded.a < 1F, true);

            GameObject turner = HashRig.Make("turner");
            turner.transform.eulerAngles = new Vector3(0F, 350F, 0F);
            Hash.ApproachRotation(turner, new Vector3(0F, 10F, 0F), 1F);
            float yaw = turner.transform.eulerAngles.y;
            table.Bool("rotation 350 -> 10 goes through 360", yaw > 350F || yaw < 10F, true);

            GameObject scaler = HashRig.Make("scaler");
            Hash.ApproachScale(scaler, Hash.MakeOptions("scale", new Vector3(1F, 3F, 1F), "x", 9F));
            table.Same("scale option wins over x", scaler.transform.localScale.x, 1F);
            table.Bool("scale moves toward the target", scaler.transform.localScale.y > 1F, true);

            GameObject walker = HashRig.Make("walker");
            Hashtable walk = Hash.MakeOptions("position", new Vector3(0F, 0F, 10F), "facepath", true);
            Hash.ApproachPosition(walker, walk);
            table.Equal("face path: look target is the new position", walk["looktarget"], walker.transform.position);
            table.Bool("moved", walker.transform.position.z > 0F, true);
        }

        public static void Frozen(CheckTable table)
        {
            table.Same("float", Hash.ApproachFloat(1F, 10F, 2F), 1F);
            GameObject still = HashRig.Make("still");
            still.transform.position = new Vector3(1F, 2F, 3F);
            Hash.ApproachPosition(still, new Vector3(5F, 5F, 5F), 1F);
            table.Near("position", still.transform.position, new Vector3(1F, 2F, 3F), 1e-6F);
            Hash.ApproachScale(still, new Vector3(5F, 5F, 5F), 1F);
            table.Near("scale", still.transform.localScale, Vector3.one, 1e-6F);
            Hash.ApproachRotation(still, new Vector3(0F, 90F, 0F), 1F);
            table.Near("rotation", still.transform.eulerAngles.y, 0F, 1e-4F);
        }

        public static void NoAudio(CheckTable table)
        {
            GameObject quiet = HashRig.Make("quiet");
            Hash.ApproachAudio(quiet, 0.5F, 1F, 1F);
            table.Bool("nothing added", quiet.GetComponent(typeof(AudioSource)) == null, true);
        }
    }
}
