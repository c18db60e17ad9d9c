// Compute shaders and buffers on a device without compute: parameters, bindings, the load checks
// on the binding lists and the unsupported dispatch.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/gfx/gles/GraphicsCaps.h"
#include "Runtime/shaders/ComputeShader.h"
#include "tests/core/log/LogCapture.h"
#include "tests/gfx/TestGfxDevice.h"
#include "tests/shaders/runtime/ShaderTestSupport.h"

using ShaderLab::FastPropertyName;

namespace
{
// Stands in for the graphics device and only records: the byte size of each buffer upload, in call
// order, and the number of dispatches. A test can so tell whether a call got as far as the device
// and with what size.
class ComputeDevice : public TestGfxDevice
{
public:
    std::vector<int> setDataBytes;
    int dispatches = 0;
    void SetComputeBufferData(int, const void*, int size) override { setDataBytes.push_back(size); }
    void DispatchComputeProgram(ComputeProgram*, int, int, int) override { ++dispatches; }
};

class ComputeShaderTest : public ::testing::Test
{
protected:
    // The classes are registered before the shader is created by its class ID, and a null result
    // ends the test here, before its body uses m_Shader.
    void SetUp() override
    {
        shader_test::EnsureShaderClassesRegistered();
        SetGfxDevice(&m_Device);
        m_Shader = static_cast<ComputeShader*>(Object::CreateByClassID(kClassIDComputeShader));
        ASSERT_NE(nullptr, m_Shader);
    }
    void TearDown() override
    {
        DeleteObject(m_Shader);
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // fixture is destroyed.
        SetGfxDevice(nullptr);
        // The capability flag is global and one test turns it on; without this reset later tests
        // would start with compute support.
        gGraphicsCaps.hasComputeShader = false;
    }
    // Each pair in params is a parameter's name and its byte offset within this buffer. No
    // parameter size is given, so the only size a write has is the caller's.
    static ComputeShaderCB Buffer(const char* name, int size, std::vector<std::pair<const char*, int>> params)
    {
        ComputeShaderCB cb;
        cb.name.Init(name);
        cb.byteSize = size;
        for (const auto& p : params)
        {
            ComputeShaderParam param;
            param.name.Init(p.first);
            param.offset = p.second;
            cb.params.push_back(param);
        }
        return cb;
    }
    static ComputeShaderResource Resource(const char* name, int bindPoint)
    {
        ComputeShaderResource resource;
        resource.name.Init(name);
        resource.bindPoint = bindPoint;
        return resource;
    }

