// Transforms, winding, lighting, material and fog on both API levels: what the setters record,
// the one GL call they make (the front face) and the built-in values draw preparation derives.
#include <gtest/gtest.h>

#include "Runtime/core/math/Matrix4x4.h"
#include "tests/gfx/state/StateTestSupport.h"

namespace
{
// Checks how transform, lighting, material and fog setters store their values and how those values
// reach the built-in shader parameters. Some built-ins are written by the setter itself, such as
// the matrices, the lights and the ambient colour; material, fog and the alpha reference wait for
// PrepareFixedFunctionValuesGLES, so those tests call it before reading. Order matters for the
// matrices, because setting the view resets the world and picks up the latest projection. The
// front face is checked through the recorded GL calls, the rest through State(), the device's
// getters and the built-in values.
typedef std::vector<std::string> Calls;

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Scaling(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

// Compares all 16 elements with gtest's small float tolerance, since the expected products may
// round differently from the device's own.
void ExpectMatrix(const Matrix4x4f& expected, const float* actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected.m_Data[i], actual[i]) << "element " << i;
}

void ExpectVector(const Vector4f& expected, const Vector4f& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
    EXPECT_FLOAT_EQ(expected.w, actual.w);
}

// Adds short access to the built-in vectors and matrices by index. Both helpers return references
// into the device's values, so a test that needs an earlier value has to copy it.
class TransformLightingTest : public GLESStateTest
{
protected:
    const Vector4f& Vec(int index) const { return m_Device->GetBuiltinParamValues().GetVectorParam(index); }
    const Matrix4x4f& Mat(int index) const { return m_Device->GetBuiltinParamValues().GetMatrixParam(index); }
};

TEST_P(TransformLightingTest, ViewResetsTheWorldAndTakesTheProjectionSetBeforeIt)
{
    const Matrix4x4f world = Translation(1, 2, 3);
    const Matrix4x4f view = Translation(0, 0, -10);
    const Matrix4x4f firstProj = Scaling(2, 2, 1);
    const Matrix4x4f secondProj = Scaling(3, 3, 1);

    m_Device->SetProjectionMatrix(firstProj.m_Data);
    m_Device->SetWorldMatrix(world.m_Data);
    m_Device->SetViewMatrix(view.m_Data);
    // The world matrix set just before is gone: setting the view puts back the identity, so
    // callers set the world after the view.
    ExpectMatrix(Matrix4x4f().SetIdentity(), m_Device->GetWorldMatrix());
    ExpectMatrix(view, m_Device->GetViewMatrix());
    // The product is projection * view, and *= multiplies on the right.
    Matrix4x4f vp = firstProj;
    vp *= view;
    ExpectMatrix(vp, Mat(ShaderLab::kShaderMatViewProj).m_Data);

    // A later projection is stored, but the view-projection waits for the next view.
    m_Device->SetProjectionMatrix(secondProj.m_Data);
    ExpectMatrix(secondProj, m_Device->GetProjectionMatrix());
    ExpectMatrix(secondProj, m_Device->GetDeviceProjectionMatrix());
    ExpectMatrix(secondProj, Mat(ShaderLab::kShaderMatProj).m_Data);
    // The projection built-in has already changed while the view-projection still has the first
    // projection in it.
    ExpectMatrix(vp, Mat(ShaderLab::kShaderMatViewProj).m_Data);
    m_Device->SetViewMatrix(view.m_Data);
    vp = secondProj;
    vp *= view;
    ExpectMatrix(vp, Mat(ShaderLab::kShaderMatViewProj).m_Data);
}

TEST_P(TransformLightingTest, WorldViewIsComputedOnceAfterEachChange)
{
    const Matrix4x4f view = Translation(0, 0, -10);
    const Matrix4x4f world = Scaling(2, 1, 1);
    // The view goes first; in the other order it would reset the world matrix and the product
    // would be the view alone.
    m_Device->SetViewMatrix(view.m_Data);
    m_Device->SetWorldMatrix(world.m_Data);
    EXPECT_NE(0u, m_Device->GetTransformState().dirtyFlags);

    float first[16], second[16];
    m_Device->GetWorldViewMatrix(first);
    // Reading the product computes it and clears the flags, so the second read has nothing marked
    // as changed and must still return the same matrix.
    EXPECT_EQ(0u, m_Device->GetTransformState().dirtyFlags);
    // view * world, so a point is scaled by the world matrix first and then moved by the view.
    Matrix4x4f expected = view;
    expected *= world;
    ExpectMatrix(expected, first);
    m_Device->GetWorldViewMatrix(second);
    ExpectMatrix(expected, second);

    // Invalidation marks both changed again.
    m_Device->InvalidateState();
    EXPECT_EQ(static_cast<uint32_t>(kWorldMatrixChanged | kViewMatrixChanged),
              m_Device->GetTransformState().dirtyFlags);
}

TEST_P(TransformLightingTest, FrontFaceFollowsBackfaceModeAndMirroring)
{
    GLCallRecorder recorder;
    StateCallLog log(recorder);
    const std::string cw = "glFrontFace(" + Hex(GL_CW) + ")", ccw = "glFrontFace(" + Hex(GL_CCW) + ")";

    m_Device->SetWindingFromType(2, false); // no change of the mirror flag: no call
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_EQ(2, m_Device->GetTransformState().worldScaleKind);

    const Matrix4x4f identity = Matrix4x4f().SetIdentity();
    // The type is split in two: the scale kind is stored as 1, and the odd negative scale becomes
    // the mirror flag that turns the front face to counter-clockwise.
    m_Device->SetWorldMatrixAndType(identity.m_Data, kUniformScaleTransform | kOddNegativeScaleTransform);
    EXPECT_EQ((Calls{ccw}), log.Calls());
    EXPECT_EQ(1, m_Device->GetTransformState().worldScaleKind);
    EXPECT_TRUE(State().oddNegativeScale);

    // Mirrored geometry with reversed culling is clockwise again.
    log.Clear();
    m_Device->SetUserBackfaceMode(true);
    // The repeat must not reach GL, so the log holds one call for the two.
    m_Device->SetUserBackfaceMode(true);
    EXPECT_EQ((Calls{cw}), log.Calls());

    log.Clear();
    // Mirroring goes off while culling stays reversed. The front face is clockwise when both flags
    // are equal and counter-clockwise when just one is set.
    m_Device->SetWindingFromType(0, false);
    EXPECT_EQ((Calls{ccw}), log.Calls());
    m_Device->SetUserBackfaceMode(false);
    // The log was not cleared, so it also holds the call from the step before.
    EXPECT_EQ((Calls{ccw, cw}), log.Calls());
}

TEST_P(TransformLightingTest, MaterialGetsOpaqueColoursAndScaledShininess)
{
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float diffuse[4] = {0.5f, 0.6f, 0.7f, 0.8f};
    const float specular[4] = {0.9f, 1.0f, 0.0f, 0.2f};
    const float emission[4] = {0.3f, 0.2f, 0.1f, 0.0f};
    struct Case
    {
        float shininess;
        float stored;
    };
    // Shininess is limited to 0..1 and scaled by 128: 2 becomes 1 and gives 128, -1 becomes 0, and
    // 0.5 gives 64.
    for (const Case& c : {Case{2.0f, 128.0f}, Case{-1.0f, 0.0f}, Case{0.5f, 64.0f}, Case{1.0f, 128.0f}})
    {
        m_Device->SetMaterial(ambient, diffuse, specular, emission, c.shininess);
        EXPECT_EQ(c.stored, State().matShininess) << c.shininess;
    }
    const DeviceStateGLES& s = State();
    // Alpha is forced to 1 for ambient, specular and emission, here from 0.4, 0.2 and 0. Diffuse
    // alone keeps its own, 0.8.
    EXPECT_EQ(1.0f, s.matAmbient[3]);
    EXPECT_EQ(0.8f, s.matDiffuse[3]);
    EXPECT_EQ(1.0f, s.matSpecular[3]);
    EXPECT_EQ(1.0f, s.matEmission[3]);
    EXPECT_EQ(0.3f, s.matAmbient[2]);
    EXPECT_EQ(0.1f, s.matEmission[2]);

    // Draw preparation copies the material only while lighting is on.
    m_Device->SetLightingMode(false, false, 0);
    m_Device->PrepareFixedFunctionValuesGLES();
    // With lighting off the diffuse built-in is white, not the material's colour.
    ExpectVector(Vector4f(1, 1, 1, 1), Vec(ShaderLab::kShaderVecFFMatDiffuse));
    m_Device->SetLightingMode(true, true, 1);
    EXPECT_TRUE(s.lighting);
    EXPECT_TRUE(s.separateSpecular);
    EXPECT_EQ(1, s.colorMaterialMode);
    m_Device->PrepareFixedFunctionValuesGLES();
    ExpectVector(Vector4f(0.5f, 0.6f, 0.7f, 0.8f), Vec(ShaderLab::kShaderVecFFMatDiffuse));
    ExpectVector(Vector4f(0.1f, 0.2f, 0.3f, 1.0f), Vec(ShaderLab::kShaderVecFFMatAmbient));
    ExpectVector(Vector4f(0.9f, 1.0f, 0.0f, 1.0f), Vec(ShaderLab::kShaderVecFFMatSpecular));
    ExpectVector(Vector4f(0.3f, 0.2f, 0.1f, 1.0f), Vec(ShaderLab::kShaderVecFFMatEmission));
    // The single shininess value is copied into all four components.
    ExpectVector(Vector4f(128, 128, 128, 128), Vec(ShaderLab::kShaderVecFFMatShininess));
}

TEST_P(TransformLightingTest, LightsFillTheFirstFourSlotsAndDisablingClearsTheRest)
{
    GfxVertexLight light = {};
    light.position[2] = 1.0f;
    light.color[0] = 0.5f;
    light.color[3] = 1.0f;
    light.spotAngle = -1.0f;
    light.type = kLightPoint;
    for (int i = 0; i < 4; ++i)
        m_Device->SetLight(i, light);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(kLightPoint, State().lightKinds[i]);
        // The diffuse built-ins of the light slots are consecutive, so slot i is found by adding i
        // to the first.
        EXPECT_EQ(0.5f, Vec(ShaderLab::kShaderVecLight0Diffuse + i).x);
    }

