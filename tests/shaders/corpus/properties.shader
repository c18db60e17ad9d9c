Shader "Test/Properties" {
Properties {
    _Color ("Main Color", Color) = (1, 0.5, 0.25, 0.75)
    [HideInInspector] [Gamma] _Tint ("Tint", Color) = (0.1, 0.2, 0.3)
    _Vec ("A vector", Vector) = (1, 2, 3, 4)
    _FloatVec ("Float with a list", Float) = (5, 6, 7)
    _Shininess ("Shininess", Float) = 0.078125
    _Count ("Count", Int) = 3
    _Cutoff ("Alpha cutoff", Range(0.01, 1)) = 0.5
    [PerRendererData] _MainTex ("Base (RGB)", 2D) = "white" { TexGen SphereMap Matrix [_Rot] LightmapMode Cube }
    _Cube ("Reflection", CUBE) = "" { }
    _Volume ("Volume", 3D) = "gray"
}
SubShader { Pass { } }
}
