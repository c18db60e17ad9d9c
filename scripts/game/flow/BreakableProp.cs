using VeltoEngine;

// A level object the player runs into: a touch, a hit (the player bounces off) or a break (it bursts
// into debris). Restore makes it whole again, so a pooled prop comes back intact.
public class BreakableProp : MonoBehaviour
{
    private const string CopyNameFormat = "{0} {1}";

    public string touchSound;
    public string hintText;
    public StatRef touchStat;
    public ParticleSystem[] touchParticles;
    public FlashEffect[] touchFlashes;
    public string hitSound;
    public string hitPickup;
    public StatRef hitStat;
    public ParticleSystem[] hitParticles;
    public FlashEffect[] hitFlashes;
    public string breakSound;
    public string breakPickup;
    public StatRef breakStat;
    public ParticleSystem[] breakParticles;
    public FlashEffect[] breakFlashes;
    public DebrisGroup[] debrisGroups;
    public Renderer[] hideRenderers;
    public GameObject[] hideObjects;
    public ParticleSystem[] idleParticles;
    public bool canTouch;
    public bool canHit;
    public bool canBreak;
    public float bounceFactor = 1F;

    public Transform cachedTransform;
    public Collider2D cachedCollider;

    // How often each reaction ran.
    public int touches;
    public int hits;
    public int breaks;

    private void Awake()
    {
        Prepare();
    }

    // A pooled prop is whole again whenever it comes back.
    private void OnEnable()
    {
        if (cachedTransform != null)
            Restore();
    }

    public void Prepare()
    {
        cachedTransform = transform;
        cachedCollider = GetComponent<Collider2D>();
        if (debrisGroups == null)
            return;
        foreach (DebrisGroup group in debrisGroups)
        {
            if (group == null)
                continue;
            if (group.duplicate && group.copyCount > 0)
            {
                group.pieces = new GameObject[group.copyCount];
                group.pieces[0] = group.template;
                for (int i = 1; i < group.copyCount && group.template != null; i++)
                {
                    GameObject copy = Instantiate(group.template) as GameObject;
                    group.pieces[i] = copy;
                    if (copy == null)
                        continue;
                    copy.name = string.Format(CopyNameFormat, group.template.name, i);
                    if (group.root != null)
                        copy.transform.parent = group.root;
                    copy.transform.localPosition = Vector3.zero;
                }
            }
            if (group.root != null)
                group.root.gameObject.SetActive(false);
        }
    }

    private void React(string sound, string pickup, StatRef stat)
    {
        if (stat != null)
            stat.AddToCounters(1);
        if (cachedCollider != null)
            cachedCollider.enabled = false;
        GameDirector director = GameDirector.Instance;
        if (!string.IsNullOrEmpty(sound) && director != null)
            director.PlaySound(sound, 1F, cachedTransform, 0F);
        LevelController level = LevelController.Instance;
        if (!string.IsNullOrEmpty(pickup) && level != null)
            level.CollectPickup(pickup, false);
    }

    public void Touch()
    {
        touches++;
        React(touchSound, null, touchStat);
        PlayAll(touchParticles);
        PlayAll(touchFlashes);
    }

    public void Hit()
    {
        hits++;
        React(hitSound, hitPickup, hitStat);
        PlayAll(hitParticles);
        PlayAll(hitFlashes);
    }

    public void Break()
    {
        breaks++;
        React(breakSound, breakPickup, breakStat);
        SetShown(true, false);
        StopAll(idleParticles, false);
        PlayAll(breakParticles);
        PlayAll(breakFlashes);
        if (debrisGroups == null)
            return;
        foreach (DebrisGroup group in debrisGroups)
        {
            if (group == null || group.root == null)
                continue;
            group.root.gameObject.SetActive(true);
            if (group.pieces == null)
                continue;
            foreach (GameObject piece in group.pieces)
            {
                Rigidbody2D body = piece != null ? piece.GetComponent<Rigidbody2D>() : null;
                if (body == null)
                    continue;
                Vector3 v = group.force.GetRandom();
                Vector3 push = group.root.right * v.x + group.root.up * v.y;
                body.AddForce(new Vector2(push.x, push.y));
                body.AddTorque(group.torque.GetRandom());
            }
        }
    }

    public void Restore()
    {
        if (cachedCollider != null)
            cachedCollider.enabled = true;
        StopAll(touchParticles, true);
        StopAll(breakParticles, true);
        StopAll(touchFlashes);
        StopAll(breakFlashes);
        SetShown(false, true);
        PlayAll(idleParticles);
        if (debrisGroups != null)
        {
            foreach (DebrisGroup group in debrisGroups)
            {
                if (group == null)
                    continue;
                if (group.pieces != null)
                {
                    foreach (GameObject piece in group.pieces)
                    {
                        if (piece == null)
                            continue;
                        piece.transform.localPosition = Vector3.zero;
                        piece.transform.localRotation = Quaternion.identity;
                    }
                }
                if (group.root != null)
                    group.root.gameObject.SetActive(false);
            }
        }
        if (hitParticles != null)
        {
            foreach (ParticleSystem system in hitParticles)
            {
                if (system != null && system.isPlaying)
                {
                    system.Stop();
                    system.Clear();
                }
            }
        }
        StopAll(hitFlashes);
    }

    // Broken: renderers off and objects hidden; restored: both back.
    private void SetShown(bool broken, bool shown)
    {
        if (hideRenderers != null)
        {
            foreach (Renderer r in hideRenderers)
                if (r != null)
                    r.enabled = shown && !broken;
        }
        if (hideObjects != null)
        {
            foreach (GameObject o in hideObjects)
                if (o != null)
                    o.SetActive(shown && !broken);
        }
    }

    private static void PlayAll(ParticleSystem[] systems)
    {
        if (systems == null)
            return;
        foreach (ParticleSystem system in systems)
            if (system != null)
                system.Play();
    }

    private static void PlayAll(FlashEffect[] flashes)
    {
        if (flashes == null)
            return;
        foreach (FlashEffect flash in flashes)
            if (flash != null)
                flash.Play();
    }

    private static void StopAll(ParticleSystem[] systems, bool clear)
    {
        if (systems == null)
            return;
        foreach (ParticleSystem system in systems)
        {
            if (system == null)
                continue;
            system.Stop();
            if (clear)
                system.Clear();
        }
    }

    private static void StopAll(FlashEffect[] flashes)
    {
        if (flashes == null)
            return;
        foreach (FlashEffect flash in flashes)
            if (flash != null)
                flash.Stop();
    }
}

[System.Serializable]
public class DebrisGroup
{
    public Transform root;
    public GameObject template;
    public GameObject[] pieces;
    public bool duplicate;
    public int copyCount;
    public MinMaxVector3 force;
    public MinMaxFloat torque;
}
