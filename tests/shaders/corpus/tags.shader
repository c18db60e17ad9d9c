Shader "Test/Tags" {
SubShader {
    Tags { Queue = Geometry RenderType = Opaque }
    Pass {
        Tags { "Queue" = "Overlay" "LightMode" = "Always" "LightMode" = "Vertex" }
    }
}
Fallback Off
}
