/*
 * Rectangles stored as a corner plus a size, in floats for general use and in integers for whole
 * pixels. Only the integer form can be intersected.
 */
#pragma once
#include <cstdint>

// 16 bytes: x, y, width, height.
struct Rectf
{
    float x = 0.0F;
    float y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;

    constexpr Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    bool operator==(const Rectf& r) const
    {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
    bool operator!=(const Rectf& r) const { return !(*this == r); }

    static const char* GetTypeString() { return "Rectf"; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }
};

// A whole-pixel rectangle: x, y, width, height.
struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const RectInt& r) const
    {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }

    // The overlap of two rectangles; false when there is none.
    static bool Intersect(const RectInt& a, const RectInt& b, RectInt& result)
    {
        // Inclusive last pixels, widened to 64 bits so that corner plus size cannot overflow. With
        // x = 0 and width = 4 the last column is 3, so a rectangle starting at x = 4 only touches
        // it and does not overlap.
        const int64_t aLastX = int64_t(a.x) + a.width - 1, aLastY = int64_t(a.y) + a.height - 1;
        const int64_t bLastX = int64_t(b.x) + b.width - 1, bLastY = int64_t(b.y) + b.height - 1;
        if (aLastX < b.x || aLastY < b.y || bLastX < a.x || bLastY < a.y)
            return false;
        const int64_t x0 = a.x > b.x ? a.x : b.x, y0 = a.y > b.y ? a.y : b.y;
        const int64_t x1 = aLastX < bLastX ? aLastX : bLastX, y1 = aLastY < bLastY ? aLastY : bLastY;
        // Catches empty inputs lying inside the other rectangle: width 0 at x = 5 has last column
        // 4, which passes the test above but leaves x1 < x0.
        if (x1 < x0 || y1 < y0)
            return false;
        // Written only on success and after all reads, so result may be a or b itself.
        result.x = int32_t(x0);
        result.y = int32_t(y0);
        result.width = int32_t(x1 - x0 + 1);
        result.height = int32_t(y1 - y0 + 1);
        return true;
    }
};
