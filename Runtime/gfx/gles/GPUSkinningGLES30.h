#pragma once
// Skinning on the GPU with transform feedback (OpenGL ES 3.0): a generated vertex shader blends
// the bone matrices of each source vertex and writes position, normal and tangent into the
// renderer's vertex buffer with rasterization off. Programs are shared by key; skins are queued
// and run together.
#include <cstdint>
#include <vector>

#include "Host/gl/GLDispatch.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GPUSkinningInfo.h"

class DataBufferGLES30;

// How bone matrices reach the shader.
class TFMethod
{
public:
    enum Kind
    {
        kUniforms = 0,
        kUniformBuffer = 1,
        kTexture = 2,
    };
    explicit TFMethod(int kind) : m_Kind(kind) {}
    virtual ~TFMethod() {}
    // Where the caller writes 12 floats per bone.
    virtual float* GetDataPointer(int floatCount) = 0;
    virtual void Upload() = 0;
    virtual void Bind(GLint location) = 0;
    virtual void Unbind() = 0;
    virtual bool SupportsBoneCount(int boneCount) const = 0;
    int GetKind() const { return m_Kind; }

protected:
    int32_t m_Kind;
};

// The program of one key, shared by every info with that key.
struct TFSkinningProgram
{
    GLuint program;
    GLuint vertexShader;
    GLint bonesLocation; // uniform location, or block index for uniform buffers
    GLint vertexLocation;
    GLint normalLocation;
    GLint tangentLocation;
    GLint boneIndicesLocation;
    GLint boneWeightsLocation;
};

class TransformFeedbackSkinningInfo : public GPUSkinningInfo
{
public:
    TransformFeedbackSkinningInfo();
    ~TransformFeedbackSkinningInfo() override;

    void UpdateSourceData(const void* vertices, const void* influences, bool dirty) override;
    void UpdateSourceBones(int boneCount, const float (*matrices)[16]) override;
    int SkinMesh(bool flush) override;

    int GetBoneCount() const { return m_BoneCount; }
    const TFMethod* GetMethod() const { return m_Method; }
    const TFSkinningProgram* GetProgram() const { return m_Program; }
    // The words of one packed source vertex.
    int GetSourceWordsPerVertex() const;

    // Runs every queued skin now.
    static void FlushPending();

private:
    void EnsureProgramAndVertexArray();

    GLuint m_SourceBuffer;
    int32_t m_SourceCapacity;
    TFMethod* m_Method;
    int32_t m_BoneCount; // rounded up to a multiple of 8
    GLuint m_VertexArray;
    GLuint m_TransformFeedback;
    TFSkinningProgram* m_Program;
};

// The program key: channel map + (bones per vertex << 16) + (method kind << 19) + (bone count << 25).
uint64_t MakeTFSkinningKey(uint32_t channelMap, int bonesPerVertex, int methodKind, int boneCount);
// The vertex shader text of a key's fields.
core::string GenerateTFSkinningVertexShader(uint32_t channelMap, int bonesPerVertex, int methodKind,
                                            int boneCount);
// Cached programs (for tests and the device's shut-down).
int GetTFSkinningProgramCount();
void DeleteTFSkinningPrograms();
