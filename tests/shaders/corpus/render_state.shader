Shader "Test/RenderState" {
SubShader {
    Pass {
        Blend SrcAlpha OneMinusSrcAlpha
        ColorMask RGB
        ZTest On
        AlphaTest Greater 0.5
        Cull Off
        Offset -1, [_Units]
        Lighting On
        SeparateSpecular Off
        AlphaToMask [_A2M]
        ColorMaterial AmbientAndDiffuse
        Color (1, 0, 0, 0.5)
        GpuProgramID 7
    }
    Pass {
        Blend One Zero, DstColor [_DstA]
        BlendOp RevSub, Max
        ZTest [_ZT]
        ZWrite [_ZW]
        ColorMask 0
        Cull [_Cull]
        AlphaTest On [_Ref]
        Color [_Color]
    }
    Pass {
        Blend Off
        BlendOp LogicalXor
        ZTest Off
        AlphaTest Off
        ColorMask Off
        Cull Front
    }
}
}
