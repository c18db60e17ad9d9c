/*
 * Deforms skinned meshes on the GPU and captures the results in a vertex buffer through transform
 * feedback. The caller supplies vertices with bone influences first and bone poses second, because
 * the pose update is the step that picks a bone transport, builds or finds the program and sets up
 * the vertex array. SkinMesh then queues the mesh, and a flush draws the whole queue as points
 * with rasterization off. Programs, the fragment shader, the queue and the scratch arrays live in
 * one module record that all meshes share. The device methods at the end forward to this when the
 * API level is 3.
 */
#include "Runtime/gfx/gles/GPUSkinningGLES30.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/gfx/gles/DataBuffersGLES30.h"
#include "Runtime/gfx/gles/GfxDeviceGLES30.h"
#include "Runtime/gfx/gles/GlslGpuProgramGLES.h"
#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/gfx/gles/VertexBuffersGLES.h"

namespace
{
// State shared by every skinning info. The code takes no locks around it, so calls that touch it
// must not overlap.
struct SkinningModule
{
    GLuint fragmentShader = 0;
    // Infos keep raw pointers to these records. A std::map leaves its elements in place when
    // others are inserted, so those pointers survive new programs; a container that moves its
    // elements would break them.
    std::map<uint64_t, TFSkinningProgram> programs;
    // Sorted by program first, so skins that share a program run next to each other in a flush.
    // The transform feedback name keeps infos with the same program apart.
    std::map<std::pair<const TFSkinningProgram*, GLuint>, TransformFeedbackSkinningInfo*> pending;
    int pendingCount = 0;
    // The scratch arrays are shared by all infos with the same transport, so an Upload must follow
    // its GetDataPointer before another info asks for a pointer.
    std::vector<float> bufferScratch;
    std::vector<float> textureScratch;
};

SkinningModule& Module()
{
    // Allocated once and never deleted, so no static destructor takes it away from infos that are
    // destroyed late during exit.
    static SkinningModule* module = new SkinningModule();
    return *module;
}

// The format must hold exactly one %s, which receives the log. GL writes at most 512 bytes
// including the terminator, and the zeroed array ends the string even when GL writes nothing.
void PrintInfoLog(const char* format, GLuint object, bool program)
{
    char log[513] = {};
    GLsizei length = 0;
    GLDispatch& gl = GetGLDispatch();
    if (program)
        gl.GetProgramInfoLog(object, 512, &length, log);
    else
        gl.GetShaderInfoLog(object, 512, &length, log);
    ConsolePrintf(format, log);
}

bool Compile(GLuint shader, const char* text, const char* failure)
{
    GLDispatch& gl = GetGLDispatch();
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        PrintInfoLog(failure, shader, false);
        return false;
    }
    return true;
}

// Transport through plain uniforms. The floats stay in this object until Bind, since glUniform4fv
// writes into whichever program is current; Upload therefore has nothing to do.
class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(kUniforms) {}
    float* GetDataPointer(int count) override
    {
        // The size is kept exact rather than only grown, because Bind derives the vector count
        // from it: 8 bones give 96 floats, so 24 vec4, which matches bones[max_bone_count*3] in
        // the shader.
        if (int(m_Data.size()) != count)
            m_Data.resize(size_t(count));
        return m_Data.data();
    }
    void Upload() override {}
    void Bind(GLint location) override
    {
        GetGLDispatch().Uniform4fv(location, GLsizei(m_Data.size() / 4), m_Data.data());
    }
    void Unbind() override {}
    bool SupportsBoneCount(int n) const override
    {
        // Four components make a vec4, ten vectors are held back and each bone takes three. With
        // 1024 components this is (256 - 10) / 3 = 82, and the strict comparison lets 80 through
        // as the largest multiple of 8. UpdateSourceBones repeats this formula when it picks a
        // method, so change both together.
        return n < (gGraphicsCaps.maxVertexUniformComponents / 4 - 10) / 3;
    }

private:
    std::vector<float> m_Data;
};

