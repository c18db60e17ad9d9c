Shader "Test/UnclosedComment" { }
/* never closed
