using VeltoEngine;

// A quad mesh coloured as a whole. Skeleton: keeps the colour it is given; the mesh is not painted yet.
public class QuadMeshBuilder : MonoBehaviour
{
    public Color color;
}