// Transport through a pooled uniform buffer. A buffer is held from GetDataPointer until Unbind
// returns it to the pool, so one pose upload serves one draw.
class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(kUniformBuffer), m_Buffer(nullptr), m_Size(0), m_Mapped(nullptr) {}
    ~UniformBufferTFMethod() override
    {
        if (m_Buffer != nullptr)
            m_Buffer->Release();
    }
    float* GetDataPointer(int count) override
    {
        m_Size = count * 4;
        // A pose that was never drawn still holds its buffer here; it goes back to the pool before
        // another is taken.
        if (m_Buffer != nullptr)
            m_Buffer->Release();
        m_Buffer = GetDataBufferPool().AcquireBuffer(m_Size, kDataBufferDynamicUniform);
        m_Buffer->EnsureSize(m_Size);
        m_Mapped = nullptr;
        if (gGraphicsCaps.tfUseUniformBuffers)
            m_Mapped = static_cast<float*>(
                m_Buffer->Map(0, m_Size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
        // The caller writes straight into the mapping when there is one. If mapping is off or
        // fails, it writes to the shared scratch array, and Upload tells the two cases apart by
        // m_Mapped.
        if (m_Mapped != nullptr)
            return m_Mapped;
        std::vector<float>& scratch = Module().bufferScratch;
        if (int(scratch.size()) < count)
            scratch.resize(size_t(count));
        return scratch.data();
    }
    void Upload() override
    {
        if (m_Buffer == nullptr)
            return;
        if (m_Mapped != nullptr)
            m_Buffer->Unmap();
        else
            m_Buffer->Upload(m_Size, Module().bufferScratch.data());
        m_Mapped = nullptr;
        m_Buffer->MarkUpdated();
    }
    void Bind(GLint) override
    {
        if (m_Buffer != nullptr)
            GetGLDispatch().BindBufferBase(GL_UNIFORM_BUFFER, 0, m_Buffer->GetGLName());
    }
    void Unbind() override
    {
        if (m_Buffer == nullptr)
            return;
        m_Buffer->MarkUsed();
        m_Buffer->Release();
        m_Buffer = nullptr;
    }
    bool SupportsBoneCount(int n) const override
    {
        // A bone is three vec4, or 48 bytes. A block limit of 16384 gives 341, so a rounded count
        // of 336 fits and 344 does not.
        return gGraphicsCaps.tfUniformBufferLimitsApply && gGraphicsCaps.maxUniformBlockSize / 48 >= n;
    }

private:
    DataBufferGLES30* m_Buffer;
    int32_t m_Size;
    float* m_Mapped;
};

// Transport through a floating-point texture, three texels wide with one row per bone. Three
// textures are used in turn, so a new pose is not written into the texture that the last draw
// read.
class TextureTFMethod : public TFMethod
{
public:
    TextureTFMethod() : TFMethod(kTexture), m_Current(0), m_BoneRows(0)
    {
        GetGLDispatch().GenTextures(3, m_Textures);
        m_AllocatedRows[0] = m_AllocatedRows[1] = m_AllocatedRows[2] = 0;
    }
    ~TextureTFMethod() override { GetGLDispatch().DeleteTextures(3, m_Textures); }
    float* GetDataPointer(int count) override
    {
        // Twelve floats fill one row of three RGBA texels, so 192 floats mean 16 rows.
        m_BoneRows = count / 12;
        std::vector<float>& scratch = Module().textureScratch;
        if (int(scratch.size()) < count)
            scratch.resize(size_t(count));
        return scratch.data();
    }
    void Upload() override
    {
        GLDispatch& gl = GetGLDispatch();
        BindUnit0();
        const float* data = Module().textureScratch.data();
        if (m_AllocatedRows[m_Current] < m_BoneRows)
        {
            // Float textures of this format cannot be filtered in OpenGL ES 3.0, so sampling needs
            // nearest filtering. The level range is limited to 0 because no mipmaps are supplied.
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, m_BoneRows, 0, GL_RGBA, GL_FLOAT, data);
            m_AllocatedRows[m_Current] = m_BoneRows;
        }
        else
            gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_BoneRows, GL_RGBA, GL_FLOAT, data);
    }
    void Bind(GLint) override { BindUnit0(); }
    void Unbind() override
    {
        GetGLDispatch().BindTexture(GL_TEXTURE_2D, 0);
        // Moves on only after a draw. Upload and Bind before it must see the same index, or the
        // shader would read a texture without this pose.
        m_Current = (m_Current + 1) % 3;
    }
    bool SupportsBoneCount(int n) const override { return n <= gGraphicsCaps.maxTextureSize; }

