Shader "Test/LineLimit" {
#line 2147483647

/* 
 */ Fallback "a
b"
}
