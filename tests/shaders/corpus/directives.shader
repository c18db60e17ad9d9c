Shader "Test/Directives" {
// line comment
/* a block /* nested
 */ still comment */
#line 100
#warning watch this
SubShader {
	Pass { }
}}