private:
    // Switches units through the device so that its record of the active unit agrees with GL. The
    // bind itself goes directly to GL, which is why the cached name has to be spoiled.
    void BindUnit0()
    {
        if (GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(GetGfxDeviceUnchecked()))
        {
            device->SetActiveTextureUnitGLES(0);
            // The unit's cached binding no longer holds.
            device->GetDeviceState().textures[0].glName = 0xFFFFFFFFu;
        }
        GetGLDispatch().BindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
    }

    GLuint m_Textures[3];
    int32_t m_Current;
    int32_t m_BoneRows;
    int32_t m_AllocatedRows[3];
};

// Writes the bone declaration and an unfinished GET_MATRIX macro. All three branches stop after
// the third column without a line break, and the caller adds the fourth column, the closing
// bracket and the newline. A new branch must end the same way.
void AppendBoneRead(core::string& text, int methodKind)
{
    if (methodKind == TFMethod::kUniformBuffer)
    {
        text += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
        text += "#define GET_MATRIX(idx) ";
        text += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], "
                "Matrices.bones[int(idx)*3 + 2]";
    }
    else if (methodKind == TFMethod::kTexture)
    {
        text += "uniform sampler2D bones;\n";
        text += "#define GET_MATRIX(idx) ";
        text += "mat4(";
        // The three x coordinates are the texel centres of a row three wide: 1/6, 3/6 and 5/6. In
        // y, half_texel moves the lookup to the middle of the bone's row; with 8 bones, bone 2
        // reads at 2/8 + 1/16 = 0.3125.
        text += "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ";
        text += "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), ";
        text += "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    }
    else
    {
        text += "uniform vec4 bones[max_bone_count*3];\n";
        text += "#define GET_MATRIX(idx) ";
        text += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    }
}
} // namespace

// The fields stay apart as long as the channel map fits in 16 bits, the bones per vertex in 3 and
// the method kind in 6. Channel map 3, 4 bones per vertex, kind 1 and 8 bones give 3 + 262144 +
// 524288 + 268435456 = 269221891.
uint64_t MakeTFSkinningKey(uint32_t channelMap, int bonesPerVertex, int methodKind, int boneCount)
{
    return uint64_t(channelMap) + (uint64_t(uint32_t(bonesPerVertex)) << 16) +
           (uint64_t(uint32_t(methodKind)) << 19) + (uint64_t(uint32_t(boneCount)) << 25);
}

// Builds the text from the same fields as the key, so anything new that changes the text must also
// enter the key, or two different shaders would share one cached program. The in_ and out_ names
// are looked up again when the program is linked.
core::string GenerateTFSkinningVertexShader(uint32_t channelMap, int bonesPerVertex, int methodKind,
                                            int boneCount)
{
    const bool normals = (channelMap & kGPUSkinNormal) != 0;
    const bool tangents = (channelMap & kGPUSkinTangent) != 0;
    char number[16];
    std::snprintf(number, sizeof(number), "%d", boneCount);
    core::string text = "#version 300 es\n\nconst int max_bone_count = ";
    text += number;
    text += ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst highp float "
            "half_texel = "
            "0.5 * max_bone_count_inv; \nin vec3 in_vertex;\n";
    if (normals)
        text += "in vec3 in_normal;\n";
    if (tangents)
        text += "in vec4 in_tangent;\n";
    // With one bone per vertex there is no weight input; any count other than 2 or 4 gets this
    // form too.
    if (bonesPerVertex == 2)
        text += "in ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        text += "in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n";
    else
        text += "in int in_boneIndices;\n";
    text += "out vec3 out_pos;\n";
    if (normals)
        text += "out vec3 out_normal;\n";
    if (tangents)
        text += "out vec4 out_tangent;\n";
    text += "\n";
    AppendBoneRead(text, methodKind);
    text += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        // The first bone is always read, while the others are skipped at zero weight. Weights are
        // not normalized here, so they need to add up to 1 for the position to keep its scale.
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        text += "\tif(in_boneWeights[1] > 0.0)\n";
        text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
        {
            text += "\tif(in_boneWeights[2] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n ";
            text += "\tif(in_boneWeights[3] > 0.0)\n";
            text += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
        }
    }
    else
        text += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    // The vector stands left of the matrix, so each output component is a dot product with one
    // matrix column. The columns hold the rows of the bone matrix, as UpdateSourceBones writes
    // them.
    text += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    if (normals)
        text += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangents)
        text += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, "
                "in_tangent.w);\n";
    text += "}\n";
    return text;
}

