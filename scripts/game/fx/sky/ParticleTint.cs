using VeltoEngine;

// Recolours its particle system's particles once, shortly after start: mostly white, a few reddish
// or bluish, each with its own alpha.
public class ParticleTint : MonoBehaviour
{
    public const string RecolourMethod = "Recolour";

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
        for (int i = 0; i < count; i++)
        {
            int r = Random.Range(0, 100);
            Color colour = Color.white;
            if (r < 3)
                colour = new Color(1F, 0.5F, 0.5F, 1F);
            else if (r < 5)
                colour = new Color(0.5F, 0.5F, 1F, 1F);
            colour.a = Random.Range(0.1F, 1F);
            buffer[i].color = colour;
        }
        particles.SetParticles(buffer, count);
    }
}
