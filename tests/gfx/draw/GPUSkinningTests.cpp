// Transform-feedback skinning on the OpenGL ES 3.0 device: the generated vertex text, the source
// layout, programs shared by key, the pending queue and the skinned output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Host/gl/GLRecording.h"
#include "Runtime/gfx/gles/GPUSkinningGLES30.h"
#include "Runtime/gfx/gles/GfxDeviceGLES.h"
#include "tests/gfx/draw/DrawTestSupport.h"
#include "tests/gfx/host_gl/GLCallHook.h"

namespace
{
// Follows a skin through its stages: source data is uploaded, the bone poses settle the method and
// the program, SkinMesh queues the work and SkinOnGPU runs the queue. Programs are cached by key
// outside any single skin, so SetUp empties that cache to let tests expect exact counts. Tests
// that need transform feedback return at once on level 2 and check nothing there.
class GPUSkinningTest : public DrawTest
{
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // The cache is cleared only if the base setup succeeded, since the tests do not run on a
        // device that failed to start.
        if (!HasFatalFailure())
            DeleteTFSkinningPrograms();
    }

    // A skinning info over a fresh vertex buffer of `vertices` positions.
    TransformFeedbackSkinningInfo* MakeInfo(int bonesPerVertex, VBO*& vbo, int vertices = 4)
    {
        // Vertex v is placed at (v, 0, 0). The data sits in a member because the tests pass the
        // same array to UpdateSkinSourceData after this method returns.
        m_Positions.assign(size_t(vertices) * 3, 0.0f);
        for (int v = 0; v < vertices; ++v)
            m_Positions[size_t(v) * 3] = float(v);
        vbo = m_Device->CreateVBO();
        VertexBufferData data = PositionQuad(reinterpret_cast<const float(*)[3]>(m_Positions.data()));
        // PositionQuad always reports four vertices, so the real count has to replace it before
        // the upload.
        data.vertexCount = vertices;
        vbo->SetVertexStreamMode(0, kStreamModeDynamic);
        vbo->UpdateVertexData(data);
        // Call this helper only on ES 3.0: the level 2 device returns null here. The check is
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        GPUSkinningInfo* info = m_Device->CreateGPUSkinningInfo();
        EXPECT_NE(nullptr, info);
        info->SetVertexCount(vertices);
        info->SetChannelMap(kGPUSkinPosition);
        // Twelve bytes are three floats, matching the position-only channel map and the stride
        // that PositionQuad gives the destination.
        info->SetStride(12);
        info->SetDestVBO(vbo);
        info->SetBonesPerVertex(bonesPerVertex);
        return static_cast<TransformFeedbackSkinningInfo*>(info);
    }

    // Refilled by every MakeInfo call, which may move the storage, so a pointer taken before a
    // later call may dangle.
    std::vector<float> m_Positions;
};

TEST_P(GPUSkinningTest, OnlyTheES3DeviceSkinsOnTheGPU)
{
    if (!IsES3())
    {
        EXPECT_EQ(nullptr, m_Device->CreateGPUSkinningInfo());
        // On level 2 both entry points must accept a null info and make no GL call at all.
        GLCallRecorder recorder;
        m_Device->SkinOnGPU(nullptr, true);
        m_Device->UpdateSkinBonePoses(nullptr, 4, nullptr);
        EXPECT_EQ(0, recorder.Total());
    }
}

TEST_P(GPUSkinningTest, VertexTextOfTheKey)
{
    // Only text is generated here, so this test needs no ES 3.0 device. The last argument becomes
    // max_bone_count; passing 2 as the third makes the bones come from a sampler.
    const core::string four = GenerateTFSkinningVertexShader(kGPUSkinPosition | kGPUSkinNormal, 4, 0, 16);
    EXPECT_NE(core::string::npos, four.find("const int max_bone_count = 16;"));
    EXPECT_NE(core::string::npos, four.find("in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n"));
    EXPECT_NE(core::string::npos, four.find("out vec3 out_normal;\n"));
    const core::string one = GenerateTFSkinningVertexShader(kGPUSkinPosition, 1, 2, 8);
    // A single bone needs no weight, so the weights attribute disappears and the index shrinks
    // from ivec4 to int.
    EXPECT_EQ(core::string::npos, one.find("in_boneWeights"));
    EXPECT_NE(core::string::npos, one.find("in int in_boneIndices;\n"));
    EXPECT_NE(core::string::npos, one.find("uniform sampler2D bones;\n"));
    // The four arguments start at bits 0, 16, 19 and 25. Four bones per vertex need three bits, 16
    // to 18, and so stay clear of the next field. The arithmetic is done in 64 bits because a bone
    // count of 128 shifted by 25 would already overflow 32.
    EXPECT_EQ(uint64_t(1) + (uint64_t(4) << 16) + (uint64_t(1) << 19) + (uint64_t(16) << 25),
              MakeTFSkinningKey(1, 4, 1, 16));
}

