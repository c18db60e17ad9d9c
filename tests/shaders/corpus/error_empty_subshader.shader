Shader "Test/EmptySubShader" {
SubShader {
}
}
