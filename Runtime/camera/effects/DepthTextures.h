#pragma once
// The replacement shaders of the camera depth textures and what the device lets the pre-pass do
// with depth.
class Shader;

// "Hidden/Camera-DepthTexture" and "Hidden/Camera-DepthNormalTexture" through the script mapper;
// null when missing or not supported.
Shader* GetDepthTextureShader();
Shader* GetDepthNormalsTextureShader();
// The pre-pass depth can be sampled as a texture (the target's own depth texture).
bool CanSamplePrePassDepth();
