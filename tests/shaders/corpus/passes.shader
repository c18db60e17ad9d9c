Shader "Test/Passes" {
SubShader {
    GrabPass { }
    GrabPass { Name "grabbed" "_GrabTex" Tags { "LightMode" = "Always" } "_Later" }
    UsePass "Test/Other/BASE"
    Pass { Name "base" }
}
}
