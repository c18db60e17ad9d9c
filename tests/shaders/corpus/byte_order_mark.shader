Shader "Test/ByteOrderMark" { SubShader { Pass { } } }
