using VeltoEngine;

// Gives a sprite quad a drop shadow: a second quad with the same frame in the shadow batch, which
// projects it onto the ground.
public class SpriteShadow : MonoBehaviour
{
    public int shadowBatchIndex = 2;
    public bool useAnchor;
    public bool atSpriteBottom;
    public float strengthScale = 1F;
    public float clampScale = 1F;
    public float liftScale = 1F;
    public bool smoothAxes;
    public float axisSmoothing = 20F;

    public SpriteQuad source;
    public GameObject shadowObject;
    public Transform shadowTransform;
    public SpriteQuad shadowQuad;
    public DeviceSetup quality;
    public bool setUp;
    public bool placed;
    public bool dirty;
    public float baseline;
    public bool lastFlip;
    public int lastFrame;
    public Vector3 position;
    public Vector3 lastPosition;
    public Quaternion rotation;
    public Quaternion lastRotation;
    public Vector3 shadowPosition;
    public Vector3 axisUp;
    public Vector3 axisRight;
    public float strength;
    public float slant;
    public float lastStrength;
    public float lastSlant;
    public float depthClamp;
    public float lift;

    private GameObject m_GameObject;
    private Transform m_Transform;

    private void Start()
    {
        quality = DeviceSetup.Instance;
        if (quality != null)
        {
            quality.toggledBehaviours.Add(this);
            if (quality.activeProfile != null && quality.activeProfile.extrasOn)
                SetUp();
            else if (quality.activeProfile != null)
                enabled = false; // as the set-up would have switched it had it been listed then
        }
    }

    private void OnDestroy()
    {
        if (quality != null)
            quality.toggledBehaviours.Remove(this);
    }

    public void SetUp()
    {
        m_GameObject = gameObject;
        m_Transform = transform;
        source = GetComponent<SpriteQuad>();
        if (source == null)
        {
            Debug.LogError("SpriteShadow " + m_GameObject.name + ": the object has no SpriteQuad to shadow");
            enabled = false;
            return;
        }
        shadowObject = new GameObject(m_GameObject.name + ShadowStyle.NameSuffix);
        shadowObject.layer = ShadowStyle.ShadowLayer;
        shadowTransform = shadowObject.transform;
        shadowTransform.parent = m_Transform;
        shadowTransform.localPosition = Vector3.zero;
        shadowQuad = shadowObject.AddComponentOfType<SpriteQuad>();
        shadowQuad.flipped = lastFlip = source.flipped;
        shadowQuad.size = source.size;
        shadowQuad.plane = source.plane;
        shadowQuad.grid = source.grid;
        shadowQuad.frameUvSize = source.frameUvSize;
        shadowQuad.uvOrigin = source.uvOrigin;
        shadowQuad.frame = source.frame;
        shadowQuad.batchIndex = shadowBatchIndex;
        shadowQuad.Refresh();
        shadowQuad.SetFrame(source.frame, Vector2.zero);
        lastFrame = source.frame;
        baseline = m_Transform.position.y;
        shadowTransform.rotation = m_Transform.rotation;
        setUp = true;
        GroundChunkBuilder world = GroundChunkBuilder.Instance;
        depthClamp = (world != null ? world.shadowClamp : 0F) * clampScale;
        lift = (world != null ? world.shadowLift : 0F) * liftScale;
        dirty = true;
    }

    private void Place()
    {
        baseline = m_Transform.position.y;
        float z = m_Transform.position.z;
        shadowObject.SetActive(z >= -2F && z <= 2F);
        placed = true;
    }

    private void OnDisable()
    {
        placed = false;
        if (shadowObject != null)
            shadowObject.SetActive(false);
    }

    private static bool Same(Vector3 a, Vector3 b)
    {
        return Vector3.Dot(a - b, a - b) < 1e-10F;
    }

    private void Update()
    {
        if (!setUp)
            SetUp();
        if (!setUp)
            return;
        if (!placed)
            Place();
        if (!shadowObject.activeSelf)
            return;
        if (source.flipped != lastFlip)
        {
            lastFlip = source.flipped;
            shadowQuad.SetFlip(lastFlip);
            dirty = true;
        }
        ShadowStyle style = ShadowStyle.Instance;
        if (style != null)
        {
            strength = style.strength * strengthScale;
            slant = style.slant;
        }
        if (strength != lastStrength || slant != lastSlant)
        {
            dirty = true;
            lastStrength = strength;
            lastSlant = slant;
        }
        if (source.frame != lastFrame)
        {
            dirty = true;
            shadowQuad.SetFrame(source.frame, Vector2.zero);
            lastFrame = source.frame;
        }
        position = m_Transform.position;
        rotation = m_Transform.rotation;
        if (!Same(position, lastPosition) || Quaternion.Dot(rotation, lastRotation) <= 0.999999F)
        {
            dirty = true;
            lastPosition = position;
            lastRotation = rotation;
        }
        if (dirty)
            Project();
    }

    public void Project()
    {
        Vector3 up = m_Transform.up;
        float half = source.size.y / 2F;
        if (useAnchor)
            shadowPosition = source.shadowAnchor;
        else if (atSpriteBottom)
            shadowPosition = position - up * half;
        else
            shadowPosition = position - up * (position.y - baseline + half);
        if (smoothAxes)
        {
            float t = Time.deltaTime * axisSmoothing;
            axisUp = Vector3.Lerp(axisUp, source.shadowUp, t);
            axisRight = Vector3.Lerp(axisRight, source.shadowRight, t);
        }
        else
        {
            axisUp = source.shadowUp;
            axisRight = source.shadowRight;
        }
        if (shadowQuad.batch != null && shadowQuad.entry != null)
            shadowQuad.batch.ProjectShadow(shadowQuad.entry, ref shadowPosition, ref axisUp, ref axisRight,
                                           ref strength, ref slant, ref depthClamp, ref lift);
        dirty = false;
    }
}
