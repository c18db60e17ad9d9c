Shader "Test/TextureStages" {
SubShader {
    Pass {
        SetTexture [_MainTex] { combine texture * primary double }
        SetTexture [_Detail] { combine texture, texture }
        SetTexture [_Three] { ConstantColor (1, 0.5, 0, 1) combine texture * previous + constant quad }
        SetTexture [_Signed] { combine previous * texture +- primary, previous * texture - constant alpha }
        SetTexture [_Ops] { combine texture + previous, one - texture alpha dot3rgba previous }
        SetTexture [_Lerp] { combine texture lerp (constant) previous Matrix [_Mat] ConstantColor [_Const] }
        SetTexture [_Plain]
    }
}
}
