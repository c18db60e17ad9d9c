using VeltoEngine;

// Recolours its particle system's particles once, shortly after start: mostly white, a few reddish
// or bluish, each with its own alpha. It draws from a sequence of its own, so the run's shared one
// (and with it every recorded run) is left as it was.
public class ParticleTint : MonoBehaviour
{
    public const string RecolourMethod = "Recolour";
    private const int Seed = 5113;

    public ParticleSystem particles;
    public ParticleSystem.Particle[] buffer;

    private void Start()
    {
        Invoke(RecolourMethod, 0.1F);
    }

    public void Recolour()
    {
        particles = GetComponent<ParticleSystem>();
        if (particles == null)
            return;
        int count = particles.particleCount;
        buffer = new ParticleSystem.Particle[count];
        if (count == 0)
            return;
        particles.GetParticles(buffer);
        System.Random random = new System.Random(Seed);
        for (int i = 0; i < count; i++)
        {
            int r = random.Next(0, 100);
            Color colour = Color.white;
            if (r < 3)
                colour = new Color(1F, 0.5F, 0.5F, 1F);
            else if (r < 5)
                colour = new Color(0.5F, 0.5F, 1F, 1F);
            float share = (float)random.NextDouble();
            colour.a = 0.1F + share * 0.9F;
            buffer[i].color = colour;
        }
        particles.SetParticles(buffer, count);
    }
}
