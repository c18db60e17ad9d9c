Shader "Test/BindChannels" {
SubShader {
    BindChannels { Bind "Vertex", vertex Bind "normal", normal }
    Pass {
        BindChannels { Bind "texcoord", texcoord0 Bind "Color", color Bind "Vertex", texcoord Bind "tangent", attr3 }
    }
}
}
