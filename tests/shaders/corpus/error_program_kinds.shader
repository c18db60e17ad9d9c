Shader "Test/ProgramKinds" {
SubShader {
    Pass {
        Program "xx" { }
        Program "fp" { SubProgram { "first" } }
        Program "fp" { SubProgram { "second" } }
    }
}
}