int GetTFSkinningProgramCount()
{
    return int(Module().programs.size());
}

// Queue entries are keyed by pointers into the program map, so both are emptied together. The
// fragment shader is attached to every program and is deleted once; its name is zeroed so that a
// later build creates it again.
void DeleteTFSkinningPrograms()
{
    SkinningModule& module = Module();
    GLDispatch& gl = GetGLDispatch();
    for (auto& entry : module.programs)
    {
        gl.DeleteProgram(entry.second.program);
        gl.DeleteShader(entry.second.vertexShader);
    }
    module.programs.clear();
    module.pending.clear();
    module.pendingCount = 0;
    if (module.fragmentShader != 0)
        gl.DeleteShader(module.fragmentShader);
    module.fragmentShader = 0;
}

TransformFeedbackSkinningInfo::TransformFeedbackSkinningInfo()
    : m_SourceBuffer(0), m_SourceCapacity(0), m_Method(nullptr), m_BoneCount(0), m_VertexArray(0),
      m_TransformFeedback(0), m_Program(nullptr)
{
}

TransformFeedbackSkinningInfo::~TransformFeedbackSkinningInfo()
{
    SkinningModule& module = Module();
    // Removes this info from the queue before its GL objects go, since a later flush would
    // otherwise use a deleted pointer. The program is left alone because other infos may share it.
    for (auto it = module.pending.begin(); it != module.pending.end();)
        it = it->second == this ? module.pending.erase(it) : std::next(it);
    GLDispatch& gl = GetGLDispatch();
    if (m_SourceBuffer != 0)
        gl.DeleteBuffers(1, &m_SourceBuffer);
    if (m_VertexArray != 0)
        gl.DeleteVertexArrays(1, &m_VertexArray);
    if (m_TransformFeedback != 0)
        gl.DeleteTransformFeedbacks(1, &m_TransformFeedback);
    delete m_Method;
}

// Counts the vertex's whole words plus its influence: an index alone for one bone, or as many
// weights as indices for two or four. A stride of 40 with four bones gives 10 + 8 = 18 words, or
// 72 bytes.
int TransformFeedbackSkinningInfo::GetSourceWordsPerVertex() const
{
    const int base = (m_Stride / 4 * 4) / 4;
    return base + (m_BonesPerVertex == 1 ? 1 : m_BonesPerVertex == 2 ? 4 : 8);
}

// Interleaves vertices and influences into one static buffer, each vertex followed by its own bone
// data. Missing input, an empty mesh or an unsupported number of bones per vertex leaves
// everything as it was.
void TransformFeedbackSkinningInfo::UpdateSourceData(const void* vertices, const void* influences, bool dirty)
{
    if (vertices == nullptr || influences == nullptr || m_VertexCount <= 0 ||
        (m_BonesPerVertex != 1 && m_BonesPerVertex != 2 && m_BonesPerVertex != 4))
        return;
    GLDispatch& gl = GetGLDispatch();
    bool fresh = false;
    if (m_SourceBuffer == 0)
    {
        gl.GenBuffers(1, &m_SourceBuffer);
        fresh = true;
    }
    const int words = GetSourceWordsPerVertex();
    // Computed in 64 bits because the product can exceed an int; larger sizes are refused since
    // the capacity is stored in 32 bits.
    const int64_t required = int64_t(words) * 4 * m_VertexCount;
    if (required > 0x7FFFFFFF)
        return;
    gl.BindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
    if (m_SourceCapacity < required)
    {
        // Growing the storage keeps the buffer name, so a vertex array that already refers to it
        // remains valid. The new storage has no defined content, hence the data is written even
        // when the caller did not mark it dirty.
        gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(required), nullptr, GL_STATIC_DRAW);
        m_SourceCapacity = int32_t(required);
        fresh = true;
    }
    if (!fresh && !dirty)
    {
        gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        return;
    }
    std::vector<uint32_t> packed(size_t(words) * size_t(m_VertexCount));
    const int vertexBytes = m_Stride / 4 * 4;
    const int influenceBytes = m_BonesPerVertex == 1 ? 4 : m_BonesPerVertex == 2 ? 16 : 32;
    const uint8_t* source = static_cast<const uint8_t*>(vertices);
    const uint8_t* bones = static_cast<const uint8_t*>(influences);
    for (int v = 0; v < m_VertexCount; ++v)
    {
        uint8_t* out = reinterpret_cast<uint8_t*>(packed.data() + size_t(v) * words);
        std::memcpy(out, source + size_t(v) * vertexBytes, size_t(vertexBytes));
        std::memcpy(out + vertexBytes, bones + size_t(v) * influenceBytes, size_t(influenceBytes));
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(required), packed.data());
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
}

