using VeltoEngine;

// Colours the screen from numbered tint slots: owners claim a slot, set its colour and weight, and the
// overlay eases its shown colour and intensity toward the blend of all claimed slots.
public class TintOverlay : SceneSingleton<TintOverlay>
{
    internal const string RefusedPrefix = "TintOverlay: refused a slot to ";
    internal const string HeldBy = ", the slot is held by ";
    internal const string OutsideList = ", no slot has that number";
    internal const string ColorProperty = "_Color";
    internal const string IntensityProperty = "_Intensity";
    // Below this a channel's added colour rounds to nothing in the 8-bit picture.
    internal const float UnseenStrength = 0.0009765625F;

    [System.Serializable]
    public class TintSlot
    {
        public GameObject owner;
        public Color color;
        public float weight;
    }

    public TintSlot[] slots = {new TintSlot(), new TintSlot(), new TintSlot(), new TintSlot()};
    public TintSlot current = new TintSlot();
    public TintSlot blended = new TintSlot();
    public Material material;
    public QuadMeshBuilder meshBuilder;
    public float pulse;
    public float meshScale = 0.6F;
    public float easeRate = 2F;
    [System.NonSerialized] private Renderer m_Renderer;
    [System.NonSerialized] private bool m_RendererLooked;

    public TintSlot Register(GameObject owner, int index)
    {
        int count = slots != null ? slots.Length : 0;
        if (index >= 0 && index < count && slots[index] != null && slots[index].owner == owner && owner != null)
            return slots[index];
        for (int i = 0; i < count; i++)
        {
            TintSlot slot = slots[i];
            if (i != index && slot != null && slot.owner != null && slot.owner == owner)
            {
                slot.owner = null;
                slot.color = Color.black;
                slot.weight = 0F;
            }
        }
        if (index >= 0 && index < count)
        {
            if (slots[index] == null)
                slots[index] = new TintSlot();
            if (slots[index].owner == null)
            {
                slots[index].owner = owner;
                return slots[index];
            }
            Debug.Log(RefusedPrefix + NameOf(owner) + HeldBy + NameOf(slots[index].owner));
            return null;
        }
        Debug.Log(RefusedPrefix + NameOf(owner) + OutsideList);
        return null;
    }

    private static string NameOf(GameObject owner)
    {
        return owner != null ? owner.name : "nothing";
    }

    public TintSlot Blend()
    {
        if (blended == null)
            blended = new TintSlot();
        Color colour = Color.black;
        float weight = 0F;
        if (slots != null)
        {
            foreach (TintSlot slot in slots)
            {
                if (slot == null || slot.owner == null)
                    continue;
                colour = Color.Lerp(colour, slot.color, slot.weight);
                weight = Mathf.Max(weight, slot.weight);
            }
        }
        blended.color = colour;
        blended.weight = weight;
        return blended;
    }

    private void Update()
    {
        if (Time.timeScale <= 0F)
            return;
        Step(Time.deltaTime, Application.isPlaying);
    }

    // One frame of easing by dt; outside play mode the blend shows at once.
    public void Step(float dt, bool playing)
    {
        if (current == null)
            current = new TintSlot();
        TintSlot blend = Blend();
        if (playing)
        {
            current.color = Color.Lerp(current.color, blend.color, EasingCurves.EaseFactor(easeRate, dt));
            current.weight = Mathf.Lerp(current.weight, blend.weight, EasingCurves.EaseFactor(easeRate, dt));
        }
        else
        {
            current.color = blend.color;
            current.weight = blend.weight;
        }
        float intensity = current.weight * pulse;
        if (material != null)
        {
            material.SetColor(ColorProperty, current.color);
            material.SetFloat(IntensityProperty, intensity);
        }
        if (meshBuilder != null)
            meshBuilder.color = current.color * meshScale * pulse;
        float strongest = Mathf.Max(current.color.r, Mathf.Max(current.color.g, current.color.b)) * intensity;
        ShowQuad(strongest >= UnseenStrength);
    }

    // The quad adds its colour over the whole screen: while that adds nothing it is not drawn.
    private void ShowQuad(bool shown)
    {
        if (!m_RendererLooked)
        {
            m_Renderer = GetComponent<Renderer>();
            m_RendererLooked = true;
        }
        if (m_Renderer != null && m_Renderer.enabled != shown)
            m_Renderer.enabled = shown;
    }

    private void OnDisable()
    {
        if (material == null)
            return;
        material.SetColor(ColorProperty, Color.black);
        material.SetFloat(IntensityProperty, 0F);
    }
}
