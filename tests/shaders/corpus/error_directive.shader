Shader "Test/ErrorDirective" {
#error this shader is broken
SubShader { Pass { } }
}