// Takes column-major matrices and hands the first three rows of each to the transport, then makes
// sure a program and vertex array exist for the bone count.
void TransformFeedbackSkinningInfo::UpdateSourceBones(int boneCount, const float (*matrices)[16])
{
    if (boneCount <= 0 || matrices == nullptr)
        return;
    // Rounds up to a multiple of 8, so 9 to 16 bones all use 16 and can share one program.
    const int rounded = (boneCount + 7) / 8 * 8;
    GLDispatch& gl = GetGLDispatch();
    // The bone count is part of the program key, so a new count drops the vertex array, which
    // makes EnsureProgramAndVertexArray choose again. The method is replaced only if it cannot
    // hold the new count; one chosen for many bones stays when the count falls.
    if (rounded != m_BoneCount && m_Method != nullptr)
    {
        if (!m_Method->SupportsBoneCount(rounded))
        {
            delete m_Method;
            m_Method = nullptr;
        }
        if (m_VertexArray != 0)
            gl.DeleteVertexArrays(1, &m_VertexArray);
        m_VertexArray = 0;
    }
    m_BoneCount = rounded;
    if (m_Method == nullptr)
    {
        if (rounded < (gGraphicsCaps.maxVertexUniformComponents / 4 - 10) / 3)
            m_Method = new UniformTFMethod();
        else if (gGraphicsCaps.tfUniformBufferLimitsApply &&
                 gGraphicsCaps.maxUniformBlockSize / 48 >= rounded)
            m_Method = new UniformBufferTFMethod();
        else
            m_Method = new TextureTFMethod();
    }
    float* data = m_Method->GetDataPointer(rounded * 12);
    // Clears the padding as well, since mapped or scratch memory may hold old values. With 13
    // bones, 192 floats are cleared and the last 36 stay zero.
    std::memset(data, 0, sizeof(float) * size_t(rounded) * 12);
    for (int b = 0; b < boneCount; ++b)
    {
        const float* m = matrices[b];
        float* row = data + 12 * b;
        // Elements 12, 13 and 14 are the translation and end up in w of each row. A shift of 5
        // along x gives the first row (1, 0, 0, 5), and its dot product with (x, y, z, 1) is x +
        // 5.
        const float rows[12] = {m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14]};
        std::memcpy(row, rows, sizeof(rows));
    }
    m_Method->Upload();
    EnsureProgramAndVertexArray();
}

