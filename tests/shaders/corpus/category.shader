Shader "Test/Category" {
Category {
    Cull Front
    ZWrite Off
    LOD 200
    Tags { "Queue" = "Transparent" }
    SubShader {
        Name "outer"
        Pass { }
        Pass { Name "own" Cull Back }
    }
    SubShader {
        LOD 300
        Pass { ZWrite On }
    }
}
SubShader {
    Pass { }
}
FallBack "Diffuse", 1
CustomEditor "MyEditor"
Dependency "BaseMapShader" = "Test/Base"
}
