#pragma once
// CPU skinning kernels: stateless leaf routines that blend 1, 2 or 4 bone matrices per vertex
// and write positions (and normals, tangents) to a separate output of the same layout.
//
// Two interchangeable sets share every argument list: the vector set (suffix NEON, the names
// the callers use; on this host it is built on SSE2) and the scalar set (suffix VFP).
// Layouts, 32-bit floats packed with no gaps:
//   P   position xyz                                  12 bytes per vertex
//   PN  position xyz, normal xyz                      24 bytes
//   PNT position xyz, normal xyz, tangent xyzw        40 bytes (tangent w is copied unchanged)
// inEnd is in + vertex count * bytes per vertex; out must not overlap the input. Nothing is
// written outside [out, out + vertex count * bytes per vertex). The kernels neither normalise
// weights nor check indices: every index, also one with weight 0, must address a bone.
#include <cstdint>

class Matrix4x4f;

// The mesh's 2-bone skin record. 16 bytes.
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

// The mesh's 4-bone skin record (its m_Skin entries). 32 bytes.
struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];
};

static_assert(sizeof(BoneInfluence2) == 16, "BoneInfluence2 is a packed 16-byte record");
static_assert(sizeof(BoneInfluence) == 32, "BoneInfluence is a packed 32-byte record");

// bones: the skin matrices, indexed by bone index; in..inEnd: the input vertices;
// influences: the record of the first vertex (int32 index, BoneInfluence2 or BoneInfluence).
void SkinPositions1BoneNEON(const Matrix4x4f* bones, const void* in, const void* inEnd,
                            const int32_t* influences, void* out);
void SkinPositionsNormals1BoneNEON(const Matrix4x4f* bones, const void* in, const void* inEnd,
                                   const int32_t* influences, void* out);
void SkinPositionsNormalsTangents1BoneNEON(const Matrix4x4f* bones, const void* in, const void* inEnd,
                                           const int32_t* influences, void* out);
void SkinPositions2BonesNEON(const Matrix4x4f* bones, const void* in, const void* inEnd,
                             const BoneInfluence2* influences, void* out);
void SkinPositionsNormals2BonesNEON(const Matrix4x4f* bones, const void* in, const void* inEnd,
                                    const BoneInfluence2* influences, void* out);
void SkinPositionsNormalsTangents2BonesNEON(const Matrix4x4f* bones, const void* in, const void* inEnd,
                                            const BoneInfluence2* influences, void* out);
void SkinPositions4BonesNEON(const Matrix4x4f* bones, const void* in, const void* inEnd,
                             const BoneInfluence* influences, void* out);
void SkinPositionsNormals4BonesNEON(const Matrix4x4f* bones, const void* in, const void* inEnd,
                                    const BoneInfluence* influences, void* out);
void SkinPositionsNormalsTangents4BonesNEON(const Matrix4x4f* bones, const void* in, const void* inEnd,
                                            const BoneInfluence* influences, void* out);

void SkinPositions1BoneVFP(const Matrix4x4f* bones, const void* in, const void* inEnd,
                           const int32_t* influences, void* out);
void SkinPositionsNormals1BoneVFP(const Matrix4x4f* bones, const void* in, const void* inEnd,
                                  const int32_t* influences, void* out);
void SkinPositionsNormalsTangents1BoneVFP(const Matrix4x4f* bones, const void* in, const void* inEnd,
                                          const int32_t* influences, void* out);
void SkinPositions2BonesVFP(const Matrix4x4f* bones, const void* in, const void* inEnd,
                            const BoneInfluence2* influences, void* out);
void SkinPositionsNormals2BonesVFP(const Matrix4x4f* bones, const void* in, const void* inEnd,
                                   const BoneInfluence2* influences, void* out);
void SkinPositionsNormalsTangents2BonesVFP(const Matrix4x4f* bones, const void* in, const void* inEnd,
                                           const BoneInfluence2* influences, void* out);
void SkinPositions4BonesVFP(const Matrix4x4f* bones, const void* in, const void* inEnd,
                            const BoneInfluence* influences, void* out);
void SkinPositionsNormals4BonesVFP(const Matrix4x4f* bones, const void* in, const void* inEnd,
                                   const BoneInfluence* influences, void* out);
void SkinPositionsNormalsTangents4BonesVFP(const Matrix4x4f* bones, const void* in, const void* inEnd,
                                           const BoneInfluence* influences, void* out);
