Shader "Test/StateAfterPass" {
SubShader {
    Pass { }
    ZWrite Off
}
}
