using VeltoEngine;

// Gives a mesh object a drop shadow: a flattened copy of its mesh laid onto the ground below it and
// skewed by the light.
public class MeshShadow : MonoBehaviour
{
    public Mesh shadowMesh;
    public bool useOwnMesh;
    public int groundLayers;
    public bool staticShadow;
    public bool tiltShadow;
    public float tiltX;
    public float tiltY;
    public float tiltZ;
    public bool smoothGroundNormal;
    public float normalSmoothing = 1F;
    public float strengthScale = 1F;
    public float depthFactor;
    public float clampScale = 1F;
    public float liftScale = 1F;
    public float groundOffset;

    public RaycastHit2D groundHit;
    public GameObject shadowObject;
    public Transform shadowTransform;
    public MeshFilter shadowFilter;
    public MeshRenderer shadowRenderer;
    public Renderer ownRenderer;
    public Vector3[] originalVertices;
    public Vector3[] shadowVertices;
    public DeviceSetup quality;
    public Quaternion setUpRotation;
    public bool setUp;
    public bool built;
    public bool dirty;
    public Vector3 groundNormal;
    public Vector3 smoothedNormal;
    public Vector3 groundTangent;
    public Vector3 position;
    public Vector3 lastPosition;
    public float strength;
    public float slant;
    public float lastStrength;
    public float lastSlant;
    public float depthClamp;
    public float lift;
    public float slope;

    private GameObject m_GameObject;
    private Transform m_Transform;
    private bool m_Listed;

    private void Start()
    {
        quality = DeviceSetup.Instance;
        if (quality != null && enabled)
        {
            quality.toggledBehaviours.Add(this);
            m_Listed = true;
        }
        if (quality != null && quality.activeProfile != null)
        {
            if (quality.activeProfile.extrasOn)
                SetUp();
            else
                enabled = false; // as the set-up would have switched it had it been listed then
        }
    }

    private void OnDestroy()
    {
        if (m_Listed && quality != null)
            quality.toggledBehaviours.Remove(this);
    }

    public void SetUp()
    {
        m_GameObject = gameObject;
        m_Transform = transform;
        shadowObject = new GameObject(m_GameObject.name + ShadowStyle.NameSuffix);
        shadowObject.layer = ShadowStyle.ShadowLayer;
        shadowTransform = shadowObject.transform;
        shadowTransform.position = m_Transform.position;
        shadowTransform.rotation = m_Transform.rotation;
        shadowTransform.parent = m_Transform;
        shadowFilter = shadowObject.AddComponentOfType<MeshFilter>();
        ownRenderer = GetComponent<MeshRenderer>();
        if (useOwnMesh)
        {
            MeshFilter own = GetComponent<MeshFilter>();
            shadowMesh = own != null ? own.sharedMesh : null;
        }
        ShadowStyle style = ShadowStyle.Instance;
        if (shadowMesh != null)
        {
            Mesh copy = (Mesh)Instantiate(shadowMesh);
            shadowFilter.sharedMesh = copy;
            shadowVertices = copy.vertices;
            originalVertices = (Vector3[])shadowVertices.Clone();
            Vector2[] uvs = new Vector2[shadowVertices.Length];
            Vector2 uv = style != null ? style.shadowUv : Vector2.zero;
            for (int i = 0; i < uvs.Length; i++)
                uvs[i] = uv;
            copy.uv = uvs;
        }
        else
        {
            Debug.LogError("MeshShadow " + m_GameObject.name + ": no mesh to cast a shadow from");
            shadowVertices = originalVertices = new Vector3[0];
        }
        shadowRenderer = shadowObject.AddComponentOfType<MeshRenderer>();
        if (style != null)
            shadowRenderer.sharedMaterial = style.material;
        setUpRotation = m_Transform.rotation;
        if (tiltShadow)
        {
            shadowTransform.parent = m_Transform.parent;
            shadowTransform.rotation = setUpRotation * Quaternion.AngleAxis(tiltX, Vector3.right) *
                                       Quaternion.AngleAxis(tiltY, Vector3.up) *
                                       Quaternion.AngleAxis(tiltZ, Vector3.forward);
        }
        setUp = true;
        GroundChunkBuilder world = GroundChunkBuilder.Instance;
        depthClamp = (world != null ? world.shadowClamp : 0F) * clampScale;
        lift = (world != null ? world.shadowLift : 0F) * liftScale;
    }

