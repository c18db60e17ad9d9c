using System.Collections.Generic;
using VeltoEngine;

public delegate void QuadAnimationCompleted();

// One quad slot of a QuadBatch: follows a client object and writes its four world vertices
// straight into the batch's arrays. Created only by the batch's pool growth.
public class BatchedQuad
{
    private static readonly Vector3 WorldUp = new Vector3(0F, 1F, 0F);
    private static readonly Vector3 DefaultDirection = new Vector3(1F, 0F, 0F);

    private GameObject m_Client;
    private QuadBatch m_Batch;
    private Vector2 m_LowerLeftUV;
    private Vector2 m_UVDimensions;
    private float m_Width;
    private float m_Height;
    private bool m_Billboarded;
    internal bool m_Hidden;

    public Vector3[] vertices;
    public Vector2[] uvs;
    public Transform clientTransform;
    public List<QuadFrameAnimation> animations = new List<QuadFrameAnimation>();
    public QuadFrameAnimation currentAnimation;
    public QuadAnimationCompleted animationCompleted;
    public float uvInset;
    public Vector3 offset;
    public Color color = Color.white;
    public int index;
    public int drawLayer;
    public Vector3 corner1, corner2, corner3, corner4;
    public int vertexIndex1, vertexIndex2, vertexIndex3, vertexIndex4;
    public int uvIndex1, uvIndex2, uvIndex3, uvIndex4;
    public int colorIndex1, colorIndex2, colorIndex3, colorIndex4;
    public int normalIndex1, normalIndex2, normalIndex3, normalIndex4;
    public float timeSinceLastFrame;
    public float frameInterval;
    public int framesToAdvance;

    // Scratch storage of the bent transform, so the per-frame bend allocates nothing.
    private readonly int[] m_BentIndices = new int[4];
    private readonly Vector3[] m_BentCorners = new Vector3[4];
    private Vector3 m_BentVertex;

    public QuadBatch batch
    {
        get { return m_Batch; }
        set { m_Batch = value; }
    }

    public GameObject client
    {
        get { return m_Client; }
        set { SetClient(value); }
    }

    public Vector2 lowerLeftUV
    {
        get { return m_LowerLeftUV; }
        set
        {
            m_LowerLeftUV = value;
            m_Batch.UpdateUV(this);
        }
    }

    public Vector2 uvDimensions
    {
        get { return m_UVDimensions; }
        set
        {
            m_UVDimensions = value;
            m_Batch.UpdateUV(this);
        }
    }

    public float width { get { return m_Width; } }
    public float height { get { return m_Height; } }

    public bool billboarded
    {
        get { return m_Billboarded; }
        set { m_Billboarded = value; }
    }

    // The batch stores the flag; setting it here only asks the batch.
    public bool hidden
    {
        get { return m_Hidden; }
        set
        {
            if (value == m_Hidden)
                return;
            if (value)
                m_Batch.HideQuad(this);
            else
                m_Batch.ShowQuad(this);
        }
    }

    public void SetClient(GameObject gameObject)
    {
        m_Client = gameObject;
        clientTransform = gameObject != null ? gameObject.transform : null;
    }

    public void SetSizeXY(float w, float h)
    {
        m_Width = w;
        m_Height = h;
        float x = w / 2F;
        float y = h / 2F;
        corner1 = offset + new Vector3(-x, y, 0F);
        corner2 = offset + new Vector3(-x, -y, 0F);
        corner3 = offset + new Vector3(x, -y, 0F);
        corner4 = offset + new Vector3(x, y, 0F);
        TransformCorners();
    }

    public void SetSizeXZ(float w, float h)
    {
        m_Width = w;
        m_Height = h;
        float x = w / 2F;
        float z = h / 2F;
        corner1 = offset + new Vector3(-x, 0F, z);
        corner2 = offset + new Vector3(-x, 0F, -z);
        corner3 = offset + new Vector3(x, 0F, -z);
        corner4 = offset + new Vector3(x, 0F, z);
        TransformCorners();
    }

    public void SetSizeYZ(float w, float h)
    {
        m_Width = w;
        m_Height = h;
        float z = w / 2F;
        float y = h / 2F;
        corner1 = offset + new Vector3(0F, y, -z);
        corner2 = offset + new Vector3(0F, -y, -z);
        corner3 = offset + new Vector3(0F, -y, z);
        corner4 = offset + new Vector3(0F, y, z);
        TransformCorners();
    }

    public void TransformCorners()
    {
        vertices[vertexIndex1] = clientTransform.TransformPoint(corner1);
        vertices[vertexIndex2] = clientTransform.TransformPoint(corner2);
        vertices[vertexIndex3] = clientTransform.TransformPoint(corner3);
        vertices[vertexIndex4] = clientTransform.TransformPoint(corner4);
        m_Batch.verticesChanged = true;
    }

    public void TransformBillboardedBy(Transform reference)
    {
        Vector3 p = clientTransform.position;
        vertices[vertexIndex1] = p + reference.InverseTransformDirection(corner1);
        vertices[vertexIndex2] = p + reference.InverseTransformDirection(corner2);
        vertices[vertexIndex3] = p + reference.InverseTransformDirection(corner3);
        vertices[vertexIndex4] = p + reference.InverseTransformDirection(corner4);
        m_Batch.verticesChanged = true;
    }