    // Slots from 4 up are never set.
    const Vector4f before = Vec(ShaderLab::kShaderVecLight0Diffuse + 4);
    light.type = kLightSpot;
    light.color[0] = 0.75f;
    m_Device->SetLight(4, light);
    // Indices 4 and -1 lie on either side of the valid slots 0 to 3; neither may change a record
    // or a built-in.
    m_Device->SetLight(-1, light);
    EXPECT_EQ(1, State().lightKinds[4]);
    ExpectVector(before, Vec(ShaderLab::kShaderVecLight0Diffuse + 4));

    // The argument is the number of lights to keep: slots 0 and 1 stay, 2 and 3 are cleared.
    m_Device->DisableLights(2);
    EXPECT_EQ(2, State().lightCount);
    EXPECT_EQ(0.5f, Vec(ShaderLab::kShaderVecLight0Diffuse + 1).x);
    for (int i = 2; i < 4; ++i)
    {
        ExpectVector(Vector4f(0, 0, 0, 0), Vec(ShaderLab::kShaderVecLight0Diffuse + i));
        // A cleared slot gets the position (0, 0, 1, 0) and not all zeros.
        ExpectVector(Vector4f(0, 0, 1, 0), Vec(ShaderLab::kShaderVecLight0Position + i));
    }
    m_Device->DisableLights(0);
    EXPECT_EQ(0, State().lightCount);
    for (int i = 0; i < 4; ++i)
        ExpectVector(Vector4f(0, 0, 0, 0), Vec(ShaderLab::kShaderVecLight0Diffuse + i));

