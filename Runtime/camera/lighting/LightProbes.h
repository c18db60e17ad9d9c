#pragma once
// LightProbes (197): the baked light-probe asset. Probe positions with their incoming light as
// order-2 spherical harmonics (27 floats each), and a tetrahedralization of the cloud extended
// past its hull by open outer cells along hull rays. A query walks the cells from a remembered one
// to the cell holding the position and blends its probes with barycentric weights.
#include <cstdint>
#include <vector>

#include "Runtime/core/math/Vector3.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/SerializeMacros.h"

class Renderer;

enum
{
    kLightProbeCoefficientCount = 27,
};

struct LightProbeCoefficients
{
    float sh[kLightProbeCoefficientCount];

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kLightProbeCoefficientCount] = {
            "sh[0]",  "sh[1]",  "sh[2]",  "sh[3]",  "sh[4]",  "sh[5]",  "sh[6]",  "sh[7]",  "sh[8]",
            "sh[9]",  "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < kLightProbeCoefficientCount; ++i)
            transfer.Transfer(sh[i], kNames[i]);
    }
};

// Stored column by column, serialized row by row.
struct Matrix3x4f
{
    float m[12] = {};

    float& Get(int row, int column) { return m[row + column * 3]; }
    float Get(int row, int column) const { return m[row + column * 3]; }

    static const char* GetTypeString() { return "Matrix3x4f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[12] = {"e00", "e01", "e02", "e03", "e10", "e11",
                                               "e12", "e13", "e20", "e21", "e22", "e23"};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
    }
};

struct Tetrahedron
{
    int indices[4] = {0, 0, 0, 0};   // indices[3] < 0: an outer cell over a hull triangle
    int neighbors[4] = {0, 0, 0, 0}; // neighbour i lies across the face opposite vertex i
    Matrix3x4f matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(indices[0], "indices[0]");
        transfer.Transfer(indices[1], "indices[1]");
        transfer.Transfer(indices[2], "indices[2]");
        transfer.Transfer(indices[3], "indices[3]");
        transfer.Transfer(neighbors[0], "neighbors[0]");
        transfer.Transfer(neighbors[1], "neighbors[1]");
        transfer.Transfer(neighbors[2], "neighbors[2]");
        transfer.Transfer(neighbors[3], "neighbors[3]");
        transfer.Transfer(matrix, "matrix");
    }
};

class LightProbes : public NamedObject
{
    DECLARE_OBJECT_CLASS(LightProbes, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    LightProbes(int memLabel, int creationMode);
    ~LightProbes() override;

    static void InitializeClass() {}
    static void CleanupClass() {}

    // Files may come from downloaded bundles: a table whose indices or counts disagree with the
    // positions is refused with an error, and the asset keeps its probes but no cells.
    void CheckConsistency() override;
    void OnLoaded(int) override {}

    // out: 27 floats. cellIndex: in the hint (outside the table: the renderer's remembered cell,
    // else 0), out the cell found (-1 without cells). weights: 4 floats.
    void GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* out, int& cellIndex,
                                   float* weights, float& t) const;
    void SetCoefficients(const float* values, int count);
    void FindCell(const Vector3f& position, int& cellIndex, float* weights, int& steps) const;
    void GetBarycentric(const Vector3f& position, int cell, float* weights, float& t) const;
    // True when every index of the table lies inside it.
    bool IsValid() const;

    std::vector<Vector3f> bakedPositions;
    std::vector<LightProbeCoefficients> bakedCoefficients;
    std::vector<Tetrahedron> tetrahedra;
    std::vector<Vector3f> hullRays;
};

template <class TransferFunction> void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(bakedPositions, "bakedPositions", 1);
    transfer.Transfer(bakedCoefficients, "bakedCoefficients");
    transfer.Transfer(tetrahedra, "tetrahedra", 1);
    transfer.Transfer(hullRays, "hullRays", 1);
}