TEST_P(GPUSkinningTest, NineBonesRoundToSixteenAndOneBonePerVertexHasOneIntegerIndex)
{
    if (!IsES3())
        return;
    VBO* vbo = nullptr;
    TransformFeedbackSkinningInfo* info = MakeInfo(1, vbo);
    // With one bone per vertex an influence is a bare 32-bit index, hence the cast below. Index 8
    // makes nine poses necessary.
    const int32_t bones[4] = {0, 1, 2, 8};
    m_Device->UpdateSkinSourceData(info, m_Positions.data(), reinterpret_cast<const BoneInfluence*>(bones),
                                   false);
    float poses[9][16];
    for (auto& pose : poses)
    {
        const Matrix4x4f identity = Matrix4x4f().SetIdentity();
        std::memcpy(pose, identity.m_Data, sizeof(pose));
    }
    GLCallRecorder recorder;
    std::vector<std::pair<GLint, GLenum>> integerAttributes;
    // Hooked before the poses are updated, because that call sets up the vertex array. The integer
    // variant matters: glVertexAttribPointer would convert the indices to float, which an int
    // input cannot read.
    GLCallHook<&GLDispatch::VertexAttribIPointer> hook(
        recorder,
        [&](GLuint, GLint size, GLenum type, GLsizei, const void*) {
            integerAttributes.push_back({size, type});
        });
    m_Device->UpdateSkinBonePoses(info, 9, poses);
    EXPECT_EQ(16, info->GetBoneCount());
    ASSERT_NE(nullptr, info->GetProgram());
    EXPECT_EQ(-1, info->GetProgram()->boneWeightsLocation) << "no weights attribute";
    EXPECT_EQ((std::vector<std::pair<GLint, GLenum>>{{1, GL_INT}}), integerAttributes);
    EXPECT_EQ(4, info->GetSourceWordsPerVertex()) << "three position words and the index";
    // The info refers to vbo as its destination, so it is deleted first.
    m_Device->DeleteGPUSkinningInfo(info);
    m_Device->DeleteVBO(vbo);
}

TEST_P(GPUSkinningTest, EqualKeysShareOneProgramAndSkinsRunTogether)
{
    if (!IsES3())
        return;
    VBO* vboA = nullptr;
    VBO* vboB = nullptr;
    TransformFeedbackSkinningInfo* a = MakeInfo(1, vboA);
    TransformFeedbackSkinningInfo* b = MakeInfo(1, vboB);
    const int32_t bones[4] = {0, 0, 1, 1};
    float poses[2][16];
    Matrix4x4f moved = Matrix4x4f().SetIdentity();
    std::memcpy(poses[0], moved.m_Data, sizeof(poses[0]));
    moved.m_Data[13] = 5.0f; // bone 1 moves up by 5
    std::memcpy(poses[1], moved.m_Data, sizeof(poses[1]));
    for (TransformFeedbackSkinningInfo* info : {a, b})
    {
        m_Device->UpdateSkinSourceData(info, m_Positions.data(),
                                       reinterpret_cast<const BoneInfluence*>(bones), false);
        m_Device->UpdateSkinBonePoses(info, 2, poses);
    }
    EXPECT_EQ(a->GetProgram(), b->GetProgram());
    EXPECT_EQ(1, GetTFSkinningProgramCount());

    GLCallRecorder recorder;
    EXPECT_EQ(1, a->SkinMesh(false));
    // The return value counts requests, not entries: a is queued twice but will be skinned once.
    // Passing false only queues, so no transform feedback has begun yet.
    EXPECT_EQ(2, a->SkinMesh(false)) << "an equal key keeps one entry but is counted";
    EXPECT_EQ(0, recorder.Count("glBeginTransformFeedback"));
    // Passing true adds b and runs everything pending, giving two passes rather than three.
    m_Device->SkinOnGPU(b, true);
    EXPECT_EQ(2, recorder.Count("glBeginTransformFeedback")) << "a once, b once";

    m_Device->DeleteGPUSkinningInfo(a);
    m_Device->DeleteGPUSkinningInfo(b);
    m_Device->DeleteVBO(vboA);
    m_Device->DeleteVBO(vboB);
}

TEST_P(GPUSkinningTest, ABoneCountStillSupportedKeepsTheMethodButRebuildsTheVertexArray)
{
    if (!IsES3())
        return;
    VBO* vbo = nullptr;
    TransformFeedbackSkinningInfo* info = MakeInfo(1, vbo);
    const int32_t bones[4] = {0, 0, 0, 0};
    m_Device->UpdateSkinSourceData(info, m_Positions.data(), reinterpret_cast<const BoneInfluence*>(bones),
                                   false);
    // Sixteen matrices of sixteen floats; stepping by 5 sets elements 0, 5, 10 and 15, the
    // diagonal, so each is an identity.
    std::vector<float> poses(16 * 16, 0.0f);
    for (int b = 0; b < 16; ++b)
        for (int i = 0; i < 4; ++i)
            poses[size_t(b) * 16 + i * 5] = 1.0f;
    const float(*matrices)[16] = reinterpret_cast<const float(*)[16]>(poses.data());
    m_Device->UpdateSkinBonePoses(info, 8, matrices);
    const TFMethod* method = info->GetMethod();
    const TFSkinningProgram* program = info->GetProgram();
    ASSERT_NE(nullptr, method);
    EXPECT_EQ(int(TFMethod::kUniforms), method->GetKind());
    // Going from 8 to 16 bones stays within what the uniform method supports, so the method object
    // is kept. The bone count is part of the program key, so a second program is built while the
    // first stays cached, which makes the pointer comparison reliable.
    m_Device->UpdateSkinBonePoses(info, 16, matrices);
    EXPECT_EQ(method, info->GetMethod());
    EXPECT_NE(program, info->GetProgram());
    EXPECT_EQ(2, GetTFSkinningProgramCount());
    m_Device->DeleteGPUSkinningInfo(info);
    m_Device->DeleteVBO(vbo);
}

INSTANTIATE_TEST_SUITE_P(Levels, GPUSkinningTest, ::testing::Values(2, 3), APILevelName());
} // namespace
