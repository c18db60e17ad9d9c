#pragma once
// The textures the engine makes in code: the defaults shaders name ("white", "bump", ...) in the
// device's built-in texture slots, the stand-ins for a missing texture of each dimension, the
// light and halo falloff lookups, the random-rotation and dither-mask lookups and the black
// fallback of missing lightmaps. Also the helpers that build any such texture: create it from
// code, then fill every texel through a generator. Main thread only.
#include <cstdint>

#include "Runtime/textures/Texture.h"

class Texture2D;
class Texture3D;
class Cubemap;

namespace TextureGenerator
{
typedef void (*Generator2D)(Texture2D& texture, uint8_t* pixel, int x, int y, int width, int height);
typedef void (*Generator2D16)(Texture2D& texture, uint16_t* pixel, int x, int y, int width, int height);
typedef void (*Generator3D)(uint8_t* pixel, int x, int y, int z, int width, int height, int depth);
typedef void (*GeneratorCube)(uint8_t* pixel, const float direction[3]);
} // namespace TextureGenerator

// The texture objects, made from code: new instance id, Reset, then OnLoaded with the mode.
Texture2D* CreateTexture2DObject(int loadMode, int memLabel);
Texture3D* CreateTexture3DObject(int loadMode, int memLabel);
Cubemap* CreateCubemapObject(int loadMode, int memLabel);

// options 1 makes a mip chain (rebuilt by the upload); any other value none.
Texture2D* CreateGeneratedTexture2D(int width, int height, int format,
                                    TextureGenerator::Generator2D generator, int options = 0);
Texture2D* CreateGeneratedTexture2D16(int width, int height, int format,
                                      TextureGenerator::Generator2D16 generator, int options = 0);
// The texture is made either way; its device copy exists only where the device takes volumes.
Texture3D* CreateGeneratedTexture3D(int width, int height, int depth, int format,
                                    TextureGenerator::Generator3D generator);
Cubemap* CreateGeneratedCubemap(int size, int format, TextureGenerator::GeneratorCube generator);

// v × scale rounded half up, negative values toward minus infinity.
int RoundGeneratedValue(float value, float scale);
// 1 / (1 + 25d), faded out from d = 0.64 to 1; 0 beyond.
float LightAttenuation(float distance);

// Creates every built-in texture once and puts them in the device's slots. Runs at the end of the
// engine's graphics start-up.
void CreateBuiltinTextures();
bool AreBuiltinTexturesCreated();
// Destroys them and empties the slots (shut-down and tests).
void DestroyBuiltinTextures();
// Puts the textures into the device's built-in slots and their texel sizes into its vectors.
void RegisterBuiltinTextures();

// The device id of the stand-in texture of a dimension: 2 and 5 the mid-grey 2D texture, 3 the
// volume (0 without volume support), 4 the cube map; 0 and 1 give 0.
TextureID GetDefaultTextureId(int dimension);

// One slot per built-in texture environment of the device.
enum
{
    kBuiltinTextureSlotCount = 14,
};

// Built-ins that are not Texture2D.
Texture* GetBuiltinRandomRotationTexture();
Texture3D* GetBuiltinDitherMaskTexture();
Texture2D* GetBuiltinRedTexture();
Texture2D* GetBuiltinGrayscaleRampTexture();