    private void TakeLight()
    {
        ShadowStyle style = ShadowStyle.Instance;
        if (style == null)
            return;
        strength = style.strength * strengthScale;
        slant = style.slant;
        if (strength != lastStrength || slant != lastSlant)
        {
            dirty = true;
            lastStrength = strength;
            lastSlant = slant;
        }
    }

    private void Update()
    {
        if (!setUp)
            SetUp();
        bool ownShown = ownRenderer == null || ownRenderer.enabled;
        if (!ownShown && shadowObject.activeSelf)
        {
            shadowObject.SetActive(false);
            return;
        }
        if (ownShown && !shadowObject.activeSelf)
            shadowObject.SetActive(true);
        GameStateController states = GameStateController.Instance;
        if (states == null || states.state != GameState.Playing)
            TakeLight();
        position = m_Transform.position;
        if (position.z < -0.5F)
        {
            shadowObject.SetActive(false);
            lastPosition = position;
            return;
        }
        if (position != lastPosition)
        {
            dirty = !(staticShadow && built);
            lastPosition = position;
            CastGroundRay();
        }
        if (dirty)
            Rebuild();
    }

    public void CastGroundRay()
    {
        Vector3 up = m_Transform.up;
        Vector2 origin = new Vector2(position.x + up.x * 30F, position.y + up.y * 30F);
        groundHit = Physics2D.Raycast(origin, new Vector2(0F, -1F), 1000F, groundLayers);
        if (groundHit.collider == null)
        {
            shadowObject.SetActive(false);
            return;
        }
        groundNormal = new Vector3(groundHit.normal.x, groundHit.normal.y, 0F);
        if (smoothGroundNormal)
            smoothedNormal = Vector3.Lerp(smoothedNormal, groundNormal, EasingCurves.EaseFactor(normalSmoothing, Time.deltaTime));
        else
            smoothedNormal = groundNormal;
        groundTangent = Vector3.Cross(smoothedNormal, Vector3.forward);
        shadowObject.SetActive(true);
        slope = groundTangent.y / groundTangent.x;
    }

    // The lift of a vertex h below (negative) or above the ground line.
    public static float LiftAt(float h, float depthClamp, float lift, out float clampedH)
    {
        clampedH = h;
        if (h < -depthClamp)
        {
            clampedH = -depthClamp;
            return -depthClamp;
        }
        if (h >= 0F)
            return h * lift;
        return EasingCurves.Evaluate(4, 0F, -depthClamp, h, -depthClamp) + h * lift;
    }

    public void Rebuild()
    {
        dirty = false;
        position = shadowTransform.position;
        Vector2 hit = groundHit.point;
        for (int i = 0; i < originalVertices.Length; i++)
        {
            Vector3 w = shadowTransform.TransformPoint(originalVertices[i]);
            float rx = hit.x - w.x;
            float ry = hit.y - w.y - slope * rx;
            float h;
            float d = LiftAt(w.z + ry * strength - position.z * depthFactor, depthClamp, lift, out h);
            d = d * clampScale;
            Vector3 flat = new Vector3(w.x, hit.y - slope * rx - groundOffset, h);
            Vector3 placed = flat + Vector3.up * d +
                             groundTangent * ((ry - position.z * depthFactor) * strength * slant);
            shadowVertices[i] = shadowTransform.InverseTransformPoint(placed);
        }
        Mesh mesh = shadowFilter.sharedMesh;
        if (mesh != null)
        {
            mesh.vertices = shadowVertices;
            mesh.RecalculateBounds();
        }
        built = true;
    }

    private void OnEnable()
    {
        ShadowStyle style = ShadowStyle.Instance;
        if (style == null)
            return;
        strength = style.strength * strengthScale;
        slant = style.slant;
    }

    private void OnDisable()
    {
        built = false;
        if (shadowObject != null)
            shadowObject.SetActive(false);
    }
}
