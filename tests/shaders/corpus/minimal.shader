Shader "X" { }
