namespace VeltoEngine
{
    // One vertex of canvas UI geometry; native code reads arrays of it byte for byte (60 bytes).
    public struct UIVertex
    {
        public Vector3 position;
        public Vector3 normal;
        public Color32 color;
        public Vector2 texCoord0;
        public Vector2 texCoord1;
        public Vector4 tangent;

        public static Color32 defaultColor;
        public static Vector4 defaultTangent;
        // A copy of it is a valid vertex to start from.
        public static UIVertex baseVertex;

        static UIVertex()
        {
            defaultColor = new Color32(255, 255, 255, 255);
            defaultTangent = new Vector4(1F, 0F, 0F, -1F);
            UIVertex vertex = new UIVertex();
            vertex.position = new Vector3(0F, 0F, 0F);
            vertex.normal = new Vector3(0F, 0F, -1F);
            vertex.color = defaultColor;
            vertex.texCoord0 = new Vector2(0F, 0F);
            vertex.texCoord1 = new Vector2(0F, 0F);
            vertex.tangent = defaultTangent;
            baseVertex = vertex;
        }
    }
}