    // Lays the quad onto a floor that bends along the world up axis; up and direction are replaced
    // in the caller's variables when zero.
    public void TransformBent(ref Vector3 origin, ref Vector3 up, ref Vector3 direction, ref float depthScale,
                              ref float shiftScale, ref float curveRadius, ref float heightScale)
    {
        m_BentIndices[0] = vertexIndex1;
        m_BentIndices[1] = vertexIndex2;
        m_BentIndices[2] = vertexIndex3;
        m_BentIndices[3] = vertexIndex4;
        m_BentCorners[0] = corner1;
        m_BentCorners[1] = corner2;
        m_BentCorners[2] = corner3;
        m_BentCorners[3] = corner4;
        if (up == Vector3.zero)
            up = WorldUp;
        if (direction == Vector3.zero)
            direction = DefaultDirection;
        // A vertical direction has no slope to follow: it bends as a level one.
        float m = direction.x != 0F ? direction.y / direction.x : 0F;
        for (int n = 0; n < 4; n++)
        {
            Vector3 w = clientTransform.TransformPoint(m_BentCorners[n]);
            Vector3 delta = origin - w;
            Vector3 bent = delta - WorldUp * (m * delta.x);
            float t = w.z + bent.y * depthScale;
            float s;
            if (t < 0F)
            {
                // Past the radius the surface hangs straight down from the circle's bottom; no radius, no drop.
                float e;
                if (!(curveRadius > 0F))
                    e = 0F;
                else if (t < -curveRadius)
                    e = -curveRadius;
                else
                    e = EasingCurves.Evaluate(4, 0F, -curveRadius, t, -curveRadius);
                s = e + t * heightScale;
            }
            else
            {
                s = t * heightScale;
            }
            m_BentVertex = new Vector3(w.x, origin.y - m * bent.x, t) + WorldUp * s +
                           direction * (bent.y * depthScale * shiftScale);
            vertices[m_BentIndices[n]] = m_BentVertex;
        }
        m_Batch.verticesChanged = true;
    }

    public void SetColor(Color value)
    {
        color = value;
        m_Batch.UpdateColors(this);
    }

    public void SetDrawLayer(int layer)
    {
        drawLayer = layer;
        m_Batch.SortDrawingOrder();
    }

    public void SetBuffers(Vector3[] vertexArray, Vector2[] uvArray)
    {
        vertices = vertexArray;
        uvs = uvArray;
    }

    // Size, corners, UV rectangle, inset, layer and slots are kept.
    public void Clear()
    {
        SetClient(null);
        m_Billboarded = false;
        hidden = false;
        // With the client gone the batch will not show the quad; a hidden quad is not handed out hidden.
        m_Hidden = false;
        SetColor(Color.white);
        offset = Vector3.zero;
        PauseAnimation();
        animations.Clear();
        currentAnimation = null;
        animationCompleted = null;
    }

    public void AddAnimation(QuadFrameAnimation animation)
    {
        animations.Add(animation);
    }

    public void SetAnimationCompleteCallback(QuadAnimationCompleted callback)
    {
        animationCompleted = callback;
    }

    public void PlayAnimation(QuadFrameAnimation animation)
    {
        Start(animation, false);
    }

    public void PlayAnimationInReverse(QuadFrameAnimation animation)
    {
        Start(animation, true);
    }

    private void Start(QuadFrameAnimation animation, bool reverse)
    {
        m_Batch.StopAnimatingQuad(this);
        currentAnimation = animation;
        animation.Reset();
        if (reverse)
            animation.PlayInReverse();
        frameInterval = 1F / animation.frameRate;
        timeSinceLastFrame = frameInterval;
        StepAnimation(0F);
        m_Batch.AnimateQuad(this);
    }

    public void PlayAnimation(string name)
    {
        for (int i = 0; i < animations.Count; i++)
        {
            if (string.Equals(animations[i].name, name))
                PlayAnimation(animations[i]);
        }
    }

    public void PlayAnimationInReverse(string name)
    {
        for (int i = 0; i < animations.Count; i++)
        {
            if (string.Equals(animations[i].name, name))
            {
                animations[i].PlayInReverse();
                PlayAnimationInReverse(animations[i]);
            }
        }
    }

    public void PauseAnimation()
    {
        m_Batch.StopAnimatingQuad(this);
    }

    public void ResumeAnimation()
    {
        if (currentAnimation != null)
            m_Batch.AnimateQuad(this);
    }

    // Advances the frames that are due and rewrites the UVs once; false when the animation ended.
    public bool StepAnimation(float elapsed)
    {
        if (currentAnimation == null)
            return false;
        timeSinceLastFrame += elapsed;
        framesToAdvance = (int)(timeSinceLastFrame / frameInterval);
        if (framesToAdvance < 1)
            return true;
        while (framesToAdvance > 0)
        {
            if (currentAnimation.GetNextFrame(ref m_LowerLeftUV))
            {
                framesToAdvance -= 1;
            }
            else
            {
                if (animationCompleted != null)
                    animationCompleted();
                m_Batch.UpdateUV(this);
                return false;
            }
        }
        m_Batch.UpdateUV(this);
        timeSinceLastFrame = 0F;
        return true;
    }
}