    // The count never exceeds what the device keeps.
    m_Device->DisableLights(9);
    EXPECT_EQ(gGraphicsCaps.maxLights, State().lightCount);
    // A negative count is treated as zero.
    m_Device->DisableLights(-3);
    EXPECT_EQ(0, State().lightCount);

    const float ambient[4] = {0.2f, 0.3f, 0.4f, 1.0f};
    m_Device->SetAmbient(ambient);
    ExpectVector(Vector4f(0.2f, 0.3f, 0.4f, 1.0f), Vec(ShaderLab::kShaderVecLightModelAmbient));
    EXPECT_EQ(0.3f, State().ambient[1]);
}

TEST_P(TransformLightingTest, FogParametersForEachMode)
{
    const float d = 0.5f;
    // Fog inputs and the four values expected from them. The density, d, is the same for each row.
    struct Case
    {
        int mode;
        float start, end;
        Vector4f params;
    };
    // In linear mode z is -1 / (end - start) and w is end / (end - start). For 10 to 30, z *
    // distance + w gives -0.5 + 1.5 = 1 at distance 10 and -1.5 + 1.5 = 0 at 30. The exponential
    // modes leave both at zero.
    const Case cases[] = {
        {kFogLinear, 10.0f, 30.0f, Vector4f(d * 1.2011224f, d * 1.4426950f, -1.0f / 20.0f, 30.0f / 20.0f)},
        // Start equal to end: no division by zero.
        {kFogLinear, 10.0f, 10.0f, Vector4f(d * 1.2011224f, d * 1.4426950f, 0.0f, 0.0f)},
        {kFogExp, 10.0f, 30.0f, Vector4f(d * 1.2011224f, d * 1.4426950f, 0.0f, 0.0f)},
        {kFogExp2, 10.0f, 30.0f, Vector4f(d * 1.2011224f, d * 1.4426950f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        GfxFogParams fog = {c.mode, {0.1f, 0.2f, 0.3f, 1.0f}, c.start, c.end, d};
        m_Device->SetFog(fog);
        m_Device->PrepareFixedFunctionValuesGLES();
        ExpectVector(c.params, Vec(ShaderLab::kShaderVecFFFogParams));
        ExpectVector(Vector4f(0.1f, 0.2f, 0.3f, 1.0f), Vec(ShaderLab::kShaderVecFFFogColor));
    }

    // No fog, or fog not set since invalidation: neither built-in is written.
    m_Device->GetBuiltinParamValues().SetVectorParam(ShaderLab::kShaderVecFFFogParams, Vector4f(7, 7, 7, 7));
    m_Device->DisableFog();
    EXPECT_EQ(0, m_Device->GetFogParams().mode);
    EXPECT_EQ(0.0f, m_Device->GetFogParams().density);
    // The sevens are a value fog would not produce here, so finding them again shows that
    // preparation left the built-in alone.
    m_Device->PrepareFixedFunctionValuesGLES();
    ExpectVector(Vector4f(7, 7, 7, 7), Vec(ShaderLab::kShaderVecFFFogParams));
    m_Device->InvalidateState();
    EXPECT_EQ(-1, m_Device->GetFogParams().mode);
    // Written again so that the check does not depend on what invalidation does to the built-in
    // values.
    m_Device->GetBuiltinParamValues().SetVectorParam(ShaderLab::kShaderVecFFFogParams, Vector4f(7, 7, 7, 7));
    m_Device->PrepareFixedFunctionValuesGLES();
    ExpectVector(Vector4f(7, 7, 7, 7), Vec(ShaderLab::kShaderVecFFFogParams));
}

TEST_P(TransformLightingTest, DisablingFogThatIsOffLeavesTheDensity)
{
    GfxFogParams fog = {kFogDisabled, {0, 0, 0, 0}, 0.0f, 1.0f, 0.25f};
    m_Device->SetFog(fog);
    // Fog is already off, so the call changes nothing and 0.25 stays. When fog was on, as in the
    // test above, disabling it sets the density to zero.
    m_Device->DisableFog();
    EXPECT_EQ(0.25f, m_Device->GetFogParams().density);
}

TEST_P(TransformLightingTest, AlphaReferenceAndColourReachTheirValues)
{
    // The alpha reference is the second argument of SetBlendState, not part of the blend state.
    // Preparation copies it into all four components.
    m_Device->SetBlendState(m_Device->CreateBlendState(GfxBlendState{1, 0, 1, 0, 0, 0, 15, 5, 0, {}}), 0.3f);
    m_Device->PrepareFixedFunctionValuesGLES();
    ExpectVector(Vector4f(0.3f, 0.3f, 0.3f, 0.3f), Vec(ShaderLab::kShaderVecFFAlphaTestRef));

    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    m_Device->SetColor(color);
    EXPECT_EQ(0.75f, State().currentColor[2]);
}

// Runs each test at both API levels, with the level as the test parameter.
INSTANTIATE_TEST_SUITE_P(Levels, TransformLightingTest, ::testing::Values(2, 3), APILevelName());
} // namespace
