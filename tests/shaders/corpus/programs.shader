Shader "Test/Programs" {
SubShader {
    Program "vp" { SubProgram { "dropped at the next pass" } }
    Pass {
        Program "vp" {
            SubProgram "gles " {
                Keywords { "LIGHTMAP_ON" "DIRLIGHTMAP_OFF" }
                Bind "vertex" Vertex
                Bind "texcoord" TexCoord0
                Float 0 [_Cutoff]
                Vector 1 [_MainTex_ST]
                Vector 2 [_Arr] 3
                ScalarInt 3 [_I]
                VectorInt 4 [_IV] 2
                ScalarBool 5 [_B]
                VectorBool 6 [_BV] 4
                Matrix 0 [_Object2World]
                Matrix 4 [_M3] 3
                "!!GLES
#ifdef VERTEX
void main() {}
#endif"
            }
            SubProgram "d3d9 opengl " {
                Vector 9 [_Skipped]
                "skipped on GL ES 2"
            }
        }
        Program "fp" {
            SubProgram "gles " {
                ConstBuffer "$Globals" 64
                Vector 0 [_Color]
                Matrix 16 [_M]
                BindCB "$Globals" 0
                SetBuffer 1 [_Buf]
                SetTexture 0 [_MainTex] 2D 1
                SetTexture 2 [_Cube] CUBE
                "!!GLES"
            }
            SubProgram "gles " {
                SetTexture [_A] 2D
                SetTexture [_B] 3D
                "second"
            }
        }
    }
}
}
