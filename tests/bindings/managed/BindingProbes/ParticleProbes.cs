using System;
using VeltoEngine;
using Object = VeltoEngine.Object;

// The particle system from script code, each probe answering what it saw joined with "|".
public static class ParticleProbes
{
    static string Catch(Action action)
    {
        try
        {
            action();
            return "none";
        }
        catch (Exception e)
        {
            return e.GetType().Name;
        }
    }

    static ParticleSystem MakeSystem(string name)
    {
        GameObject go = new GameObject(name);
        ParticleSystem system = go.AddComponentOfType<ParticleSystem>();
        system.Stop(false);
        system.Clear(false);
        return system;
    }

    public static string Records()
    {
        ParticleSystem system = MakeSystem("Records");
        ParticleSystem.Particle[] records = new ParticleSystem.Particle[3];
        for (int i = 0; i < 3; i++)
        {
            records[i].startLifetime = 5F;
            records[i].lifetime = 1F;
            records[i].size = 1F;
        }
        records[1].lifetime = -1F;
        records[2].lifetime = 0F;
        system.SetParticles(records, -1);
        int afterSet = system.particleCount;
        string nullSet = Catch(() => system.SetParticles(null, 1));
        string nullGet = Catch(() => system.GetParticles(null));
        string nullEvents = Catch(() => system.GetCollisionEvents(system.gameObject, null));
        int unchanged = system.particleCount;
        system.Clear(false);
        system.Emit(new Vector3(1F, 2F, 3F), Vector3.zero, 0.5F, 2F, new Color32(1, 2, 3, 4));
        ParticleSystem.Particle[] back = new ParticleSystem.Particle[4];
        int read = system.GetParticles(back);
        ParticleSystem.Particle seed = new ParticleSystem.Particle();
        seed.randomSeed = 1065353216;
        float asFloat = seed.seedAsFloat;
        system.simulationSpace = (ParticleSystemSimulationSpace)5;
        int space = (int)system.simulationSpace;
        system.Simulate(0.1F, false, true);
        string result = afterSet + "|" + nullSet + "|" + nullGet + "|" + nullEvents + "|" + unchanged + "|" + read + "|" +
                        back[0].randomSeed + "|" + back[0].rotation + "|" + back[0].position.y + "|" + asFloat + "|" +
                        space + "|" + system.isPaused + "|" + system.isPlaying;
        Object.DestroyImmediate(system.gameObject);
        return result;
    }

    public static string Family()
    {
        ParticleSystem root = MakeSystem("Root");
        ParticleSystem child = MakeSystem("Child");
        GameObject plain = new GameObject("Plain");
        ParticleSystem grandchild = MakeSystem("Grandchild");
        child.transform.parent = root.transform;
        plain.transform.parent = root.transform;
        grandchild.transform.parent = plain.transform;
        root.Play();
        string result = root.isPlaying + "|" + child.isPlaying + "|" + grandchild.isPlaying;
        root.Stop();
        Object.DestroyImmediate(root.gameObject);
        return result;
    }

    public static string Legacy()
    {
        GameObject go = new GameObject("Legacy");
        EllipsoidParticleEmitter emitter = go.AddComponentOfType<EllipsoidParticleEmitter>();
        ParticleAnimator animator = go.AddComponentOfType<ParticleAnimator>();
        Particle[] many = new Particle[16251];
        for (int i = 0; i < many.Length; i++)
            many[i].energy = 1F;
        emitter.particles = many;
        int kept = emitter.particleCount;
        string wrong = "none";
        try
        {
            animator.colorAnimation = new Color[4];
        }
        catch (Exception e)
        {
            wrong = e.GetType().Name + ":" + e.Message;
        }
        Color[] keys = animator.colorAnimation;
        emitter.minSize = -3F;
        emitter.ClearParticles();
        emitter.Emit(Vector3.zero, Vector3.zero, 1F, 2F, new Color(1F, 1F, 1F, 1F), 90F, 0F);
        Particle one = emitter.particles[0];
        string result = kept + "|" + wrong + "|" + keys.Length + "|" + keys[0].a.ToString("0.000") + "|" +
                        emitter.minSize + "|" + emitter.particleCount + "|" + one.rotation.ToString("0.0") + "|" +
                        one.startEnergy;
        Object.DestroyImmediate(go);
        return result;
    }
    static string Tiles(Rect[] tiles)
    {
        string text = tiles.Length.ToString();
        foreach (Rect r in tiles)
            text += ";" + r.x + "," + r.y + "," + r.width + "," + r.height;
        return text;
    }

    // Both particle renderers are renderers: the shortcut finds them and the base class's members
    // work on them; the particle system's mesh and the legacy renderer's tile list from scripts.
    public static string Renderers()
    {
        ParticleSystem system = MakeSystem("Shuriken");
        ParticleSystemRenderer drawn = system.GetComponent<ParticleSystemRenderer>();
        if (drawn == null)
            drawn = system.gameObject.AddComponentOfType<ParticleSystemRenderer>();
        Renderer asRenderer = drawn;
        asRenderer.enabled = false;
        Mesh mesh = new Mesh();
        string before = (drawn.mesh == null).ToString();
        drawn.mesh = mesh;
        string stored = (drawn.mesh == mesh).ToString();
        drawn.mesh = null;
        string system3 = (system.gameObject.renderer == drawn) + "," + drawn.enabled + "," + before + "," +
                         stored + "," + (drawn.mesh == null);

        GameObject go = new GameObject("Legacy");
        go.AddComponentOfType<EllipsoidParticleEmitter>();
        ParticleRenderer legacy = go.AddComponentOfType<ParticleRenderer>();
        string grid = Tiles(legacy.uvTiles);
        legacy.uvAnimationXTile = 2;
        legacy.uvAnimationYTile = 2;
        string two = Tiles(legacy.uvTiles);
        legacy.uvTiles = new Rect[] { new Rect(0.25F, 0.5F, 0.125F, 1F) };
        string custom = Tiles(legacy.uvTiles);
        string refused = Catch(() => legacy.uvTiles = null);
        string kept = Tiles(legacy.uvTiles);
        legacy.uvAnimationXTile = 1;
        string regenerated = Tiles(legacy.uvTiles);
        string legacyText = (go.renderer == legacy) + "," + legacy.enabled + "|" + grid + "|" + two + "|" + custom +
                            "|" + refused + "|" + kept + "|" + regenerated;

        Halo halo = go.AddComponentOfType<Halo>();
        LightProbeGroup group = go.AddComponentOfType<LightProbeGroup>();
        string classes = (halo != null && go.GetComponent<Halo>() == halo) + "," +
                         (group != null && go.GetComponent<LightProbeGroup>() == group);
        Object.DestroyImmediate(system.gameObject);
        Object.DestroyImmediate(go);
        Object.DestroyImmediate(mesh);
        return system3 + "|" + legacyText + "|" + classes;
    }
}