    ComputeDevice m_Device;
    ComputeShader* m_Shader = nullptr;
};

TEST_F(ComputeShaderTest, ValueParamsFitTheirBuffer)
{
    // The constant data holds the buffers back to back: CB0 takes bytes 0 to 31 and CB1 bytes 32
    // to 47. "_Both" is in each of them at a different offset.
    m_Shader->GetConstantBuffers().push_back(Buffer("CB0", 32, {{"_Tail", 28}, {"_Both", 0}}));
    m_Shader->GetConstantBuffers().push_back(Buffer("CB1", 16, {{"_Both", 4}, {"_Negative", -8}}));
    ASSERT_TRUE(m_Shader->CreateRuntimeData());
    const float four[4] = {1, 2, 3, 4};

    // 28 + 16 = 44 passes the 32 bytes of CB0, so the write is dropped and no dirty bit is set.
    // Four bytes end exactly at 32 and fit.
    m_Shader->SetValueParam(FastPropertyName("_Tail"), 16, four);
    EXPECT_EQ(0u, m_Shader->GetDirtyMask());
    m_Shader->SetValueParam(FastPropertyName("_Tail"), 4, four);
    EXPECT_EQ(1u, m_Shader->GetDirtyMask());
    float tail = 0;
    std::memcpy(&tail, m_Shader->GetConstantData() + 28, 4);
    EXPECT_EQ(1.0f, tail);

    // One call serves every buffer that lists the name. Bit 0 is still set from "_Tail" and bit 1
    // joins it for CB1, which makes 3.
    m_Shader->SetValueParam(FastPropertyName("_Both"), 4, four + 1);
    EXPECT_EQ(3u, m_Shader->GetDirtyMask());
    float both = 0;
    std::memcpy(&both, m_Shader->GetConstantData() + 32 + 4, 4);
    EXPECT_EQ(2.0f, both);

    // A negative stored offset is a huge unsigned one: nothing is written before the buffer.
    const std::vector<uint8_t> before(m_Shader->GetConstantData(), m_Shader->GetConstantData() + 48);
    // Taken as signed, -8 in CB1 would land on byte 32 - 8 = 24, inside CB0, so the comparison
    // covers all 48 bytes.
    m_Shader->SetValueParam(FastPropertyName("_Negative"), 4, four);
    EXPECT_EQ(before, std::vector<uint8_t>(m_Shader->GetConstantData(), m_Shader->GetConstantData() + 48));
}

TEST_F(ComputeShaderTest, TextureAndBufferBindingsOfAKernel)
{
    ComputeShaderKernel kernel;
    kernel.name.Init("CSMain");
    kernel.outBuffers.push_back(Resource("_Out", 3));
    kernel.textures.push_back(Resource("_In", 1));
    m_Shader->GetKernels().push_back(kernel);
    ASSERT_TRUE(m_Shader->CreateRuntimeData());
    EXPECT_EQ(0, m_Shader->FindKernel(FastPropertyName("CSMain")));
    EXPECT_EQ(-1, m_Shader->FindKernel(FastPropertyName("Missing")));

    m_Shader->SetTextureParam(0, FastPropertyName("_Out"), 5);
    m_Shader->SetBufferParam(0, FastPropertyName("_Out"), 6);
    m_Shader->SetTextureParam(0, FastPropertyName("_In"), 8);
    // The shader has one kernel, so index 3 is out of range and the call must leave the 8 set
    // above in place.
    m_Shader->SetTextureParam(3, FastPropertyName("_In"), 9);
    const ComputeKernelBindings& bindings = m_Shader->GetKernelBindings()[0];
    // The binding arrays are indexed by an entry's place in its list, not by its bind point:
    // "_Out" is entry 0 and carries bind point 3. Its texture and buffer IDs are kept separately.
    EXPECT_EQ(3u, bindings.outputBindPoints[0]);
    EXPECT_EQ(5, bindings.outputTextureIDs[0]);
    EXPECT_EQ(6, bindings.outputBufferIDs[0]);
    EXPECT_EQ(8, bindings.textureIDs[0]);
}

TEST_F(ComputeShaderTest, MoreThanSixteenEntriesRefuseTheShader)
{
    ComputeShaderKernel kernel;
    kernel.name.Init("Wide");
    for (int i = 0; i < 17; ++i)
        kernel.inBuffers.push_back(Resource("_B", i));
    m_Shader->GetKernels().push_back(kernel);
    LogCapture log;
    EXPECT_FALSE(m_Shader->CreateRuntimeData());
    EXPECT_TRUE(log.Contains("lists 17 input buffers; at most 16 are supported")) << log.Text();
    // The refused kernel is still in the serialized list, yet the count is 0.
    EXPECT_EQ(0, m_Shader->GetKernelCount());

    // The wide kernel is removed so that the next refusal can only come from the constant buffers.
    m_Shader->GetKernels().clear();
    for (int i = 0; i < 17; ++i)
        m_Shader->GetConstantBuffers().push_back(Buffer("CB", 16, {}));
    EXPECT_FALSE(m_Shader->CreateRuntimeData());
    EXPECT_TRUE(log.Contains("has 17 constant buffers; at most 16 are supported")) << log.Text();
    m_Shader->GetConstantBuffers().assign(1, Buffer("CB", -4, {}));
    EXPECT_FALSE(m_Shader->CreateRuntimeData());
    EXPECT_EQ(0, m_Shader->GetConstantDataSize());
}

TEST_F(ComputeShaderTest, EveryDispatchReportsTheMissingSupport)
{
    ComputeShaderKernel kernel;
    kernel.name.Init("CSMain");
    m_Shader->GetKernels().push_back(kernel);
    ASSERT_TRUE(m_Shader->CreateRuntimeData());
    LogCapture log;
    m_Shader->DispatchComputeShader(0, 1, 1, 1);
    // Without support the index makes no difference: kernel -1 gets the same message as kernel 0.
    m_Shader->DispatchComputeShader(-1, 1, 1, 1);
    std::string text = log.Text();
    size_t first = text.find("Platform does not support compute shaders");
    ASSERT_NE(std::string::npos, first) << text;
    // Searching from first + 1 finds a second copy, which shows the message is not limited to one
    // per run.
    EXPECT_NE(std::string::npos, text.find("Platform does not support compute shaders", first + 1)) << text;
    EXPECT_EQ(0, m_Device.dispatches);

    // With support, kernel -1 is out of range as an unsigned index.
    gGraphicsCaps.hasComputeShader = true;
    m_Shader->DispatchComputeShader(-1, 1, 1, 1);
    EXPECT_EQ(0, m_Device.dispatches);
    m_Shader->DispatchComputeShader(0, 1, 1, 1);
    EXPECT_EQ(1, m_Device.dispatches);
}

TEST_F(ComputeShaderTest, BufferDataMovesWholeElements)
{
    ComputeBuffer buffer(10, 12, 0);
    EXPECT_NE(0, buffer.GetBufferID());
    std::vector<uint8_t> data(200);
    // The buffer holds 10 elements of 12 bytes, so 200 bytes are cut to 120. The 50 bytes of the
    // next call hold four whole elements, 48 bytes.
    buffer.SetData(data.data(), 200);
    buffer.SetData(data.data(), 50);
    // With a stride of 0 no element size exists to divide by; the upload still reaches the device,
    // with size 0.
    ComputeBuffer flat(10, 0, 0);
    flat.SetData(data.data(), 200);
    EXPECT_EQ((std::vector<int>{120, 48, 0}), m_Device.setDataBytes);
}
} // namespace
