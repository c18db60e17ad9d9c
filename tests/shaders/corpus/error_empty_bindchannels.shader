Shader "Test/EmptyBindChannels" {
SubShader { Pass { BindChannels { } } }
}