// Does nothing while a vertex array exists or the source buffer is missing, so poses sent before
// the vertices take effect on a later pose update. A failed build is not cached, and the next pose
// update tries again.
void TransformFeedbackSkinningInfo::EnsureProgramAndVertexArray()
{
    if (m_VertexArray != 0 || m_Method == nullptr || m_SourceBuffer == 0)
        return;
    SkinningModule& module = Module();
    GLDispatch& gl = GetGLDispatch();
    const uint64_t key = MakeTFSkinningKey(m_ChannelMap, m_BonesPerVertex, m_Method->GetKind(), m_BoneCount);
    auto found = module.programs.find(key);
    if (found == module.programs.end())
    {
        // OpenGL ES does not link a program without a fragment shader, even though rasterization
        // is off during skinning. One shader serves all programs.
        if (module.fragmentShader == 0)
        {
            module.fragmentShader = gl.CreateShader(GL_FRAGMENT_SHADER);
            Compile(module.fragmentShader,
                    "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid main(void) { outcol = "
                    "vec4(1.0, "
                    "1.0, 1.0, 1.0); }\n",
                    "ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s");
        }
        TFSkinningProgram record = {};
        record.program = gl.CreateProgram();
        record.vertexShader = gl.CreateShader(GL_VERTEX_SHADER);
        const core::string text =
            GenerateTFSkinningVertexShader(m_ChannelMap, m_BonesPerVertex, m_Method->GetKind(), m_BoneCount);
        bool ok = Compile(record.vertexShader, text.c_str(),
                          "ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s");
        if (ok)
        {
            gl.AttachShader(record.program, record.vertexShader);
            gl.AttachShader(record.program, module.fragmentShader);
            const char* varyings[3];
            int count = 0;
            varyings[count++] = "out_pos";
            if (m_ChannelMap & kGPUSkinNormal)
                varyings[count++] = "out_normal";
            if (m_ChannelMap & kGPUSkinTangent)
                varyings[count++] = "out_tangent";
            // Must come before the link, which is when GL reads the captured names. Interleaved
            // output follows this order: with all three, position is at byte 0, normal at 12 and
            // tangent at 24, 40 bytes per vertex.
            gl.TransformFeedbackVaryings(record.program, count, varyings, GL_INTERLEAVED_ATTRIBS);
            gl.LinkProgram(record.program);
            GLint linked = GL_FALSE;
            gl.GetProgramiv(record.program, GL_LINK_STATUS, &linked);
            if (linked != GL_TRUE)
            {
                PrintInfoLog("ERROR: Unable to link Transform Feedback shader! Error: \n%s", record.program,
                             true);
                ok = false;
            }
        }
        if (!ok)
        {
            // The info stays without a program; its skins are not run.
            gl.DeleteProgram(record.program);
            gl.DeleteShader(record.vertexShader);
            return;
        }
        if (m_Method->GetKind() == TFMethod::kUniformBuffer)
        {
            record.bonesLocation = GLint(gl.GetUniformBlockIndex(record.program, "MtxBlock"));
            // Binding point 0 is the one UniformBufferTFMethod::Bind attaches its buffer to.
            gl.UniformBlockBinding(record.program, GLuint(record.bonesLocation), 0);
        }
        else
        {
            record.bonesLocation = gl.GetUniformLocation(record.program, "bones");
            if (m_Method->GetKind() == TFMethod::kTexture)
            {
                // glUniform1i acts on the current program, so this one has to be set first. Unit 0
                // is where TextureTFMethod binds.
                GlslGpuProgramGLES::SetProgram(GetCurrentDeviceStateGLES(), record.program);
                gl.Uniform1i(record.bonesLocation, 0);
            }
        }
        record.vertexLocation = gl.GetAttribLocation(record.program, "in_vertex");
        record.normalLocation = gl.GetAttribLocation(record.program, "in_normal");
        record.tangentLocation = gl.GetAttribLocation(record.program, "in_tangent");
        record.boneIndicesLocation = gl.GetAttribLocation(record.program, "in_boneIndices");
        record.boneWeightsLocation = gl.GetAttribLocation(record.program, "in_boneWeights");
        while (gl.GetError() != GL_NO_ERROR)
        {
        }
        found = module.programs.emplace(key, record).first;
    }
    m_Program = &found->second;

    gl.GenVertexArrays(1, &m_VertexArray);
    gl.BindVertexArray(m_VertexArray);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
    const GLsizei stride = GLsizei(GetSourceWordsPerVertex() * 4);
    size_t offset = 0;
    // Moves the offset on even when the shader lacks the input, so later attributes keep their
    // place in the packed vertex.
    auto floats = [&](GLint location, int count)
    {
        if (location >= 0)
        {
            gl.EnableVertexAttribArray(GLuint(location));
            gl.VertexAttribPointer(GLuint(location), count, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offset));
        }
        offset += size_t(count) * 4;
    };
    floats(m_Program->vertexLocation, 3);
    if (m_ChannelMap & kGPUSkinNormal)
        floats(m_Program->normalLocation, 3);
    if (m_ChannelMap & kGPUSkinTangent)
        floats(m_Program->tangentLocation, 4);
    // The source vertex may carry more than the skinned channels; the bone data follows all of it.
    offset = size_t(m_Stride / 4 * 4);
    // Weights come before indices in the packed influence. With a stride of 40 and four bones,
    // weights start at byte 40 and indices at 56; with one bone, the index sits directly at 40.
    if (m_BonesPerVertex == 2 || m_BonesPerVertex == 4)
        floats(m_Program->boneWeightsLocation, m_BonesPerVertex);
    if (m_Program->boneIndicesLocation >= 0)
    {
        gl.EnableVertexAttribArray(GLuint(m_Program->boneIndicesLocation));
        gl.VertexAttribIPointer(GLuint(m_Program->boneIndicesLocation), m_BonesPerVertex, GL_INT, stride,
                                reinterpret_cast<const void*>(offset));
    }
    gl.BindVertexArray(0);
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
}

