Shader "Test/Blocks" {
SubShader {
    Material { Ambient (0.5, 0.5, 0.5) Shininess 0.7 }
    Fog { Mode Linear }
    Pass {
        Material { Diffuse [_Color] }
        Fog { Color (1, 1, 1, 1) Range 1, 2 Density 0.3 }
        Stencil {
            Ref 2
            ReadMask [_RM]
            WriteMask 15
            Comp Equal
            Pass Replace
            Fail IncrWrap
            ZFail DecrSat
            CompFront NotEqual
            PassFront Invert
            FailFront Keep
            ZFailFront Zero
            CompBack [_CB]
            PassBack IncrSat
            FailBack DecrWrap
            ZFailBack [_ZFB]
        }
    }
}
}
