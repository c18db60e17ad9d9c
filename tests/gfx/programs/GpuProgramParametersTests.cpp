/*
 * Checks how a program's parameter lists are filled, searched, copied and packed into one byte
 * buffer. Tests add parameters by name, then either query the lists or call PrepareValues and read
 * the bytes back in packing order. Property values come from a replaceable table of lookup
 * functions, and a fake table answers from a FakeSheet reached through gSheet. ScopedLookups has
 * to be alive while PrepareValues uses that table. The expected byte order rests on property ids,
 * which follow the order in which names were first interned.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/gfx/GpuProgramParameters.h"
#include "Runtime/gfx/FastPropertyName.h"

namespace
{
// Interns the name and returns its index. Equal names give equal ids, so a test can look up what a
// parameter was stored under.
int Id(const char* name)
{
    return ShaderLab::FastPropertyName(name).index;
}

// A sheet made of maps: each property id answers with the source the test gave it.
struct FakeSheet
{
    std::map<int, std::pair<int, std::vector<float>>> values; // id -> (source, floats)
    std::map<int, int> textures;                              // id -> source
};
// Not owned, and null unless a ScopedLookups is alive. The fake lookups dereference it without a
// check.
FakeSheet* gSheet = nullptr;

// Shared by the float, vector and array lookups. An unknown id reports the default source with a
// count of 0 and leaves the output untouched, which is why the float and vector lookups clear
// theirs first. The reported location points into the sheet's own vector, so it holds only while
// that entry stays unchanged.
int Lookup(int id, float* out, int maxCount, int& count, const void*& location)
{
    auto it = gSheet->values.find(id);
    if (it == gSheet->values.end())
    {
        count = 0;
        location = nullptr;
        return kPropertySourceDefault;
    }
    // The count is cut to the caller's room: a 16-float entry read through the vector lookup
    // copies 4.
    count = std::min(int(it->second.second.size()), maxCount);
    std::memcpy(out, it->second.second.data(), size_t(count) * sizeof(float));
    location = it->second.second.data();
    return it->second.first;
}

// The entries are matched to the table's fields by position, so their order must not change. The
// lambdas capture nothing and ignore the sheet they are handed, so the fake values can reach them
// only through gSheet.
const GpuProgramValueLookups kFakeLookups = {
    [](const ShaderLab::PropertySheet*, int id, float& value, const void*& location)
    {
        int count = 0;
        value = 0.0f;
        return Lookup(id, &value, 1, count, location);
    },
    [](const ShaderLab::PropertySheet*, int id, float value[4], const void*& location)
    {
        int count = 0;
        std::memset(value, 0, 4 * sizeof(float));
        return Lookup(id, value, 4, count, location);
    },
    [](const ShaderLab::PropertySheet*, int id, int, float* values, int maxCount, int& count,
       const void*& location) { return Lookup(id, values, maxCount, count, location); },
    [](const ShaderLab::PropertySheet*, int id, int dimension, int unit, int, TextureBinding& binding,
       const void*& location)
    {
        std::memset(&binding, 0, sizeof(binding));
        // Each unit gets its own texture id, 100 for unit 0 and 101 for unit 1, so a test can tell
        // from the packed bytes which binding went where.
        binding.textureID = 100 + unit;
        binding.unitValue = unit;
        binding.flags = uint16_t(dimension);
        location = &binding;
        auto it = gSheet->textures.find(id);
        return it != gSheet->textures.end() ? it->second : int(kPropertySourceDefault);
    },
    [](const ShaderLab::PropertySheet*, int id, uint32_t& handle, const void*& location)
    {
        // The low byte of the id acts as the handle, which the packing test works out again from
        // the name.
        handle = uint32_t(id) & 0xFFu;
        location = nullptr;
        return int(kPropertySourceSheet);
    },
};

// Installs the fake table for one scope. The sheet must outlive this object, so it is declared
// first. The destructor takes the table out before clearing gSheet, so no installed lookup is left
// with a null sheet, and tests that install nothing get the default lookups.
struct ScopedLookups
{
    explicit ScopedLookups(FakeSheet& sheet)
    {
        gSheet = &sheet;
        SetGpuProgramValueLookups(&kFakeLookups);
    }
    ~ScopedLookups()
    {
        SetGpuProgramValueLookups(nullptr);
        gSheet = nullptr;
    }
};

// Copies a value out of the byte buffer and moves the cursor past it, so the order of the calls
// has to match the packing order. The memcpy avoids any need for the bytes to be aligned for T,
// which must be trivially copyable.
template <class T> T Read(const uint8_t*& at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}
} // namespace

TEST(GpuProgramParameters, EachKindAddsItsSizeAndMarksTheListChanged)
{
    GpuProgramParameters params;
    EXPECT_EQ(GpuProgramParameters::kStatusEmpty, params.GetStatus());
    params.AddVectorParam(3, GpuProgramParameters::kValueFloat, 4, "_Color", -1, nullptr);
    params.AddMatrixParam(5, "_Custom", 4, 4, -1, nullptr);
    params.AddTextureParam(0, -1, "_MainTex", kTexDim2D, nullptr);
    params.AddBufferParam(2, "_Buffer", nullptr);
    // A vector takes 16 bytes, a matrix 68 (a 4-byte count and 16 floats), a texture binding 80
    // and a buffer handle 4, which makes 168.
    EXPECT_EQ(16 + 68 + 80 + 4, params.GetValuesSize());
    EXPECT_EQ(GpuProgramParameters::kStatusChanged, params.GetStatus());

    ASSERT_EQ(2u, params.GetValueParams().Size());
    const GpuProgramParameters::ValueParameter& vector = params.GetValueParams()[0];
    EXPECT_EQ(Id("_Color"), vector.nameID);
    EXPECT_EQ(3, vector.index);
    EXPECT_EQ(1, vector.arraySize);
    EXPECT_EQ(1, vector.rowCount);
    EXPECT_EQ(4, vector.colCount);
    const GpuProgramParameters::ValueParameter& matrix = params.GetValueParams()[1];
    EXPECT_EQ(4, matrix.rowCount);
    EXPECT_EQ(GpuProgramParameters::kValueFloat, matrix.type);
    EXPECT_NE(nullptr, params.FindTextureParam(Id("_MainTex"), kTexDim2D));
    // A texture is found by name and dimension together, so the right name with another dimension
    // gives null.
    EXPECT_EQ(nullptr, params.FindTextureParam(Id("_MainTex"), kTexDimCUBE));
}

TEST(GpuProgramParameters, BuiltinNamesTakeTheirSlotAndNoValueSpace)
{
    GpuProgramParameters params;
    params.AddMatrixParam(7, "glstate_matrix_mvp", 4, 4, -1, nullptr);
    params.AddMatrixParam(8, "_glesNormalMatrix", 3, 3, -1, nullptr);
    params.AddVectorParam(9, GpuProgramParameters::kValueFloat, 4, "velto_Scale", -1, nullptr);
    // A recognised built-in name only fills its slot. The value list, the size and even the status
    // stay as they were in an empty object.
    EXPECT_EQ(0u, params.GetValueParams().Size());
    EXPECT_EQ(0, params.GetValuesSize());
    EXPECT_EQ(GpuProgramParameters::kStatusEmpty, params.GetStatus());

    const BuiltinShaderParamIndices& slots = params.GetBuiltinParams();
    EXPECT_EQ(7, slots.mat[ShaderLab::kShaderInstanceMatMVP].gpuIndex);
    EXPECT_EQ(4, slots.mat[ShaderLab::kShaderInstanceMatMVP].rows);
    EXPECT_EQ(-1, slots.mat[ShaderLab::kShaderInstanceMatMVP].cbID);
    EXPECT_EQ(8, slots.mat[ShaderLab::kShaderInstanceMatNormalMatrix].gpuIndex);
    EXPECT_EQ(3, slots.mat[ShaderLab::kShaderInstanceMatNormalMatrix].cols);
    EXPECT_EQ(9, slots.vec[0].gpuIndex);
    EXPECT_EQ(4, slots.vec[0].dim);
    // A slot that no parameter has claimed keeps -1 as its index.
    EXPECT_EQ(-1, slots.mat[ShaderLab::kShaderInstanceMatMV].gpuIndex);
}

TEST(GpuProgramParameters, CollectorTakesPlainIdsOnceWithTheirSize)
{
    GpuProgramParameters params;
    PropertyNamesSet names;
    params.AddVectorParam(0, GpuProgramParameters::kValueFloat, 4, "_CollectedA", -1, &names);
    params.AddVectorParam(1, GpuProgramParameters::kValueFloat, 2, "_CollectedA", -1, &names);
    params.AddMatrixParam(2, "_CollectedM", 4, 4, -1, &names);
    params.AddTextureParam(0, -1, "_CollectedT", kTexDim2D, &names);
    params.AddVectorParam(3, GpuProgramParameters::kValueFloat, 4, "_Time", -1, &names); // built-in vector
    params.AddMatrixParam(4, "glstate_matrix_mvp", 4, 4, -1, &names);
    // The second "_CollectedA" is smaller but adds neither a name nor bytes, as the id is already
    // in the set. The two built-in names are left out as well, so the size is 16 + 68 + 80 = 164.
    EXPECT_EQ(3u, names.names.size());
    EXPECT_EQ(16 + 68 + 80, names.valueSize);
    EXPECT_EQ(0u, names.names.count(Id("_Time")));
}

TEST(GpuProgramParameters, FindParamSortsAgainAfterLaterAdditions)
{
    GpuProgramParameters params;
    // The block has to exist before a parameter is added to it by index 0. An index of -1 means
    // the program's own list.
    params.GetConstantBuffers().resize(1);
    params.GetConstantBuffers()[0].nameID = Id("_FindBlock");
    params.AddVectorParam(1, GpuProgramParameters::kValueFloat, 4, "_FindZ", -1, nullptr);
    params.AddVectorParam(0, GpuProgramParameters::kValueFloat, 4, "_FindA", -1, nullptr);
    params.AddVectorParam(32, GpuProgramParameters::kValueFloat, 4, "_FindInBlock", 0, nullptr);

    // Starts at a value that is no valid list, so the checks below prove that FindParam writes it.
    int list = 99;
    const GpuProgramParameters::ValueParameter* found = params.FindParam(Id("_FindA"), &list);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(0, found->index);
    EXPECT_EQ(-1, list);
    // The search itself sorts the lists and marks them ready.
    EXPECT_TRUE(params.IsReady());
    found = params.FindParam(Id("_FindInBlock"), &list);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(32, found->index);
    EXPECT_EQ(0, list);
    EXPECT_EQ(1u, params.GetConstantBuffers()[0].valueParams.Size());

    // An addition puts the status back to changed, and the next search must sort again before it
    // can rely on the order.
    params.AddVectorParam(5, GpuProgramParameters::kValueInt, 1, "_FindLater", -1, nullptr);
    EXPECT_EQ(GpuProgramParameters::kStatusChanged, params.GetStatus());
    found = params.FindParam(Id("_FindLater"), &list);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(5, found->index);
    EXPECT_TRUE(params.IsReady());
    EXPECT_EQ(nullptr, params.FindParam(Id("_FindNever")));

    // The program's own list is in name-id order.
    const GpuProgramParameters::ValueParameterArray& values = params.GetValueParams();
    // The strict comparison also rules out two entries with the same id.
    for (uint32_t i = 1; i < values.Size(); ++i)
        EXPECT_LT(values[i - 1].nameID, values[i].nameID);
}

TEST(GpuProgramParameters, PrepareValuesPacksEveryKindAndRecordsOutsideSources)
{
    GpuProgramParameters params;
    params.GetConstantBuffers().resize(1);
    params.AddVectorParam(0, GpuProgramParameters::kValueFloat, 4, "_PackVector", -1, nullptr);
    params.AddVectorParam(1, GpuProgramParameters::kValueFloat, 1, "_PackFloat", -1, nullptr);
    params.AddMatrixParam(2, "_PackMatrix", 3, 3, -1, nullptr);
    params.AddVectorParam(16, GpuProgramParameters::kValueFloat, 2, "_PackInBlock", 0, nullptr);
    params.AddTextureParam(0, -1, "_PackTexGlobal", kTexDim2D, nullptr);
    params.AddTextureParam(1, -1, "_PackTexMissing", kTexDimCUBE, nullptr);
    params.AddBufferParam(0, "_PackBuffer", nullptr);

    FakeSheet sheet;
    // The sources are mixed on purpose: sheet, global and built-in values, with "_PackInBlock" and
    // "_PackTexMissing" left out so that they fall back to the default.
    sheet.values[Id("_PackVector")] = {kPropertySourceSheet, {1, 2, 3, 4}};
    sheet.values[Id("_PackFloat")] = {kPropertySourceGlobal, {7}};
    std::vector<float> matrix(16);
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    sheet.values[Id("_PackMatrix")] = {kPropertySourceBuiltin, matrix};
    sheet.textures[Id("_PackTexGlobal")] = kPropertySourceGlobal;
    ScopedLookups lookups(sheet);

    // The size is 16 + 16 + 68 + 16 for the values, 160 for two textures and 4 for the buffer, 280
    // in total. The 0xCD fill makes bytes that were never written differ from the zeros expected
    // below.
    std::vector<uint8_t> buffer(size_t(params.GetValuesSize()) + 16, 0xCD);
    GpuProgramValueSources sources;
    bool missingTexture = false;
    // The buffer's start is passed twice, and the offsets recorded in the sources are checked
    // against that start.
    uint8_t* end = params.PrepareValues(nullptr, buffer.data(), buffer.data(), &sources, &missingTexture);
    EXPECT_EQ(buffer.data() + params.GetValuesSize(), end);
    EXPECT_TRUE(missingTexture);

    // The own list sorted by id (the names were interned in this order), then the block's list.
    const uint8_t* at = buffer.data();
    std::map<int, int> offsets;
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        // By id order the vector lies at 0, the float at 16, the matrix at 32 and the block's
        // vector at 100.
        offsets[param.nameID] = int(at - buffer.data());
        if (param.rowCount > 1)
        {
            // A 3x3 matrix is still stored as a count of 16 followed by 16 floats.
            ASSERT_EQ(16, Read<int32_t>(at));
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(float(i), Read<float>(at));
        }
        else if (param.colCount == 1)
        {
            EXPECT_EQ(7.0f, Read<float>(at));
            // A single float fills a whole four-float slot, and the three unused floats must be
            // written as 0.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(0.0f, Read<float>(at));
        }
        else
        {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(float(i + 1), Read<float>(at));
        }
    }
    offsets[Id("_PackInBlock")] = int(at - buffer.data());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0.0f, Read<float>(at)); // not in the sheet: the default
    const TextureBinding first = Read<TextureBinding>(at);
    EXPECT_EQ(100, first.textureID);
    EXPECT_EQ(kTexDim2D, first.GetDimension());
    const TextureBinding second = Read<TextureBinding>(at);
    EXPECT_EQ(101, second.textureID);
    EXPECT_EQ(uint32_t(Id("_PackBuffer")) & 0xFFu, Read<uint32_t>(at));

    // Sheet values are not recorded; global, built-in and default ones are, with their offsets.
    ASSERT_EQ(1u, sources.floats.Size());
    EXPECT_EQ(Id("_PackFloat"), sources.floats[0].nameID);
    EXPECT_EQ(offsets[Id("_PackFloat")], sources.floats[0].offset);
    ASSERT_EQ(1u, sources.matrices.Size());
    EXPECT_EQ(offsets[Id("_PackMatrix")], sources.matrices[0].offset);
    EXPECT_NE(nullptr, sources.matrices[0].location);
    ASSERT_EQ(1u, sources.vectors.Size());
    EXPECT_EQ(Id("_PackInBlock"), sources.vectors[0].nameID);
    // A default has no storage behind it, so the location is null, but the entry and its offset
    // are recorded all the same.
    EXPECT_EQ(nullptr, sources.vectors[0].location);
    EXPECT_EQ(offsets[Id("_PackInBlock")], sources.vectors[0].offset);
    // The missing texture was packed as a binding, yet it gets no entry here and is reported
    // through the missingTexture flag alone.
    ASSERT_EQ(1u, sources.textures.Size());
    EXPECT_EQ(Id("_PackTexGlobal"), sources.textures[0].nameID);
}

TEST(GpuProgramParameters, DefaultLookupsGiveDefaultsWithoutADevice)
{
    GpuProgramParameters params;
    params.AddMatrixParam(0, "_DefaultMatrix", 4, 4, -1, nullptr);
    params.AddVectorParam(1, GpuProgramParameters::kValueFloat, 4, "_DefaultVector", -1, nullptr);
    std::vector<uint8_t> buffer(size_t(params.GetValuesSize()));
    bool missingTexture = false;
    // The sources argument may be null when nothing needs to be recorded.
    params.PrepareValues(nullptr, buffer.data(), buffer.data(), nullptr, &missingTexture);
    const uint8_t* at = buffer.data();
    // Sorted by id: the matrix was interned first.
    ASSERT_EQ(16, Read<int32_t>(at));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, Read<float>(at)) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(0.0f, Read<float>(at));
    EXPECT_FALSE(missingTexture);
}

TEST(GpuProgramParameters, CopiesAreIndependent)
{
    GpuProgramParameters params;
    params.AddVectorParam(0, GpuProgramParameters::kValueFloat, 4, "_CopyA", -1, nullptr);
    params.AddTextureParam(0, -1, "_CopyT", kTexDim2D, nullptr);
    params.AddMatrixParam(3, "glstate_matrix_mvp", 4, 4, -1, nullptr);
    GpuProgramParameters copy(params);
    params.AddVectorParam(1, GpuProgramParameters::kValueFloat, 4, "_CopyB", -1, nullptr);
    // The copy was taken before "_CopyB" was added, so it still has one vector and one texture, 16
    // + 80 = 96 bytes, and the built-in slot set to 3.
    EXPECT_EQ(1u, copy.GetValueParams().Size());
    EXPECT_EQ(1, copy.GetTextureParamCount());
    EXPECT_EQ(16 + 80, copy.GetValuesSize());
    EXPECT_EQ(3, copy.GetBuiltinParams().mat[0].gpuIndex);
}