// Queues this info if it has a program, a vertex array and a destination. A flush runs the entire
// queue, even when this info was not ready to join it.
int TransformFeedbackSkinningInfo::SkinMesh(bool flush)
{
    SkinningModule& module = Module();
    if (m_Program != nullptr && m_VertexArray != 0 && m_DestVBO != nullptr)
    {
        GLDispatch& gl = GetGLDispatch();
        if (m_TransformFeedback == 0)
            gl.GenTransformFeedbacks(1, &m_TransformFeedback);
        // A repeated call with the same program before a flush finds the key taken, so the skin
        // still runs once.
        module.pending.emplace(std::make_pair(m_Program, m_TransformFeedback), this);
        ++module.pendingCount;
    }
    if (!flush)
        return module.pendingCount;
    FlushPending();
    return 0;
}

// Draws every queued skin and then resets the GL bindings it used. Rasterization must be switched
// on again at the end, or later draws would produce no pixels.
void TransformFeedbackSkinningInfo::FlushPending()
{
    SkinningModule& module = Module();
    GLDispatch& gl = GetGLDispatch();
    GfxDevice* device = GetGfxDeviceUnchecked();
    gl.Enable(GL_RASTERIZER_DISCARD);
    for (auto& entry : module.pending)
    {
        TransformFeedbackSkinningInfo* info = entry.second;
        if (gGraphicsCaps.isEmulator)
            gl.Flush();
        // The indexed buffer binding belongs to the bound transform feedback object, so the object
        // is bound before its output buffer.
        gl.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, info->m_TransformFeedback);
        const GLuint output = static_cast<GLES3VBO*>(info->m_DestVBO)->SelectStreamOutputBufferGLES3();
        gl.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, output);
        GlslGpuProgramGLES::SetProgram(GetCurrentDeviceStateGLES(), info->m_Program->program);
        // Needs the program to be current already, because the uniform transport writes into it.
        info->m_Method->Bind(info->m_Program->bonesLocation);
        gl.BindVertexArray(info->m_VertexArray);
        gl.BeginTransformFeedback(GL_POINTS);
        // Points make each source vertex produce exactly one output vertex, in the same order, so
        // existing index data still fits the result.
        gl.DrawArrays(GL_POINTS, 0, info->m_VertexCount);
        gl.EndTransformFeedback();
        gl.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
        info->m_Method->Unbind();
        gl.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
        if (device != nullptr)
        {
            GfxDeviceStats::Counters& counters = device->GetFrameStats().counters;
            counters.drawCalls += 1;
            counters.primitives += info->m_VertexCount;
            counters.primitivesTotal += info->m_VertexCount;
            counters.vertices += info->m_VertexCount;
        }
    }
    module.pending.clear();
    module.pendingCount = 0;
    gl.Disable(GL_RASTERIZER_DISCARD);
    gl.BindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    gl.BindVertexArray(0);
    gl.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    gl.BindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
}

// Returns null when skinning is unavailable; the skinning calls below accept a null info and
// ignore it.
GPUSkinningInfo* GfxDeviceGLES::CreateGPUSkinningInfo()
{
    if (GetAPILevelGLES() != 3 || !gGraphicsCaps.hasGPUSkinning)
        return nullptr;
    return new TransformFeedbackSkinningInfo();
}

void GfxDeviceGLES::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    delete info;
}

void GfxDeviceGLES::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (info != nullptr && GetAPILevelGLES() == 3)
        info->SkinMesh(lastThisFrame);
}

void GfxDeviceGLES::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertData,
                                         const BoneInfluence* influences, bool dirty)
{
    if (info != nullptr && GetAPILevelGLES() == 3)
        info->UpdateSourceData(vertData, influences, dirty);
}

void GfxDeviceGLES::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const float (*poses)[16])
{
    if (info != nullptr && GetAPILevelGLES() == 3)
        info->UpdateSourceBones(boneCount, poses);
}

void GfxDeviceGLES30::ReleaseGPUSkinningGLES30()
{
    DeleteTFSkinningPrograms();
}
