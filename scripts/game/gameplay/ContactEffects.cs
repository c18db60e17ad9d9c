using System;
using VeltoEngine;
using PlayerState = Player.PlayerState;

// A sound the contact responders play by its audio-kit ID; an empty ID plays nothing.
[Serializable]
public class ContactSoundRef
{
    public string id;

    public bool HasId
    {
        get { return !string.IsNullOrEmpty(id); }
    }
}

// Ground particles and sounds for the player's contact status: the first entry that answers the status
// and whose requirements hold is the active one.
public class ContactEffects : MonoBehaviour
{
    public const float RestartDelay = 0.05F;

    [Serializable]
    public class ContactEffectEntry
    {
        public MissionRequirement[] requirements = new MissionRequirement[0];
        public ParticleSystem particles;
        public AudioLoopBlender loop;
        public ContactSoundRef secondarySound;
        public ContactSoundRef statusSound;
        public int status;
        public float emissionRate;
        public MinRangeFloat sizeRange;
        public MinRangeFloat lifetimeRange;
        public MinRangeFloat speedRange;
        public MinRangeFloat gravityRange;
        public float startDelay;
    }

    public ContactEffectEntry[] entries = new ContactEffectEntry[0];
    public ParticleSystem crashParticles;
    public Transform anchor;
    public Player player;
    public Transform playerTransform;
    public float emissionScale = 1F;
    public float crashEmission;
    public bool anchored;

    public void Awake()
    {
        player = Player.Instance;
        playerTransform = player != null ? player.transform : null;
        foreach (ContactEffectEntry entry in entries)
        {
            if (entry == null || entry.particles == null)
                continue;
            entry.particles.emissionRate = 0F;
            if (!entry.particles.isPlaying)
                entry.particles.Play();
        }
    }

    public void OnEnable()
    {
        Player.LandingResolved += OnLandingResolved;
        Player.StatusCue += OnStatusCue;
        Player.SecondaryCue += OnSecondaryCue;
    }

    public void OnDisable()
    {
        Player.LandingResolved -= OnLandingResolved;
        Player.StatusCue -= OnStatusCue;
        Player.SecondaryCue -= OnSecondaryCue;
    }

    public void OnLandingResolved(bool success)
    {
        if (success || player == null || player.variantFlag || crashParticles == null)
            return;
        crashParticles.emissionRate = (float)((double)crashEmission * emissionScale);
        crashParticles.Play();
    }

    private bool Answers(ContactEffectEntry entry)
    {
        return entry != null && player != null && entry.status == player.contactStatus &&
               MissionRequirement.AllMet(entry.requirements);
    }

    private ContactEffectEntry FirstAnswering()
    {
        foreach (ContactEffectEntry entry in entries)
            if (Answers(entry))
                return entry;
        return null;
    }

    private void Play(ContactSoundRef sound)
    {
        GameDirector director = GameDirector.Instance;
        if (sound != null && sound.HasId && director != null)
            director.PlaySound(sound.id, 1F, playerTransform, 0F);
    }

    public void OnStatusCue()
    {
        ContactEffectEntry entry = FirstAnswering();
        if (entry != null)
            Play(entry.statusSound);
    }

    public void OnSecondaryCue()
    {
        ContactEffectEntry entry = FirstAnswering();
        if (entry != null)
            Play(entry.secondarySound);
    }

    private static void Silence(ContactEffectEntry entry)
    {
        if (entry.particles == null)
            return;
        entry.particles.emissionRate = 0F;
        entry.startDelay = RestartDelay;
    }

    public void Update()
    {
        if (player == null)
            return;
        float h = player.ground.height;
        float nearness = h < 5F ? (float)((5.0 - h) / 5.0) : 0F;
        if (player.state == PlayerState.Flight && !player.overPit)
        {
            if (anchor != null)
                anchor.position = player.transform.position - Vector3.up * (float)((double)h + 0.1);
            anchored = true;
        }
        else if (anchored)
        {
            if (anchor != null)
                anchor.localPosition = Vector3.zero;
            anchored = false;
            foreach (ContactEffectEntry entry in entries)
                if (entry != null)
                    Silence(entry);
        }
        float tilt = (float)((double)player.tilt + 0.5);
        bool found = false;
        foreach (ContactEffectEntry entry in entries)
        {
            if (entry == null)
                continue;
            bool active = !found && Answers(entry);
            if (active)
            {
                found = true;
                if (entry.particles != null)
                {
                    if (entry.startDelay > 0F)
                    {
                        entry.startDelay = (float)((double)entry.startDelay - Time.deltaTime);
                        continue;
                    }
                    entry.particles.emissionRate = (float)((double)entry.emissionRate * emissionScale);
                    float t = (float)((double)player.normalizedSpeed * nearness);
                    entry.particles.startSize = entry.sizeRange.Lerp(t);
                    entry.particles.startLifetime = entry.lifetimeRange.Lerp(t);
                    entry.particles.startSpeed = entry.speedRange.Lerp(t);
                    entry.particles.gravityModifier = entry.gravityRange.Lerp(t);
                }
                if (entry.loop != null)
                {
                    entry.loop.active = true;
                    entry.loop.SetInputs(tilt, player.normalizedSpeed);
                }
            }
            else
            {
                Silence(entry);
                if (entry.loop != null)
                {
                    entry.loop.active = false;
                    entry.loop.SetInputs(tilt, player.normalizedSpeed);
                }
            }
        }
    }
}
