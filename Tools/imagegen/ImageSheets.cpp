/*
 * Draws the game's sprite sheets in code and writes them as PNG, as records for the content
 * builder and as a text manifest. GameSheetPlans lists the cells, PictureOf turns each one into a
 * stack of signed-distance shapes with paints, and Render samples that stack into the sheet's
 * pixels; DrawSheets runs this for each plan. Pictures use design units with y up, while sheets
 * are stored top row first, so Render flips on the way in and SheetRecords flips back for the
 * texture. Texture and sprite ids come from the positions of sheets and cells, so the order of the
 * plans is part of the output. The scattered details use a fixed seed, so they fall in the same
 * places on every run.
 */
#include "Tools/imagegen/ImageSheets.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace imagegen
{
namespace
{
const float kPi = 3.14159265f;
// The sprite render-data bit that has the content builder trace a tight mesh.
const int kSpriteTightMeshBit = 1 << 6;

// --- Geometry: points and signed distances (negative inside), in a cell's design units, y up.
struct V
{
    float x, y;
};
V operator+(V a, V b)
{
    return {a.x + b.x, a.y + b.y};
}
V operator-(V a, V b)
{
    return {a.x - b.x, a.y - b.y};
}
V operator*(V a, float s)
{
    return {a.x * s, a.y * s};
}
float Dot(V a, V b)
{
    return a.x * b.x + a.y * b.y;
}
float Length(V a)
{
    return std::sqrt(Dot(a, a));
}
// Positive degrees turn anticlockwise, as y points up: {1, 0} turned by 90 is {0, 1}.
V Turned(V p, float degrees)
{
    const float c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}
// Not clamped: 0 gives a, 1 gives b, and a value outside that range goes on along the line.
V Toward(V a, V b, float t)
{
    return a + (b - a) * t;
}

// The signed distance from a point to the shape's edge, in design units. Zero or less counts as
// inside, and a positive value up to the layer's outline width is where the outline goes.
typedef std::function<float(V)> Shape;
// The colour at a point as 0xRRGGBB; opacity is kept in the layer.
typedef std::function<uint32_t(V)> Paint;

Shape Circle(V c, float r)
{
    return [=](V p) { return Length(p - c) - r; };
}
// `half` is the full half size with the rounding included, and r the corner radius, which should
// not exceed either half. For Box({16, 16}, {15, 15}, 8) the point (16, 32) has d = (-7, 9), so
// the result is 9 - 8 = 1, one unit beyond the edge at 31.
Shape Box(V c, V half, float r, float turn = 0)
{
    return [=](V p)
    {
        // Turning the point back by the angle has the same effect as turning the box forward, and
        // keeps the formula below free of angles.
        const V q = Turned(p - c, -turn);
        const V d = {std::fabs(q.x) - half.x + r, std::fabs(q.y) - half.y + r};
        return Length({std::max(d.x, 0.0f), std::max(d.y, 0.0f)}) + std::min(std::max(d.x, d.y), 0.0f) - r;
    };
}
// The distance to the nearest point of the segment, less the radius. The clamp makes the ends
// round, and the lower bound on the divisor lets a equal b, which gives a circle.
Shape Capsule(V a, V b, float r)
{
    return [=](V p)
    {
        const V pa = p - a, ba = b - a;
        const float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f), 0.0f, 1.0f);
        return Length(pa - ba * h) - r;
    };
}
// Zero falls exactly on the edge, but away from it this is only an estimate. With radii 4 and 2
// the point (8, 0) gives (2 - 1) * 2 = 2, though the gap is 4. Outlines therefore come out wider
// towards the ends of the long axis.
Shape Ellipse(V c, V r, float turn = 0)
{
    return [=](V p)
    {
        const V q = Turned(p - c, -turn);
        return (Length({q.x / r.x, q.y / r.y}) - 1) * std::min(r.x, r.y);
    };
}
// Takes any simple outline, concave ones such as stars included, in either winding. It needs at
// least one point, as v[0] is read at once. The closure holds its own copy of the points.
Shape Polygon(std::vector<V> v)
{
    return [v](V p)
    {
        // d stays a squared distance through the loop, which saves a square root for each edge;
        // the root is taken once at the end.
        float d = Dot(p - v[0], p - v[0]);
        float s = 1;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i)
        {
            // w - e * t is the vector from the nearest point of this edge to p, with t clamped to
            // the edge so that corners count as its ends.
            const V e = v[j] - v[i], w = p - v[i];
            const V b = w - e * std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-6f), 0.0f, 1.0f);
            d = std::min(d, Dot(b, b));
            // Tests whether this edge crosses the level of p on one particular side; each crossing
            // flips the sign, so an odd number means inside. One comparison is >= and the other <,
            // so a corner exactly level with p is counted for one of its two edges and not for
            // both.
            const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
                s = -s;
        }
        return s * std::sqrt(d);
    };
}
// Outer and inner points alternate, starting with an outer one straight up at 90 degrees. With 5
// points the step is 36 degrees: outer at 90, inner at 126, outer at 162.
std::vector<V> StarPoints(V c, float outer, float inner, int points, float turn = 0)
{
    std::vector<V> v;
    for (int i = 0; i < points * 2; ++i)
    {
        const float a = (90 + turn + i * 180.0f / points) * kPi / 180;
        const float r = i % 2 ? inner : outer;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return v;
}
// The smaller distance wins, so a point inside either shape is inside. Joined this way the parts
// are one layer with one outline; as separate layers each would show its own edge where they
// overlap.
Shape Union(Shape a, Shape b)
{
    return [=](V p) { return std::min(a(p), b(p)); };
}
// What is in a and not in b: negating b's distance turns it inside out, and the larger value
// demands both conditions.
Shape Cut(Shape a, Shape b)
{
    return [=](V p) { return std::max(a(p), -b(p)); };
}
// The overlap of the two. Near a corner where both edges meet the larger value is less than the
// true distance, so an outline runs to a sharp corner there instead of a round one.
Shape Within(Shape a, Shape b)
{
    return [=](V p) { return std::max(a(p), b(p)); };
}
// Above (or below) the line y = h, as a shape.
Shape Above(float h)
{
    // A half-plane without side limits, negative where p.y is greater than h. It is meant as the
    // second operand of Within, to keep the upper part of a shape.
    return [=](V p) { return h - p.y; };
}
Shape Below(float h)
{
    return [=](V p) { return p.y - h; };
}

// --- Colours
uint8_t Channel(uint32_t rgb, int shift)
{
    return uint8_t((rgb >> shift) & 0xFF);
}
// Blends each channel separately: Mix(0x000000, 0xFFFFFF, 0.5) rounds 127.5 up to 128 and gives
// 0x808080. The clamp on t keeps every channel within 0 to 255; a larger value would spill into
// its neighbour's bits.
uint32_t Mix(uint32_t a, uint32_t b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    uint32_t out = 0;
    for (int shift : {16, 8, 0})
        out |= uint32_t(std::lround(Channel(a, shift) + (Channel(b, shift) - Channel(a, shift)) * t))
               << shift;
    return out;
}
// Keeps the part 1 - amount of each channel: white at the default 0.45 becomes 255 * 0.55 =
// 140.25, rounded to 140, or 0x8C.
uint32_t Dark(uint32_t rgb, float amount = 0.45f)
{
    return Mix(rgb, 0x000000, amount);
}
uint32_t Light(uint32_t rgb, float amount = 0.4f)
{
    return Mix(rgb, 0xFFFFFF, amount);
}

Paint Flat(uint32_t rgb)
{
    return [=](V) { return rgb; };
}
// From `top` at height y1 to `bottom` at y0.
Paint Gradient(uint32_t top, uint32_t bottom, float y0, float y1)
{
    // Outside y0 to y1 the end colours hold, since Mix clamps. The two heights must differ because
    // their difference is the divisor. With 3 and 29, a point at y = 16 gets an even blend.
    return [=](V p) { return Mix(bottom, top, (p.y - y0) / (y1 - y0)); };
}

// --- A picture: layers from the back, each a shape with its paint, an outline and an opacity.
struct Layer
{
    Shape shape;
    Paint paint;
    // Width of the band outside the edge that is drawn in `ink`. It adds to the shape's size and
    // does not eat into its painted area; 0 draws none.
    float outline = 0;
    uint32_t ink = 0;
    float alpha = 1;
    std::function<float(V)> fade; // opacity by point, for glows; null: solid
};

struct Picture
{
    // Render takes its scale from the width alone, so a picture needs the same proportions as its
    // cell or it would be cropped or leave space at the top.
    float width = 32, height = 32; // design units over the cell
    float turn = 0;                // degrees about the centre
    float scale = 1;               // about the centre
    // Drawn in the order added, the first at the very back.
    std::vector<Layer> layers;

    // The returned reference lets a caller adjust alpha, ink or fade on the same statement. It
    // points into the vector, so the next Add can make it invalid; don't keep it.
    Layer& Add(Shape shape, Paint paint, float outline = 0, uint32_t ink = 0)
    {
        layers.push_back(Layer{std::move(shape), std::move(paint), outline, ink, 1, nullptr});
        return layers.back();
    }
    // A plain colour outlined in a much darker tone of itself. With the default width of 0 the ink
    // is computed but does not show.
    Layer& Add(Shape shape, uint32_t rgb, float outline = 0)
    {
        return Add(std::move(shape), Flat(rgb), outline, Dark(rgb, 0.55f));
    }
    Layer& Add(Shape shape, uint32_t rgb, float outline, uint32_t ink)
    {
        return Add(std::move(shape), Flat(rgb), outline, ink);
    }
};

// Four by four samples a pixel; straight alpha out.
// The picture over the cell, and `gutter` pixels beyond each of its edges.
void Render(Sheet& sheet, const Cell& cell, const Picture& picture, int gutter)
{
    // Ties design units to pixels: a 64-unit rider in a 64-pixel cell gives 1, in a 32-pixel cell
    // 2, so one picture serves both sizes of sheet.
    const float unitsPerPixel = picture.width / float(cell.width);
    const V centre = {picture.width / 2, picture.height / 2};
    // Negative coordinates and those past the cell are the gutter, drawn from the same picture as
    // if it went on. With a gutter of 2 and a height of 80, y runs from -2 to 81. DrawSheets
    // leaves that much room around the cell.
    for (int y = -gutter; y < cell.height + gutter; ++y)
        for (int x = -gutter; x < cell.width + gutter; ++x)
        {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of a pixel. y is flipped,
                    // because rows count down and units count up: in a 32-pixel cell of 32 units
                    // the first sample of row 0 is at 31.875.
                    V p = {(x + (sx + 0.5f) / 4) * unitsPerPixel,
                           (cell.height - y - (sy + 0.5f) / 4) * unitsPerPixel};
                    // The sample is moved by the inverse of the picture's turn and scale, so the
                    // picture itself appears turned by +turn and enlarged by scale. With scale
                    // 0.6, a sample 6 units from the centre looks up the point 10 units out.
                    p = centre + Turned(p - centre, -picture.turn) * (1 / picture.scale);
                    float cr = 0, cg = 0, cb = 0, ca = 0; // premultiplied
                    for (const Layer& layer : picture.layers)
                    {
                        const float d = layer.shape(p);
                        if (d > layer.outline)
                            continue;
                        // Inside is the paint; between 0 and the outline width it is the ink.
                        const uint32_t rgb = d <= 0 ? layer.paint(p) : layer.ink;
                        const float alpha =
                            layer.alpha * (layer.fade ? std::clamp(layer.fade(p), 0.0f, 1.0f) : 1.0f);
                        // The layer goes over what lies behind it: its share is alpha, and the
                        // rest keeps 1 - alpha of the colour so far. The sums are premultiplied,
                        // so an empty background adds no black to the edges.
                        cr = Channel(rgb, 16) * alpha + cr * (1 - alpha);
                        cg = Channel(rgb, 8) * alpha + cg * (1 - alpha);
                        cb = Channel(rgb, 0) * alpha + cb * (1 - alpha);
                        ca = alpha + ca * (1 - alpha);
                    }
                    r += cr;
                    g += cg;
                    b += cb;
                    a += ca;
                }
            uint8_t* out = &sheet.pixels[(size_t(cell.y + y) * sheet.width + cell.x + x) * 4];
            // Leaves the pixel at the zeros the sheet was filled with, and avoids dividing by an
            // alpha of 0 below.
            if (a <= 0)
                continue;
            // Dividing by the summed alpha undoes the premultiplication, while the coverage goes
            // to the alpha byte alone. A pixel with 8 of its 16 samples in pure red gets r / a =
            // 255 and an alpha of 8 / 16 * 255 = 127.5, stored as 128.
            out[0] = uint8_t(std::lround(std::min(255.0f, r / a)));
            out[1] = uint8_t(std::lround(std::min(255.0f, g / a)));
            out[2] = uint8_t(std::lround(std::min(255.0f, b / a)));
            out[3] = uint8_t(std::lround(std::min(255.0f, a / 16 * 255)));
        }
}

// --- Interface kit (32 units a cell)
const uint32_t kInk = 0x2A2438;

// A raised rounded box: a darker lip below, a lighter band at the top.
void RaisedBox(Picture& p, uint32_t top, uint32_t bottom, float radius, bool pressed)
{
    // The raised face covers y from 3.5 to 30, so the lip shows as a thick edge from 1 to 3.5.
    // Pressed, the face covers 2 to 30 and the lip thins to one unit. The light band at the top is
    // left out when pressed, which makes the button look flat.
    const uint32_t lip = Dark(bottom, 0.35f);
    p.Add(Box({16, 16}, {15, 15}, radius), lip, 1.2f).ink = Dark(bottom, 0.6f);
    const float lift = pressed ? 0 : 1.5f;
    p.Add(Box({16, 16 + lift / 2}, {14, 14 - lift / 2}, radius - 1), Gradient(top, bottom, 3, 29));
    if (!pressed)
        p.Add(Within(Box({16, 16}, {12, 12}, radius - 3), Above(22)), Light(top, 0.35f)).alpha = 0.7f;
}

void FlatBox(Picture& p, uint32_t top, uint32_t bottom, uint32_t ink, float radius, float outline)
{
    p.Add(Box({16, 16}, {15, 15}, radius), Gradient(top, bottom, 2, 30), outline, ink);
}

// Points right around the origin, with the tip 10 units out before scaling. At scale 1.25 around
// (16, 16) the tip reaches x = 28.5.
std::vector<V> ArrowPoints(float scale, V at)
{
    std::vector<V> v = {{-9, 3.5f}, {1, 3.5f}, {1, 9}, {10, 0}, {1, -9}, {1, -3.5f}, {-9, -3.5f}};
    for (V& point : v)
        point = at + point * scale;
    return v;
}

// Every measure is a fraction of r, so the coin keeps its look at any size. The inner disc's
// gradient runs opposite to the rim's, dark at the top, which makes it look sunk.
void Coin(Picture& p, V c, float r)
{
    p.Add(Circle(c, r), Gradient(0xFFE35A, 0xD08A10, c.y - r, c.y + r), r * 0.1f, 0x7A4A08);
    p.Add(Circle(c, r * 0.72f), Gradient(0xE6A21C, 0xFFE070, c.y - r, c.y + r));
    p.Add(Polygon(StarPoints(c, r * 0.5f, r * 0.22f, 5)), Gradient(0xFFF6B0, 0xF2B83A, c.y - r, c.y + r));
    p.Add(Ellipse(c + V{-r * 0.38f, r * 0.42f}, {r * 0.2f, r * 0.12f}, 40), 0xFFFFFF).alpha = 0.75f;
}

// For most looks `colour` is the upper tone and `second` the lower one, from which outlines are
// darkened. A look without a case gives a picture with no layers, hence a fully transparent cell.
Picture Interface(const CellPlan& plan)
{
    Picture p;
    switch (plan.look)
    {
    case Look::Button:
        RaisedBox(p, plan.colour, plan.second, 8, false);
        break;
    case Look::ButtonPressed:
        RaisedBox(p, plan.colour, plan.second, 8, true);
        break;
    // Panels and rows are drawn stretched far: small corners and thin outlines keep them even.
    case Look::Panel:
        FlatBox(p, plan.colour, plan.second, 0x8A6434, 4.5f, 1.1f);
        p.Add(Box({16, 16}, {13, 13}, 3), plan.second).alpha = 0.25f;
        break;
    case Look::PopupBox:
        FlatBox(p, plan.colour, plan.second, 0x5A6A88, 4.5f, 1.0f);
        break;
    case Look::Row:
        p.Add(Box({16, 16}, {15, 14}, 3.5f), Gradient(plan.colour, plan.second, 2, 30), 0.8f,
              Dark(plan.second, 0.2f));
        break;
    case Look::Arrow:
        p.Add(Polygon(ArrowPoints(1.25f, {16, 16})), Gradient(0xFFFFFF, 0xC8D4E4, 4, 28), 1.6f, kInk);
        break;
    case Look::Star:
    case Look::StarEmpty:
    {
        // Full and empty stars have the same outline, so one can replace the other in place; the
        // full one gets an extra highlight.
        const Shape star = Polygon(StarPoints({16, 15.5f}, 14.5f, 6.2f, 5));
        p.Add(star, Gradient(plan.colour, plan.second, 2, 30), 1.4f, Dark(plan.second, 0.5f));
        if (plan.look == Look::Star)
            p.Add(Within(Polygon(StarPoints({16, 15.5f}, 10, 4.2f, 5)), Above(17)), Light(plan.colour, 0.5f))
                .alpha = 0.7f;
        break;
    }
    case Look::Badge:
    {
        // A medal on two ribbon tails.
        p.Add(Polygon({{8, 1}, {12, 4}, {15, 1}, {15, 12}, {9, 12}}), 0xC83A3A, 1, 0x6A1A1A);
        p.Add(Polygon({{17, 1}, {20, 4}, {24, 1}, {23, 12}, {17, 12}}), 0x3A62C8, 1, 0x1A2A6A);
        p.Add(Circle({16, 18}, 12), Gradient(plan.colour, plan.second, 6, 30), 1.3f, Dark(plan.second, 0.5f));
        p.Add(Circle({16, 18}, 8.5f), Gradient(plan.second, plan.colour, 6, 30));
        p.Add(Polygon(StarPoints({16, 18}, 6, 2.6f, 5)), Light(plan.colour, 0.3f));
        break;
    }
    case Look::ToggleOn:
    case Look::ToggleOff:
    {
        // A track with its knob at the end the switch stands at.
        const bool on = plan.look == Look::ToggleOn;
        // The knob moves between x = 9.5 and 22.5, and the mark is drawn on the half of the track
        // that it leaves free.
        p.Add(Box({16, 16}, {15, 11}, 10.5f), Gradient(plan.colour, plan.second, 6, 26), 1.3f,
              Dark(plan.second, 0.5f));
        p.Add(Circle({on ? 22.5f : 9.5f, 16.5f}, 8), Gradient(0xFFFFFF, 0xCCD2DA, 9, 24), 1.2f, 0x5A5A66);
        // A tick on the lit track, a ring on the dark one.
        if (on)
            p.Add(Union(Capsule({6, 16}, {9, 13}, 1.3f), Capsule({9, 13}, {13, 19}, 1.3f)), 0xFFFFFF);
        else
            p.Add(Cut(Circle({23, 16}, 3.4f), Circle({23, 16}, 1.8f)), 0xE8E8E8);
        break;
    }
    case Look::BarFull:
    case Look::BarEmpty:
        p.Add(Box({16, 16}, {15, 9}, 7), Gradient(plan.colour, plan.second, 7, 25), 1.3f,
              Dark(plan.second, 0.55f));
        p.Add(Within(Box({16, 17}, {12.5f, 6}, 4), Above(19)), Light(plan.colour, 0.4f)).alpha =
            plan.look == Look::BarFull ? 0.6f : 0.2f;
        break;
    case Look::Coin:
        Coin(p, {16, 16}, 14);
        break;
    case Look::BackButton:
        p.Add(Circle({16, 15}, 14.5f), Dark(plan.second, 0.3f), 1.2f).ink = Dark(plan.second, 0.6f);
        p.Add(Circle({16, 16.5f}, 13.5f), Gradient(plan.colour, plan.second, 3, 30));
        p.Add(Polygon({{6, 16.5f}, {15, 25}, {15, 20}, {25, 20}, {25, 13}, {15, 13}, {15, 8}}), 0xFFFFFF, 1,
              Dark(plan.second, 0.5f));
        break;
    case Look::Lock:
        // The shackle spans y from 11 to 29 and is drawn first; the body, up to y = 20, then
        // covers its lower end.
        p.Add(Cut(Box({16, 20}, {8, 9}, 7.5f), Box({16, 19}, {4.5f, 6}, 4.5f)),
              Gradient(0xE8ECF0, 0x8A929C, 12, 29), 1.2f, 0x3A3E48);
        p.Add(Box({16, 11}, {11, 9}, 3), Gradient(plan.colour, plan.second, 2, 20), 1.4f,
              Dark(plan.second, 0.55f));
        p.Add(Union(Circle({16, 13}, 2.4f), Capsule({16, 12}, {16, 7}, 1.2f)), 0x2A2A30);
        break;
    case Look::PauseButton:
        // A round button with two bars.
        p.Add(Circle({16, 15}, 14.5f), Dark(plan.second, 0.3f), 1.2f).ink = Dark(plan.second, 0.6f);
        p.Add(Circle({16, 16.5f}, 13.5f), Gradient(plan.colour, plan.second, 3, 30));
        p.Add(Union(Box({11.5f, 16.5f}, {2.6f, 7.5f}, 1), Box({20.5f, 16.5f}, {2.6f, 7.5f}, 1)), 0xFFFFFF, 1,
              Dark(plan.second, 0.5f));
        break;
    case Look::ClockFace:
    {
        // A dial with twelve marks; the hands turn over it.
        p.Add(Circle({16, 16}, 15), Gradient(plan.colour, plan.second, 1, 31), 1.4f, kInk);
        for (int i = 0; i < 12; ++i)
        {
            // Sine for x and cosine for y make the angle start at the top and run clockwise: i = 3
            // gives d = (1, 0), the mark on the right. Every third mark is longer and thicker.
            const float a = float(i) * 3.14159265f / 6;
            const V d{std::sin(a), std::cos(a)};
            const float inner = i % 3 == 0 ? 9.5f : 11;
            p.Add(Capsule(V{16, 16} + d * inner, V{16, 16} + d * 12.5f, i % 3 == 0 ? 1.1f : 0.7f), kInk);
        }
        break;
    }
    case Look::ClockHand:
        // Pointing up from the cell's centre, so that it turns about its pivot.
        p.Add(Capsule({16, 16}, {16, 29}, 1.6f), plan.colour, 0.8f, kInk);
        p.Add(Circle({16, 16}, 2.4f), kInk);
        break;
    default:
        break;
    }
    return p;
}

// --- Characters (64 units a cell, facing right, moving right)
struct Outfit
{
    uint32_t jacket, pants, helmet, board, scarf, skin;
};
// Indexed by the outfit number that a rider's cell carries in its `colour` field.
const Outfit kOutfits[3] = {
    {0xF08A24, 0x34457A, 0xF4F4F8, 0x2C9CD8, 0xE0303A, 0xF2C49A},
    {0x2EA05C, 0x5A3E2A, 0xF2D03A, 0xD04848, 0xF0E040, 0xD8A070},
    {0x8A4AD0, 0x2A2A40, 0x50C8E8, 0xF0A020, 0x60E0C0, 0xC08858},
};

// Joints of a pose, in design units.
struct Pose
{
    // The limbs ending in B are drawn before the body and those ending in F after it, so B is the
    // far side and F the near one for a figure facing right.
    V footB, kneeB, footF, kneeF, hip, shoulder, head;
    V elbowB, handB, elbowF, handF;
    bool board = true;
    // The ends of the board when a pose sets none. RidePose relies on them: its feet at y = 13
    // stand just above the board's line at 10.
    V boardA = {11, 10}, boardB = {53, 10};
    V scarfTip = {10, 40};
};

// Two capsules that share the joint b, whose round ends fill the bend at any angle. The part from
// b to c is slightly thinner and lies on top.
void Limb(Picture& p, V a, V b, V c, float r, uint32_t rgb)
{
    p.Add(Capsule(a, b, r), rgb, 1.5f);
    p.Add(Capsule(b, c, r * 0.95f), rgb, 1.5f);
}

// Layers go from far to near: scarf, far arm, far leg, board, near leg, body, head, near arm.
// Moving a statement changes what covers what. `wave` is the scarf's phase in radians and affects
// nothing else.
void DrawRider(Picture& p, const Pose& s, const Outfit& o, float wave)
{
    const uint32_t boot = 0x2A2A34, glove = 0x34343E;
    // The scarf streams behind the neck.
    const V neck = Toward(s.shoulder, s.head, 0.35f);
    const V mid = Toward(neck, s.scarfTip, 0.5f) + V{0, 2.5f * std::sin(wave)};
    p.Add(Union(Capsule(neck, mid, 2.2f), Capsule(mid, s.scarfTip + V{0, 2 * std::cos(wave)}, 1.7f)), o.scarf,
          1.4f);
    Limb(p, s.shoulder, s.elbowB, s.handB, 2.6f, Dark(o.jacket, 0.2f));
    p.Add(Circle(s.handB, 2.6f), glove, 1.2f);
    Limb(p, s.hip, s.kneeB, s.footB, 3.6f, Dark(o.pants, 0.15f));
    p.Add(Ellipse(s.footB + V{0.8f, 0}, {4, 2.6f}), boot, 1.2f);
    if (s.board)
    {
        const V along = s.boardB - s.boardA;
        // A unit vector square to the board, on the side the tips curl to. For the default board
        // from (11, 10) to (53, 10) it is (0, 1), and the tips end at (8.48, 13) and (55.52, 13).
        // The lower bound on the length avoids a division by zero when both ends coincide.
        const V up = Turned(along * (1 / std::max(Length(along), 1e-3f)), 90);
        p.Add(Union(Capsule(s.boardA, s.boardB, 2.6f),
                    Union(Capsule(s.boardA, s.boardA - along * 0.06f + up * 3, 2.2f),
                          Capsule(s.boardB, s.boardB + along * 0.06f + up * 3, 2.2f))),
              Gradient(Light(o.board, 0.3f), Dark(o.board, 0.2f), s.boardA.y - 3, s.boardA.y + 3), 1.6f,
              Dark(o.board, 0.6f));
        p.Add(Capsule(Toward(s.boardA, s.boardB, 0.15f) + up * 1.2f,
                      Toward(s.boardA, s.boardB, 0.85f) + up * 1.2f, 0.7f),
              Light(o.board, 0.6f));
    }
    Limb(p, s.hip, s.kneeF, s.footF, 3.8f, o.pants);
    p.Add(Ellipse(s.footF + V{0.8f, 0}, {4.2f, 2.8f}), boot, 1.2f);
    // Body, head and helmet with goggles.
    p.Add(Capsule(s.hip, s.shoulder, 6.2f),
          Gradient(Light(o.jacket, 0.2f), Dark(o.jacket, 0.15f), s.hip.y, s.shoulder.y), 1.6f,
          Dark(o.jacket, 0.6f));
    p.Add(Capsule(Toward(s.hip, s.shoulder, 0.2f), Toward(s.hip, s.shoulder, 0.8f), 1.4f),
          Light(o.jacket, 0.45f))
        .alpha = 0.6f;
    p.Add(Circle(s.head, 6.4f), o.skin, 1.5f);
    // The way the face looks, a quarter turn clockwise from the line between shoulder and head.
    // Upright that is to the right; for the crashed pose, whose head lies to the left of the
    // shoulder, it is almost straight up. Helmet and goggles are placed from it, so they follow
    // the head in every pose.
    const V facing = Turned(Toward(s.shoulder, s.head, 1) - s.shoulder, -90) *
                     (1 / std::max(Length(s.head - s.shoulder), 1e-3f));
    // The circle is cut by a line square to the neck, keeping what lies from half a unit below the
    // head's centre up to the crown; the face stays visible below it.
    p.Add(Within(Circle(s.head + V{-0.5f, 0.6f}, 7.2f),
                 [=](V q) { return -Dot(q - s.head - facing * 0.5f, Turned(facing, 90)) - 0.5f; }),
          Gradient(o.helmet, Dark(o.helmet, 0.2f), s.head.y - 2, s.head.y + 7), 1.5f, Dark(o.helmet, 0.65f));
    p.Add(Capsule(s.head + facing * 1.5f + Turned(facing, 90) * 0.2f,
                  s.head + facing * 6.2f + Turned(facing, 90) * 0.6f, 2),
          0x2A2E3A, 0.8f);
    p.Add(Circle(s.head + facing * 4.6f + Turned(facing, 90) * 0.9f, 1.1f), 0x9ED8FF);
    Limb(p, s.shoulder, s.elbowF, s.handF, 2.7f, o.jacket);
    p.Add(Circle(s.handF, 2.7f), glove, 1.2f);
}

// The emblems of the badge: a star riding, turning arrows spinning, a rail with sparks, dizzy
// stars after a crash, a wing flying, then a heart and a coin.
void BadgeOfPose(Picture& p, const Outfit& o, int pose)
{
    // Draws into the full 64 units around the centre; the caller sets a scale to shrink it. Two
    // discs make the ring, and the switch adds the emblem.
    const V c = {32, 32};
    p.Add(Circle(c, 27), Gradient(Light(o.jacket, 0.25f), Dark(o.jacket, 0.2f), 5, 59), 2.5f,
          Dark(o.jacket, 0.65f));
    p.Add(Circle(c, 21), Gradient(0xFFFFFF, 0xE4E8F0, 11, 53));
    const uint32_t ink = Dark(o.jacket, 0.35f);
    switch (pose)
    {
    case 1:
        p.Add(Polygon(StarPoints(c, 16, 7, 5)), ink, 1.5f);
        break;
    case 2:
        // The same half ring and arrowhead twice, the second turned by 180 degrees. At 0 the upper
        // half is kept and its head sits at the right end pointing down, so the pair reads as a
        // clockwise turn.
        for (float turn : {0.0f, 180.0f})
        {
            p.Add(Within(Cut(Circle(c, 14), Circle(c, 8.5f)),
                         [=](V q) {
                             return -Dot(Turned(q - c, turn), {0, 1});
                         }),
                  ink);
            p.Add(
                Polygon({c + Turned({8, -1}, turn), c + Turned({20, -1}, turn), c + Turned({14, -9}, turn)}),
                ink);
        }
        break;
    case 3:
        p.Add(Box(c + V{0, -4}, {17, 3}, 1.5f), ink, 1.2f);
        for (float x : {-10.0f, 0.0f, 10.0f})
            p.Add(Polygon(StarPoints(c + V{x, 6}, 5, 1.6f, 4)), 0xF0A020);
        break;
    case 4:
        // Three stars, 11 units from the centre and 120 degrees apart, each tilted 20 degrees more
        // than the one before.
        for (int i = 0; i < 3; ++i)
            p.Add(Polygon(StarPoints(c + Turned({0, 11}, i * 120.0f), 7, 2.8f, 5, i * 20.0f)), 0xF0B020, 1.2f,
                  ink);
        break;
    case 5:
        p.Add(Union(Ellipse(c + V{-3, 4}, {14, 6}, 25), Ellipse(c + V{4, -2}, {11, 5}, 15)), ink, 1.2f);
        break;
    case 6:
        // A heart from two circles and a triangle in one union, so that the outline goes around
        // the whole and not along the seams.
        p.Add(Union(Union(Circle(c + V{-6, 4}, 7), Circle(c + V{6, 4}, 7)),
                    Polygon({c + V{-12.5f, 1.5f}, c + V{12.5f, 1.5f}, c + V{0, -13}})),
              0xE03A4A, 1.2f);
        break;
    default:
        Coin(p, c, 15);
        break;
    }
}

// Riding: crouch from a deep tuck (0) to upright (1).
Pose RidePose(float c)
{
    // The feet stay put while the other joints move with c. From tuck to upright the hip rises
    // from y = 24 to 31 and the shoulder goes from (36, 35) to (31, 44), so the rider leans
    // forward when low. Arms, head and scarf hang off the shoulder and follow it.
    Pose s;
    s.footB = {23, 13};
    s.footF = {40, 13};
    s.hip = {30, 24 + 7 * c};
    s.kneeB = {27 + 2 * (1 - c), 19 + 3 * c};
    s.kneeF = {40 + 2 * (1 - c), 20 + 3 * c};
    s.shoulder = s.hip + V{5 * (1 - c) + 1, 13 - 2 * (1 - c)};
    s.head = s.shoulder + V{2.5f + 1.5f * (1 - c), 8};
    s.elbowF = s.shoulder + V{6, -3 - 2 * c};
    s.handF = s.elbowF + V{5, -1 - 2 * c};
    s.elbowB = s.shoulder + V{-6, -2};
    s.handB = s.elbowB + V{-4, -3 + 3 * c};
    s.scarfTip = s.shoulder + V{-16, 2};
    return s;
}

Picture Rider(const CellPlan& plan)
{
    Picture p;
    p.width = p.height = 64;
    // For this look `colour` is no colour but an outfit number. The clamp keeps the index inside
    // the table: the default of MakeCell, 0xFFFFFF, would pick the last outfit.
    const Outfit& o = kOutfits[std::clamp(int(plan.colour), 0, 2)];
    // A frame is mode * 8 + pose, as AddCharacterFrames numbers them: frame 19 is mode 2, pose 3,
    // a tumbling rider. Modes 0, 1 and 2 are riding, flying and falling; any other is standing or
    // a badge.
    const int mode = plan.frame / 8, pose = plan.frame % 8;
    const float wave = pose * kPi / 4;
    Pose s;
    if (mode == 0)
    {
        // Poses 0 to 4 stand up in even steps, with c = 0, 0.25, 0.5, 0.75 and 1.
        if (pose <= 4)
            s = RidePose(pose / 4.0f);
        else if (pose == 5)
        {
            // In the air: knees up, arms out.
            s = RidePose(0.4f);
            s.boardA = {12, 17};
            s.boardB = {52, 17};
            s.footB = {24, 20};
            s.footF = {40, 20};
            s.kneeB = {26, 28};
            s.kneeF = {41, 29};
            s.hip = {31, 28};
            s.shoulder = {33, 42};
            s.head = {36, 50};
            s.elbowB = {25, 46};
            s.handB = {20, 51};
            s.elbowF = {41, 47};
            s.handF = {46, 52};
            s.scarfTip = {15, 38};
        }
        else if (pose == 6)
        {
            // Spinning: tucked, a hand on the board.
            s = RidePose(0);
            s.boardA = {12, 16};
            s.boardB = {52, 16};
            s.footB = {25, 19};
            s.footF = {39, 19};
            s.hip = {29, 26};
            s.kneeB = {33, 33};
            s.kneeF = {42, 31};
            s.shoulder = {34, 37};
            s.head = {41, 43};
            s.elbowF = {43, 30};
            s.handF = {44, 20};
            s.elbowB = {27, 34};
            s.handB = {22, 30};
            s.scarfTip = {16, 44};
        }
        else
        {
            // On a rail: upright, arms out to balance.
            s = RidePose(0.8f);
            s.elbowB = s.shoulder + V{-7, 1};
            s.handB = s.elbowB + V{-6, 3};
            s.elbowF = s.shoulder + V{7, 1};
            s.handF = s.elbowF + V{6, 3};
        }
    }
    else if (mode == 1)
    {
        // Flying: lying on the board, arms ahead, bobbing over the cycle.
        const float bob = 1.5f * std::sin(wave);
        // Every joint gets the same offset, so the figure floats up and down without bending. It
        // peaks at +1.5 in pose 2 and reaches -1.5 in pose 6, and the step from pose 7 back to 0
        // continues the wave.
        s.boardA = {8, 22 + bob};
        s.boardB = {56, 22 + bob};
        s.hip = {24, 29 + bob};
        s.kneeB = {16, 28 + bob};
        s.footB = {9, 31 + bob};
        s.kneeF = {16, 29 + bob};
        s.footF = {10, 34 + bob};
        s.shoulder = {38, 31 + bob};
        s.head = {46, 35 + bob};
        s.elbowB = {44, 31 + bob};
        s.handB = {50, 31 + bob};
        s.elbowF = {45, 33 + bob};
        s.handF = {52, 35 + bob};
        s.scarfTip = {18, 42 + bob};
    }
    else if (mode == 2)
    {
        if (pose == 0)
        {
            // Crashed: flat on the back, the board off to one side.
            s.board = true;
            s.boardA = {40, 12};
            s.boardB = {60, 26};
            s.head = {9, 12};
            s.shoulder = {16, 11};
            s.hip = {30, 11};
            s.kneeB = {37, 18};
            s.footB = {44, 12};
            s.kneeF = {38, 20};
            s.footF = {46, 26};
            s.elbowB = {14, 18};
            s.handB = {10, 24};
            s.elbowF = {20, 19};
            s.handF = {24, 26};
            s.scarfTip = {6, 22};
        }
        else
        {
            // Tumbling: limbs thrown about, turning with the frame.
            s = RidePose(0.7f);
            // The board shows in poses 2, 4 and 6 only, so it seems to flip past.
            s.board = pose % 2 == 0;
            s.elbowB = s.shoulder + Turned({-7, 2}, pose * 25.0f);
            s.handB = s.elbowB + Turned({-5, 4}, pose * 25.0f);
            s.elbowF = s.shoulder + Turned({7, 3}, -pose * 30.0f);
            s.handF = s.elbowF + Turned({5, 4}, -pose * 30.0f);
            // Turns the whole picture by an eighth of a circle a pose, from 45 degrees in pose 1
            // to 315 in pose 7; the arm offsets above turn in addition to that.
            p.turn = pose * 45.0f;
        }
    }
    else if (pose > 0)
    {
        // The badge beside the rider, by pose: a small emblem in a ring of the outfit's colour.
        p.scale = 0.6f;
        // Returns without reaching DrawRider, so the cell holds the emblem alone. At a scale of
        // 0.6 the ring, 29.5 units with its outline, is drawn with a radius of 17.7.
        BadgeOfPose(p, o, pose);
        return p;
    }
    else
    {
        // Standing, the board upright at the side.
        s.board = true;
        s.boardA = {47, 6};
        s.boardB = {51, 44};
        s.footB = {26, 7};
        s.footF = {35, 7};
        s.kneeB = {27, 16};
        s.kneeF = {35, 16};
        s.hip = {31, 25};
        s.shoulder = {31, 40};
        s.head = {33, 49};
        s.elbowF = {40, 34};
        s.handF = {47, 30};
        s.elbowB = s.shoulder + V{-3, -7};
        s.handB = s.elbowB + V{-1, -7};
        s.scarfTip = {19, 36};
    }
    DrawRider(p, s, o, wave);
    return p;
}

// A face in a ring of the character's colour.
Picture Portrait(const CellPlan& plan)
{
    Picture p;
    p.width = p.height = 64;
    static const uint32_t skins[4] = {0xF2C49A, 0xD8A070, 0xC08858, 0xE8B890};
    // Four skin tones for eight portraits: numbers 0 and 4 share one and differ by the colours of
    // their cells.
    const uint32_t skin = skins[plan.frame % 4];
    p.Add(Circle({32, 32}, 30), Gradient(Light(plan.colour, 0.2f), plan.second, 2, 62), 2,
          Dark(plan.second, 0.55f));
    p.Add(Circle({32, 28}, 17), skin, 1.8f);
    p.Add(Within(Circle({32, 31}, 19), Above(31)),
          Gradient(Light(plan.second, 0.2f), Dark(plan.second, 0.2f), 30, 50), 1.8f,
          Dark(plan.second, 0.65f));
    p.Add(Capsule({21, 31}, {43, 31}, 3.4f), 0x2A2E3A, 1);
    p.Add(Circle({26, 31.5f}, 2), 0x9ED8FF);
    p.Add(Circle({38, 31.5f}, 2), 0x9ED8FF);
    // A smile: a disc with a second one, three units higher, taken out of it, limited to the lower
    // half. At the middle it runs from y = 17 to 20.
    p.Add(Within(Cut(Circle({32, 23}, 6), Circle({32, 26}, 6)), Below(23)), 0x8A2A2A);
    p.Add(Circle({22, 22}, 2.6f), Mix(skin, 0xFF6060, 0.35f)).alpha = 0.6f;
    p.Add(Circle({42, 22}, 2.6f), Mix(skin, 0xFF6060, 0.35f)).alpha = 0.6f;
    return p;
}

// --- Pickups (32 units)
Picture Pickup(const CellPlan& plan)
{
    Picture p;
    switch (plan.look)
    {
    case Look::Coin:
        Coin(p, {16, 16}, 13);
        break;
    case Look::Gem:
        // The silhouette comes first with the outline; the facets over it are translucent and have
        // none, so they tint the gradient instead of hiding it.
        p.Add(Polygon({{5, 20}, {10, 27}, {22, 27}, {27, 20}, {16, 4}}),
              Gradient(Light(plan.colour, 0.3f), plan.second, 4, 27), 1.3f, Dark(plan.second, 0.6f));
        p.Add(Polygon({{5, 20}, {27, 20}, {16, 4}}), plan.second).alpha = 0.55f;
        p.Add(Polygon({{10, 27}, {13, 20}, {19, 20}, {22, 27}}), Light(plan.colour, 0.55f)).alpha = 0.8f;
        p.Add(Polygon({{13, 20}, {19, 20}, {16, 6}}), Light(plan.colour, 0.2f)).alpha = 0.6f;
        break;
    case Look::Star:
        p.Add(Polygon(StarPoints({16, 15.5f}, 14, 6.2f, 5)), Gradient(plan.colour, plan.second, 2, 30), 1.3f,
              Dark(plan.second, 0.55f));
        p.Add(Circle({12, 19}, 2), 0xFFFFFF).alpha = 0.8f;
        break;
    case Look::Magnet:
    {
        // The parts meet without a step at y = 14: the half ring has radii of 12 and 5.5 around x
        // = 16, which gives 4 to 10.5 and 21.5 to 28, the very widths of the two legs. Changing
        // one of these numbers means changing the others.
        const Shape horseshoe =
            Union(Cut(Within(Circle({16, 14}, 12), Below(14)), Circle({16, 14}, 5.5f)),
                  Union(Box({7.25f, 21}, {3.25f, 7}, 0), Box({24.75f, 21}, {3.25f, 7}, 0)));
        p.Add(horseshoe, Gradient(plan.colour, plan.second, 2, 28), 1.3f, Dark(plan.second, 0.6f));
        p.Add(Union(Box({7.25f, 25.5f}, {3.25f, 3}, 0), Box({24.75f, 25.5f}, {3.25f, 3}, 0)),
              Gradient(0xFFFFFF, 0xA8B0BC, 22, 29));
        break;
    }
    case Look::Shield:
        p.Add(Polygon({{5, 27}, {16, 30}, {27, 27}, {26, 14}, {16, 2}, {6, 14}}),
              Gradient(plan.colour, plan.second, 2, 30), 1.4f, Dark(plan.second, 0.6f));
        p.Add(Polygon({{9, 24.5f}, {16, 26.5f}, {23, 24.5f}, {22.5f, 15}, {16, 7}, {9.5f, 15}}),
              Light(plan.colour, 0.35f))
            .alpha = 0.55f;
        p.Add(Union(Capsule({16, 22}, {16, 11}, 1.8f), Capsule({11.5f, 18}, {20.5f, 18}, 1.8f)), 0xFFFFFF);
        break;
    case Look::Boost:
        // A flame: an outer tongue with a hotter core.
        p.Add(Union(Circle({16, 11}, 9),
                    Polygon({{7.5f, 12}, {11, 24}, {14, 19}, {17, 30}, {21, 20}, {24.5f, 12}})),
              Gradient(plan.colour, plan.second, 2, 30), 1.3f, Dark(plan.second, 0.5f));
        p.Add(Union(Circle({16, 10}, 5), Polygon({{11.5f, 10}, {15, 21}, {17.5f, 15}, {20.5f, 10}})),
              Gradient(0xFFF8C0, 0xFFD040, 4, 22));
        break;
    case Look::Bonus:
        // A wrapped present.
        p.Add(Box({16, 12}, {11, 9}, 1.5f), Gradient(plan.colour, plan.second, 3, 21), 1.3f,
              Dark(plan.second, 0.6f));
        p.Add(Box({16, 22}, {13, 3}, 1.5f), Light(plan.colour, 0.15f), 1.3f);
        p.Add(Box({16, 14}, {2.5f, 11}, 0), 0xFFE060);
        p.Add(Union(Ellipse({11, 27.5f}, {5, 2.8f}, 20), Ellipse({21, 27.5f}, {5, 2.8f}, -20)), 0xFFE060,
              1.2f);
        break;
    case Look::Letter:
        // A sealed envelope.
        p.Add(Box({16, 15}, {13, 9}, 1.5f), Gradient(plan.colour, plan.second, 6, 24), 1.3f, 0x6A6A78);
        p.Add(Polygon({{3.5f, 23}, {16, 13}, {28.5f, 23}}), Dark(plan.colour, 0.12f), 1, 0x6A6A78);
        p.Add(Circle({16, 13.5f}, 2.8f), 0xD03030, 1);
        break;
    default:
        break;
    }
    return p;
}

// --- Props (64 units) and their debris (16 units)
Picture Prop(const CellPlan& plan)
{
    Picture p;
    p.width = p.height = 64;
    const uint32_t wood = 0xC08848, woodDark = 0x7A5028;
    switch (plan.look)
    {
    case Look::Rock:
        p.Add(Polygon({{6, 4}, {4, 18}, {14, 34}, {30, 40}, {46, 36}, {58, 22}, {60, 4}}),
              Gradient(plan.colour, plan.second, 4, 40), 2, Dark(plan.second, 0.6f));
        p.Add(Polygon({{14, 30}, {30, 37}, {44, 33}, {32, 28}}), Light(plan.colour, 0.3f)).alpha = 0.7f;
        p.Add(Capsule({38, 20}, {48, 12}, 0.8f), Dark(plan.second, 0.3f));
        break;
    case Look::Ramp:
        p.Add(Polygon({{2, 3}, {62, 3}, {62, 40}}), Gradient(wood, woodDark, 3, 40), 2, Dark(woodDark, 0.5f));
        // Uprights at x = 17, 32 and 47 end on the slope. It rises 37 units over 60, which is 9.25
        // for every 15, so the first ends at y = 12.25.
        for (int i = 1; i < 4; ++i)
            p.Add(Capsule({2 + i * 15.0f, 3.5f}, {2 + i * 15.0f, 3 + i * 9.25f}, 0.7f), woodDark);
        p.Add(Capsule({3, 5}, {61, 39}, 1.2f), Light(wood, 0.35f));
        break;
    case Look::Crate:
        p.Add(Box({32, 30}, {26, 26}, 2), Gradient(Light(plan.colour, 0.1f), plan.second, 4, 56), 2,
              Dark(plan.second, 0.6f));
        // The difference of the two boxes leaves a frame 6 units wide; the brace and the plank
        // lines are clipped so that they end at it.
        p.Add(Cut(Box({32, 30}, {26, 26}, 2), Box({32, 30}, {20, 20}, 1)), Dark(plan.colour, 0.15f));
        p.Add(Within(Capsule({12, 10}, {52, 50}, 3.5f), Box({32, 30}, {21, 21}, 0)), Dark(plan.colour, 0.05f),
              1.2f, Dark(plan.second, 0.5f));
        for (float y : {22.0f, 38.0f})
            p.Add(Within(Capsule({12, y}, {52, y}, 0.6f), Box({32, 30}, {20, 20}, 0)),
                  Dark(plan.second, 0.25f));
        for (V nail : {V{10, 8}, V{54, 8}, V{10, 52}, V{54, 52}})
            p.Add(Circle(nail, 1.6f), 0x5A5A60);
        break;
    case Look::Sign:
        p.Add(Box({32, 16}, {2.5f, 16}, 1), wood, 1.5f);
        p.Add(Polygon({{32, 60}, {52, 40}, {32, 20}, {12, 40}}), Gradient(plan.colour, plan.second, 20, 60),
              2, Dark(plan.second, 0.6f));
        p.Add(Polygon(ArrowPoints(0.9f, {32, 40})), 0x2A2A30);
        break;
    case Look::Tree:
        p.Add(Box({32, 8}, {4, 7}, 1), 0x7A5030, 1.5f);
        // The tiers start at y = 12, 26 and 40 and are 24 high each, so each overlaps the one
        // below by 10. They are added from the bottom up, so the upper one covers the tip beneath
        // it.
        for (int i = 0; i < 3; ++i)
        {
            const float base = 12 + i * 14.0f, half = 24 - i * 6.0f;
            p.Add(Polygon({{32 - half, base}, {32 + half, base}, {32, base + 24}}),
                  Gradient(plan.colour, plan.second, base, base + 24), 2, Dark(plan.second, 0.6f));
        }
        p.Add(Circle({24, 20}, 2), 0xFFFFFF).alpha = 0.5f;
        break;
    case Look::Fence:
        for (float x : {12.0f, 52.0f})
            p.Add(Polygon({{x - 4, 2}, {x + 4, 2}, {x + 4, 40}, {x, 45}, {x - 4, 40}}),
                  Gradient(plan.colour, plan.second, 2, 45), 1.6f, Dark(plan.second, 0.6f));
        for (float y : {14.0f, 30.0f})
            p.Add(Box({32, y}, {30, 3.5f}, 1), Gradient(plan.colour, plan.second, y - 4, y + 4), 1.6f,
                  Dark(plan.second, 0.6f));
        break;
    case Look::Barrel:
        // This union is the barrel's silhouette, and the hoops below are clipped to the same one.
        // When one is changed the other has to follow, or the hoops stick out or fall short.
        p.Add(Union(Box({32, 28}, {18, 24}, 8), Ellipse({32, 28}, {21, 22})),
              Gradient(plan.colour, plan.second, 4, 52), 2, Dark(plan.second, 0.6f));
        for (float y : {12.0f, 44.0f})
            p.Add(Within(Box({32, y}, {24, 2.5f}, 0),
                         Union(Box({32, 28}, {18, 24}, 8), Ellipse({32, 28}, {21, 22}))),
                  0x5A5A64);
        p.Add(Capsule({24, 14}, {24, 42}, 1.5f), Light(plan.colour, 0.3f)).alpha = 0.6f;
        break;
    case Look::Flag:
        p.Add(Capsule({14, 2}, {14, 60}, 2), 0xD0D4DC, 1.3f);
        p.Add(Circle({14, 61}, 2.5f), 0xFFD040, 1);
        p.Add(
            [=](V q) {
                // The cloth waves because the point is shifted up or down by a sine of its x
                // before the straight triangle is measured. One wave is about 31 units long and
                // moves the cloth by 2 units at most.
                return Polygon({{16, 58}, {56, 48}, {16, 36}})(q + V{0, 2 * std::sin(q.x * 0.2f)});
            },
            Gradient(plan.colour, plan.second, 36, 58), 1.6f, Dark(plan.second, 0.6f));
        break;
    default:
        break;
    }
    return p;
}

Picture Splinter(const CellPlan& plan)
{
    Picture p;
    p.width = p.height = 16;
    // Two outlines alternate, and each frame turns by another 40 degrees, from 0 to 280 for the
    // eight pieces, so no two look alike.
    p.turn = plan.frame * 40.0f;
    if (plan.frame % 2)
        p.Add(Polygon({{3, 6}, {12, 4}, {13, 9}, {5, 11}}), Gradient(plan.colour, plan.second, 4, 11), 1,
              Dark(plan.second, 0.6f));
    else
        p.Add(Polygon({{2, 7}, {10, 6}, {14, 8}, {10, 10}, {2, 9.5f}}),
              Gradient(plan.colour, plan.second, 6, 10), 1, Dark(plan.second, 0.6f));
    return p;
}

// --- Background strips (128 x 80 units): silhouettes that tile across, in the top 64 units, over a
// base in the silhouette's foot colour. The scene carries the base on down as an opaque quad of that
// colour, so that no sky shows under a strip however high the camera looks from.
const float kStripBase = 16;

Picture Strip(const CellPlan& plan)
{
    Picture p;
    p.width = 128;
    p.height = kStripBase + 64;
    // One full wave over the 128 units of a tile. A sine of a whole multiple of k * x has the same
    // value at both edges, so the hills join up when strips stand side by side; other multiples
    // would leave a step.
    const float k = 2 * kPi / 128;
    std::function<float(float)> height;
    switch (plan.look)
    {
    case Look::FarHills:
        // Stays between 20 and 48 units above the base, as the sines add at most 14 either way.
        height = [=](float x) { return 34 + 9 * std::sin(k * x) + 5 * std::sin(3 * k * x + 1); };
        break;
    case Look::NearHills:
        height = [=](float x) { return 26 + 8 * std::sin(2 * k * x + 0.5f) + 4 * std::sin(5 * k * x); };
        break;
    case Look::Dunes:
        // The power acts on a value from 0 to 1 and presses the low parts down, which leaves broad
        // hollows between narrower crests, two to a tile.
        height = [=](float x)
        { return 24 + 10 * std::pow(0.5f + 0.5f * std::sin(2 * k * x), 1.6f) + 3 * std::sin(7 * k * x); };
        break;
    default:
        height = [=](float x)
        {
            // Three triangular peaks to a tile, t running from 0 to 1 across each. The added 3
            // keeps the argument positive for the gutter's samples left of 0, where fmod would
            // otherwise return a negative value.
            const float t = std::fmod(x / 128 * 3 + 3, 1.0f);
            // The sway has one and a half waves to a tile and would not match at the edges by
            // itself. It is multiplied by zero there, since t is 0, so both edges stand at 18.
            return 18 + 40 * (1 - std::fabs(t * 2 - 1)) * (0.75f + 0.25f * std::sin(k * x * 3 / 2 + 0.4f));
        };
        break;
    }
    // The vertical distance to the ridge, cut to 0.7 as a rough allowance for slopes. The factor
    // changes no sign, so the filled area is the same without it.
    const Shape ground = [=](V q) { return (q.y - kStripBase - height(q.x)) * 0.7f; };
    // Below the base height the gradient has reached its lower end, so the whole base is plain
    // plan.second.
    p.Add(ground, Gradient(plan.colour, plan.second, kStripBase, kStripBase + 58));
    // Peaks get snow above a fixed height of 58, which only their upper parts reach; the other
    // strips get a faint light band, 2.5 units deep, that follows the ridge.
    if (plan.look == Look::Peaks)
        p.Add(Within(ground, Above(kStripBase + 42)),
              Gradient(0xFFFFFF, 0xDDE6F2, kStripBase + 42, kStripBase + 58))
            .alpha = 0.95f;
    else
        p.Add(Within(ground, [=](V q) { return kStripBase + height(q.x) - 2.5f - q.y; }),
              Light(plan.colour, 0.25f))
            .alpha = 0.35f;
    return p;
}

// A small repeatable random sequence, for scattering tufts and stones.
struct Scatter
{
    // The seed, and then the last value drawn. Each draw depends on the ones before it, so adding
    // or removing a call shifts every later position.
    uint32_t state;
    float Next(float low, float high)
    {
        // Wraps modulo 2^32, which is well defined for unsigned arithmetic. The upper 24 bits are
        // used; they fit a float exactly and give a fraction from 0 up to just below 1.
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * float(state >> 8) / float(1 << 24);
    }
};

// A shape repeated one tile to each side, so the picture tiles across (and up, when `both`).
Shape Tiled(Shape shape, float width, float height, bool both)
{
    // Measures the shape and its copies one tile away and takes the nearest. A stone at x = 126
    // that reaches 4 units further right therefore also shows at the left edge, up to x = 2. The
    // shape must be smaller than a tile, as copies further off are not looked at.
    return [=](V p)
    {
        float d = std::min({shape(p), shape(p - V{width, 0}), shape(p + V{width, 0})});
        if (both)
            d = std::min({d, shape(p - V{0, height}), shape(p + V{0, height})});
        return d;
    };
}

// The ground's surface, tiling: the strip along the ground's top shows it from the riding line
// (its top row) toward the viewer: a band of grass with blades, a wavy grass edge over a dark rim,
// then earth with stones and layers, darker with depth.
Picture Ground(const CellPlan& plan)
{
    Picture p;
    p.width = p.height = 128;
    const float k = 2 * kPi / 128;
    // The box reaches 16 units beyond the tile on each side, so its edge is never in view; only
    // the gradient shows.
    p.Add(Box({64, 64}, {80, 80}, 0), Gradient(plan.colour, Dark(plan.colour, 0.4f), 0, 104));
    for (int band = 0; band < 3; ++band)
    {
        const float y = 22 + band * 26.0f;
        p.Add([=](V q) { return std::fabs(q.y - y - 3 * std::sin(k * (band + 1) * q.x + band)) - 1.6f; },
              Dark(plan.colour, 0.15f + 0.05f * band))
            .alpha = 0.5f;
    }
    Scatter scatter{11};
    for (int i = 0; i < 22; ++i)
    {
        // Values inside braces are evaluated left to right, so x is drawn before y; as arguments
        // of an ordinary call their order would be open and the picture could differ between
        // compilers.
        const V at = {scatter.Next(0, 128), scatter.Next(6, 92)};
        const V size = {scatter.Next(1.8f, 4.5f), scatter.Next(1.2f, 3)};
        p.Add(Tiled(Ellipse(at, size, scatter.Next(-30, 30)), 128, 128, true),
              Gradient(Light(plan.second, 0.2f), Dark(plan.second, 0.2f), at.y - size.y, at.y + size.y), 0.8f,
              Dark(plan.second, 0.5f));
    }
    // The edge between grass and earth, 4 and 9 whole waves to a tile, between y = 98 and 106.
    const auto lip = [=](float x)
    { return 102 + 2.5f * std::sin(4 * k * x) + 1.5f * std::sin(9 * k * x + 1); };
    // The rim is filled from 2.2 units below the edge upwards, and the grass then covers all of it
    // above the edge. What stays visible is the thin dark line; in the opposite order the rim
    // would hide the grass.
    p.Add([=](V q) { return lip(q.x) - 2.2f - q.y; }, Dark(plan.colour, 0.6f));
    p.Add([=](V q) { return lip(q.x) - q.y; }, Gradient(0x8AD860, 0x3E9A34, 100, 128));
    for (int i = 0; i < 40; ++i)
    {
        // Roots lie below 122 and tips at most 5 higher, so with the radius of 0.7 a blade ends
        // under 128. That is why the blades are tiled sideways but not upwards.
        const V root = {scatter.Next(0, 128), scatter.Next(106, 122)};
        const V tip = root + V{scatter.Next(-2, 2), scatter.Next(3, 5)};
        p.Add(Tiled(Capsule(root, tip, 0.7f), 128, 128, false), i % 2 ? 0xA8E878 : 0x2E7A2E).alpha = 0.8f;
    }
    return p;
}

Picture Cloud(const CellPlan& plan)
{
    Picture p;
    p.width = 64;
    p.height = 32;
    // Even and odd frames push the second and fourth puffs opposite ways, and the second puff
    // shrinks from 10 to 8.2 over the four frames, so the clouds differ while sharing a base.
    const float shift = (plan.frame % 2 ? 3.0f : -3.0f);
    Shape puff = Box({32, 10}, {24, 5}, 5);
    const V puffs[4] = {{16, 12}, {28 + shift, 17}, {40, 15}, {50 - shift, 11}};
    const float sizes[4] = {7, 10 - plan.frame * 0.6f, 8.5f, 6.5f};
    // All puffs go into one shape before it is added, so the outline follows the cloud's rim and
    // doesn't cross its inside.
    for (int i = 0; i < 4; ++i)
        puff = Union(puff, Circle(puffs[i], sizes[i]));
    p.Add(puff, Gradient(0xFFFFFF, plan.second, 5, 24), 1.2f, Mix(plan.second, 0x8090B0, 0.4f));
    p.Add(Within(puff, Below(8)), plan.second).alpha = 0.5f;
    return p;
}

Picture Glint(const CellPlan& plan)
{
    Picture p;
    p.width = p.height = 16;
    const V c = {8, 8};
    switch (plan.look)
    {
    case Look::Sparkle:
        // The halo's opacity falls evenly from 0.5 at the centre to 0 at its rim, so the disc has
        // no visible edge; the solid star lies over it.
        p.Add(Circle(c, 7.5f), plan.second).fade = [=](V q) { return 0.5f * (1 - Length(q - c) / 7.5f); };
        p.Add(Polygon(StarPoints(c, 7.5f, 1.6f, 4)), Gradient(0xFFFFFF, plan.second, 1, 15));
        break;
    case Look::Dot:
        p.Add(Circle(c, 6), plan.colour).fade = [=](V q) { return 0.5f * (1 - Length(q - c) / 6); };
        p.Add(Circle(c, 2.2f), plan.colour);
        break;
    case Look::Twinkle:
        // A fainter star turned by 45 degrees behind the main one fills the gaps between its four
        // points.
        p.Add(Polygon(StarPoints(c, 7, 1.3f, 4, 45)), plan.second).alpha = 0.7f;
        p.Add(Polygon(StarPoints(c, 7.5f, 1.5f, 4)), Gradient(plan.colour, plan.second, 1, 15));
        break;
    default:
        // Opacity falls off faster than linearly from full at the centre. The max keeps the base
        // of pow from going below 0, since a negative base with a fractional exponent gives NaN.
        p.Add(Circle(c, 7.8f), plan.colour).fade = [=](V q)
        { return std::pow(std::max(0.0f, 1 - Length(q - c) / 7.8f), 1.5f); };
        p.Add(Circle(c, 3), 0xFFFFFF).fade = [=](V q) { return 1 - Length(q - c) / 3; };
        break;
    }
    return p;
}

// --- Creatures
// A woolly critter: walk frames swing the legs, then standing, looking round, bleating, half lying
// and lying.
Picture Critter(const CellPlan& plan)
{
    Picture p;
    const uint32_t wool = plan.colour, face = 0x3A3438, legs = 0x2E2A2E;
    const int frame = plan.frame;
    float legLength = 7, bodyY = 15, headY = 18, headX = 25, headTurn = 0;
    float swing = 0, bob = 0;
    bool lying = false, mouth = false, front = false;
    // Frames 0 to 7 walk. Frame 8 has no branch and so stands with the values set above; 9 to 12
    // are the special poses. GameSheetPlans lists the names in this same order.
    if (frame < 8)
    {
        // The walk: legs swinging in pairs, the body bobbing twice a stride.
        swing = std::sin(frame * kPi / 4);
        bob = 0.7f * std::cos(frame * kPi / 4);
        bodyY += bob;
        headY += bob + 0.6f * std::sin(frame * kPi / 4);
    }
    else if (frame == 9)
        front = true;
    else if (frame == 10)
        mouth = true, headY = 21, headTurn = 25;
    else if (frame == 11)
        legLength = 3.5f, bodyY = 11.5f, headY = 14;
    else if (frame == 12)
        lying = true, bodyY = 8, headY = 8, headX = 26, headTurn = -15;
    // Subtracting the bob again keeps the feet on the ground while the body moves: 15 - 7 - 4 = 4
    // in every walk frame. Half lying gives 11.5 - 3.5 - 4, the same 4.
    const float footY = bodyY - bob - legLength - 4;
    if (!lying)
    {
        // The far pair swings against the near pair, and both are added before the fleece, which
        // hides the tops of the legs.
        for (float x : {9.0f, 20.0f})
            p.Add(Capsule({x, bodyY - 2}, {x - 2.5f * swing, footY + 1}, 1.5f), Dark(legs, 0.2f), 1);
        for (float x : {12.0f, 23.0f})
            p.Add(Capsule({x, bodyY - 2}, {x + 2.5f * swing, footY + 1}, 1.6f), legs, 1);
    }
    // One union of the body and five puffs, so that the woolly rim gets a single outline.
    Shape fleece = Ellipse({15, bodyY}, {11, 6.5f});
    for (V puff : {V{7, bodyY + 2}, V{12, bodyY + 5}, V{18, bodyY + 5}, V{23, bodyY + 2}, V{5, bodyY - 2}})
        fleece = Union(fleece, Circle(puff, 3.6f));
    p.Add(fleece, Gradient(wool, plan.second, bodyY - 7, bodyY + 8), 1.2f, Dark(plan.second, 0.5f));
    const V head = {headX, headY};
    if (front)
    {
        p.Add(Ellipse(head + V{-1, 0}, {4.5f, 5}), face, 1);
        p.Add(Ellipse(head + V{-6, 2}, {2.6f, 1.2f}, 20), face, 0.8f);
        p.Add(Ellipse(head + V{4, 2}, {2.6f, 1.2f}, -20), face, 0.8f);
        p.Add(Circle(head + V{-2.8f, 1}, 1), 0xFFFFFF);
        p.Add(Circle(head + V{0.8f, 1}, 1), 0xFFFFFF);
    }
    else
    {
        p.Add(Ellipse(head, {5, 3.5f}, -20 + headTurn), face, 1);
        p.Add(Ellipse(head + V{-3.5f, 2.5f}, {2.6f, 1.2f}, 30), face, 0.8f);
        p.Add(Circle(head + V{1.2f, 1.4f}, 1.1f), 0xFFFFFF);
        if (mouth)
            p.Add(Ellipse(head + V{3.5f, -1.4f}, {1.4f, 1}), 0xD05050);
    }
    // Added after the head, so that the tuft of wool lies over it in both views.
    p.Add(Circle(head + V{-3, 3.8f}, 2.6f), wool, 0.9f);
    return p;
}

// A perching bird: sitting, then three wing beats.
Picture Percher(const CellPlan& plan)
{
    Picture p;
    const uint32_t body = plan.colour, dark = plan.second;
    const bool sitting = plan.frame == 0;
    // The wing's angle in degrees: 55 up, 5 nearly level, 45 down. A sitting bird has a folded
    // wing instead, drawn at the end.
    const float wing = sitting ? 0 : (plan.frame == 1 ? 55.0f : plan.frame == 2 ? 5.0f : -45.0f);
    const V centre = sitting ? V{15, 13} : V{15, 16};
    if (sitting)
    {
        p.Add(Union(Capsule({14, 7}, {13, 3}, 0.7f), Capsule({18, 7}, {18, 3}, 0.7f)), 0xE09030);
        p.Add(Polygon({{6, 12}, {1, 5}, {5, 5}, {10, 10}}), dark, 1);
    }
    else
        p.Add(Polygon({{7, 16}, {1, 13}, {1, 19}}), dark, 1);
    // A wing from the shoulder at an angle: up, level or down with the beat.
    const V pivot = centre + V{1, 2};
    // The ellipse's centre lies 6.5 units behind the shoulder and its half length is 7.5, so it
    // always overlaps the joint by one unit. The wing points left, so a negative angle raises it:
    // -55 puts the centre about 5.3 units above the shoulder.
    auto wingShape = [=](float angle) {
        return Ellipse(pivot + Turned({-6.5f, 0}, angle), {7.5f, 2.6f}, angle);
    };
    // The far wing comes before the body, darker and raised by 12 degrees more, so that it shows
    // past the near one.
    if (!sitting)
        p.Add(wingShape(-wing - 12), Dark(body, 0.3f), 1, Dark(dark, 0.4f));
    p.Add(Ellipse(centre, sitting ? V{8, 6.5f} : V{9, 5}, sitting ? 10.0f : 0.0f),
          Gradient(Light(body, 0.15f), dark, centre.y - 6, centre.y + 6), 1.2f, Dark(dark, 0.5f));
    p.Add(Ellipse(centre + V{1.5f, -2.2f}, {4.5f, 2.6f}), Light(body, 0.55f)).alpha = 0.8f;
    const V head = centre + (sitting ? V{6, 6.5f} : V{9, 2});
    p.Add(Circle(head, 4), Gradient(Light(body, 0.1f), dark, head.y - 4, head.y + 4), 1.1f, Dark(dark, 0.5f));
    p.Add(Polygon({head + V{3, 1.5f}, head + V{7.5f, 0}, head + V{3, -1.5f}}), 0xF0A020, 0.8f, 0x7A4A08);
    p.Add(Circle(head + V{1.3f, 1.2f}, 1.1f), 0xFFFFFF);
    p.Add(Circle(head + V{1.6f, 1.2f}, 0.55f), 0x101018);
    if (sitting)
        p.Add(Ellipse(centre + V{-1, 1}, {5.5f, 3.2f}, 15), Dark(body, 0.25f), 0.9f, Dark(dark, 0.4f));
    else
        p.Add(wingShape(-wing), Dark(body, 0.05f), 1, Dark(dark, 0.4f));
    return p;
}

// A wolf-like pursuer (64 x 32 units): eight gallop frames, then standing.
Picture Pursuer(const CellPlan& plan)
{
    Picture p;
    p.width = 64;
    p.height = 32;
    const uint32_t fur = plan.colour, dark = plan.second;
    // Frames 0 to 7 are one stride in steps of 45 degrees, 8 and above stand still, with reach and
    // lift at 0.
    const bool standing = plan.frame >= 8;
    const float phase = plan.frame * kPi / 4;
    const float reach = standing ? 0 : std::sin(phase), lift = standing ? 0 : std::cos(phase);
    const float bodyY = standing ? 16 : 16 + 1.5f * lift;
    // Legs: the far pair darker, behind the body.
    const V hip = {18, bodyY - 2}, shoulder = {40, bodyY - 2};
    // Swing moves the knee by 5 units and the paw by another 4 and lifts the paw by up to 1.5: at
    // 1 the paw is 8 units ahead of the top and 8.5 below it. At 0 it hangs 10 below, so a
    // standing animal's paws are at y = 4.
    auto leg = [&](V top, float swing, uint32_t rgb)
    {
        const V knee = top + V{swing * 5, -5};
        const V paw = knee + V{swing * 4 - 1, -5 + std::max(0.0f, std::fabs(swing)) * 1.5f};
        p.Add(Union(Capsule(top, knee, 2.4f), Capsule(knee, paw, 1.8f)), rgb, 1, Dark(dark, 0.5f));
        p.Add(Ellipse(paw + V{1, 0}, {2.4f, 1.4f}), Dark(rgb, 0.3f));
    };
    // The far legs move against the near ones and a little less, and the hind pair against the
    // front pair. So the far hind leg goes with the near front leg, diagonal pairs as in a trot.
    leg(hip + V{2, 0}, -reach * 0.8f, Dark(fur, 0.3f));
    leg(shoulder + V{2, 0}, reach * 0.8f, Dark(fur, 0.3f));
    // Tail, body, chest.
    p.Add(Capsule({10, bodyY + 2}, {2, bodyY + 6 + 2 * lift}, 2.2f), Dark(fur, 0.1f), 1, Dark(dark, 0.5f));
    p.Add(Union(Ellipse({29, bodyY + 1}, {17, 7}), Ellipse({40, bodyY + 2}, {8, 8})),
          Gradient(Light(fur, 0.15f), dark, bodyY - 7, bodyY + 9), 1.3f, Dark(dark, 0.55f));
    p.Add(Ellipse({30, bodyY - 2.5f}, {12, 2.8f}), Light(fur, 0.45f)).alpha = 0.6f;
    leg(hip, reach, fur);
    leg(shoulder, -reach, fur);
    // Head with ears, snout, open jaw and eye.
    const V head = standing ? V{49, bodyY + 10} : V{50, bodyY + 6};
    p.Add(Polygon({head + V{-4, 3}, head + V{-1, 9}, head + V{1, 3}}), dark, 1);
    p.Add(Union(Circle(head, 5.5f),
                Polygon({head + V{2, 3.5f}, head + V{12, 0.5f}, head + V{12, -1.5f}, head + V{2, -2.5f}})),
          Gradient(Light(fur, 0.1f), dark, head.y - 5, head.y + 5), 1.2f, Dark(dark, 0.55f));
    p.Add(Polygon({head + V{1, -2.5f}, head + V{10, -2.5f}, head + V{9, -5.5f}, head + V{1, -5}}),
          Dark(fur, 0.15f), 1, Dark(dark, 0.55f));
    p.Add(Polygon({head + V{4, -2.6f}, head + V{5, -1}, head + V{6, -2.6f}, head + V{7.5f, -1},
                   head + V{8.5f, -2.6f}}),
          0xFFFFFF);
    p.Add(Circle(head + V{12, -0.5f}, 1.3f), 0x1A1A1A);
    p.Add(Circle(head + V{1.5f, 1.8f}, 1.4f), 0xFFE040);
    p.Add(Circle(head + V{1.8f, 1.8f}, 0.6f), 0x101010);
    return p;
}

// Chooses the drawing function for a look. Whatever is not listed, buttons and panels for
// instance, goes to Interface, so a new look for another function needs a case here or its cell
// stays empty.
Picture PictureOf(const CellPlan& plan)
{
    switch (plan.look)
    {
    case Look::Rider:
        return Rider(plan);
    case Look::Portrait:
        return Portrait(plan);
    case Look::Gem:
    case Look::Magnet:
    case Look::Shield:
    case Look::Boost:
    case Look::Bonus:
    case Look::Letter:
        return Pickup(plan);
    case Look::Rock:
    case Look::Ramp:
    case Look::Crate:
    case Look::Sign:
    case Look::Tree:
    case Look::Fence:
    case Look::Barrel:
    case Look::Flag:
        return Prop(plan);
    case Look::Splinter:
        return Splinter(plan);
    case Look::FarHills:
    case Look::NearHills:
    case Look::Dunes:
    case Look::Peaks:
        return Strip(plan);
    case Look::Ground:
        return Ground(plan);
    case Look::Cloud:
        return Cloud(plan);
    case Look::Sparkle:
    case Look::Dot:
    case Look::Twinkle:
    case Look::Glow:
        return Glint(plan);
    case Look::Critter:
        return Critter(plan);
    case Look::Percher:
        return Percher(plan);
    case Look::Pursuer:
        return Pursuer(plan);
    default:
        return Interface(plan);
    }
}

// `frame` means what the look's own function makes of it, a pose, a variant or nothing. `colour`
// and `second` are colours except for the rider. `border` is in pixels of the cell and ends up in
// the sprite's record.
CellPlan MakeCell(const std::string& name, Look look, uint32_t colour = 0xFFFFFF, uint32_t second = 0x808080,
                  int frame = 0, int border = 0)
{
    CellPlan cell;
    cell.name = name;
    cell.look = look;
    cell.colour = colour;
    cell.second = second;
    cell.frame = frame;
    cell.border = border;
    return cell;
}

SheetPlan MakeSheet(const std::string& name, int width, int height, int columns)
{
    SheetPlan sheet;
    sheet.name = name;
    sheet.cellWidth = width;
    sheet.cellHeight = height;
    sheet.columns = columns;
    return sheet;
}

// A character's frames: one row per mode (ride, flight, fall, stand), one column per pose.
void AddCharacterFrames(SheetPlan& sheet, int outfit)
{
    // The names follow the order of the modes in Rider, and the row per mode comes out only in a
    // sheet of 8 columns: "Fall_3" is cell and frame 2 * 8 + 3 = 19.
    const char* const modes[] = {"Ride", "Flight", "Fall", "Stand"};
    for (int mode = 0; mode < 4; ++mode)
        for (int pose = 0; pose < 8; ++pose)
            sheet.cells.push_back(MakeCell(std::string(modes[mode]) + "_" + std::to_string(pose), Look::Rider,
                                           uint32_t(outfit), 0, mode * 8 + pose));
}

void AppendBytes(std::string& out, const uint8_t* bytes, size_t count)
{
    char number[8];
    for (size_t i = 0; i < count; ++i)
    {
        // 32 numbers to a line. A comma goes before each number but the first, so none is left at
        // the end.
        if (i % 32 == 0)
            out += i == 0 ? "\n        " : ",\n        ";
        else
            out += ", ";
        std::snprintf(number, sizeof(number), "%u", bytes[i]);
        out += number;
    }
}
} // namespace

// A sheet's place in this list fixes its texture id and a cell's place its sprite id: UIAtlas is
// 1000 and its Button 1001, CharacterHigh 2000, Ground 18000. New sheets belong at the end and new
// cells at the end of their sheet, or the ids behind them move.
std::vector<SheetPlan> GameSheetPlans()
{
    std::vector<SheetPlan> sheets;

    SheetPlan ui = MakeSheet("UIAtlas", 32, 32, 8);
    ui.cells = {
        MakeCell("Button", Look::Button, 0x7AD4FF, 0x2070C0, 0, 10),
        MakeCell("ButtonPressed", Look::ButtonPressed, 0x3A88D0, 0x184C8C, 0, 10),
        MakeCell("ButtonGreen", Look::Button, 0x9CF070, 0x2E9A30, 0, 10),
        MakeCell("Panel", Look::Panel, 0xFFF4D8, 0xE8CC94, 0, 12),
        MakeCell("PopupBox", Look::PopupBox, 0xFFFFFF, 0xD4E0EE, 0, 12),
        MakeCell("Arrow", Look::Arrow),
        MakeCell("StarFull", Look::Star, 0xFFF060, 0xF0A000),
        MakeCell("StarEmpty", Look::StarEmpty, 0x9A9AA4, 0x5A5A64),
        MakeCell("BadgeGold", Look::Badge, 0xFFE070, 0xC08A00),
        MakeCell("BadgeSilver", Look::Badge, 0xF4F4F8, 0x8A929C),
        MakeCell("BadgeBronze", Look::Badge, 0xF0B070, 0x905020),
        MakeCell("ToggleOn", Look::ToggleOn, 0x8AF08A, 0x249A24),
        MakeCell("ToggleOff", Look::ToggleOff, 0xB8B8C0, 0x64646C),
        MakeCell("BarFull", Look::BarFull, 0xFFA040, 0xD04800, 0, 8),
        MakeCell("BarEmpty", Look::BarEmpty, 0x5A5A62, 0x34343A, 0, 8),
        MakeCell("RowA", Look::Row, 0xFCFCFC, 0xECECEC, 0, 8),
        MakeCell("RowB", Look::Row, 0xE6F0FA, 0xD4E0EC, 0, 8),
        MakeCell("Coin", Look::Coin),
        MakeCell("Close", Look::BackButton, 0xFF8A7A, 0xC83030),
        MakeCell("Lock", Look::Lock, 0xF0C040, 0xA07010),
        MakeCell("Pause", Look::PauseButton, 0x7AD4FF, 0x2070C0),
        MakeCell("ClockFace", Look::ClockFace, 0xFFFFFF, 0xDCE4EE),
        MakeCell("ClockHand", Look::ClockHand, 0x2A2438),
        MakeCell("ButtonFly", Look::Button, 0xFFC878, 0xE06A10, 0, 10),
    };
    sheets.push_back(ui);

    SheetPlan high = MakeSheet("CharacterHigh", 64, 64, 8);
    AddCharacterFrames(high, 0);
    sheets.push_back(high);
    // The same 32 frames as the high sheet in the same order, so one cell index names the same
    // pose in both.
    SheetPlan low = MakeSheet("CharacterLow", 32, 32, 8);
    AddCharacterFrames(low, 0);
    sheets.push_back(low);

    SheetPlan pickups = MakeSheet("Pickups", 32, 32, 8);
    pickups.cells = {
        MakeCell("Coin", Look::Coin),
        MakeCell("Gem", Look::Gem, 0x90FFFF, 0x1A80C8),
        MakeCell("Star", Look::Star, 0xFFF080, 0xF0B000),
        MakeCell("Magnet", Look::Magnet, 0xFF6060, 0xB02020),
        MakeCell("Shield", Look::Shield, 0x90B8FF, 0x2E50C0),
        MakeCell("Boost", Look::Boost, 0xFFB040, 0xE04800),
        MakeCell("Bonus", Look::Bonus, 0xE080FF, 0x8A20C0),
        MakeCell("Letter", Look::Letter, 0xFFFFFF, 0xD8DCE4),
    };
    sheets.push_back(pickups);

    SheetPlan props = MakeSheet("Props", 64, 64, 4);
    props.cells = {
        MakeCell("Rock", Look::Rock, 0xB0A494, 0x62584C),
        MakeCell("Ramp", Look::Ramp),
        MakeCell("Crate", Look::Crate, 0xD09858, 0x7A4C20),
        MakeCell("Sign", Look::Sign, 0xFFE060, 0xD09A20),
        MakeCell("Tree", Look::Tree, 0x5CC05C, 0x1E6A2A),
        MakeCell("Fence", Look::Fence, 0xE8D8B8, 0x9A7A54),
        MakeCell("Barrel", Look::Barrel, 0xB86A34, 0x6A3414),
        MakeCell("Flag", Look::Flag, 0xFF4A40, 0xA01818),
    };
    sheets.push_back(props);

    SheetPlan debris = MakeSheet("Debris", 16, 16, 8);
    for (int i = 0; i < 8; ++i)
        debris.cells.push_back(MakeCell("Piece_" + std::to_string(i), Look::Splinter, 0xD09858, 0x7A4C20, i));
    sheets.push_back(debris);

    SheetPlan background = MakeSheet("Background", 128, 80, 4);
    // Two more pixels of the picture around each cell, so that filtered sampling at a strip's edge
    // finds the strip going on and not a neighbour or empty space. The sheet becomes (128 + 4) * 4
    // = 528 by 84 pixels.
    background.gutter = 2;
    background.tightMeshes = true;
    background.cells = {
        MakeCell("FarHills", Look::FarHills, 0xA4B8DC, 0x7088B4),
        MakeCell("NearHills", Look::NearHills, 0x7CC070, 0x3A7A3A),
        MakeCell("Dunes", Look::Dunes, 0xF4D898, 0xC89A58),
        MakeCell("Peaks", Look::Peaks, 0xB8C4D8, 0x6A7890),
    };
    sheets.push_back(background);

    SheetPlan clouds = MakeSheet("Clouds", 64, 32, 4);
    // Each cloud's shade is a step darker. Subtracting whole colours works because no channel runs
    // below zero: for i = 3, 0xD0D8E8 - 0x12120C = 0xBEC6DC.
    for (int i = 0; i < 4; ++i)
        clouds.cells.push_back(MakeCell("Cloud_" + std::to_string(i), Look::Cloud, 0xFFFFFF,
                                        0xD0D8E8 - uint32_t(i) * 0x060604, i));
    sheets.push_back(clouds);

    SheetPlan stars = MakeSheet("Stars", 16, 16, 4);
    stars.cells = {MakeCell("Bright", Look::Sparkle, 0xFFFFFF, 0xFFF0A0),
                   MakeCell("Dim", Look::Dot, 0xD0D8FF, 0x8090C0),
                   MakeCell("Twinkle", Look::Twinkle, 0xFFFFE8, 0xE0E0A0),
                   MakeCell("Glow", Look::Glow, 0xFFF0C0, 0xFFC060)};
    sheets.push_back(stars);

    SheetPlan portraits = MakeSheet("Portraits", 64, 64, 4);
    const uint32_t rings[8][2] = {{0xFFC890, 0xF08A24}, {0x9CE0A8, 0x2EA05C}, {0xC8A0F0, 0x8A4AD0},
                                  {0xFFB0D0, 0xC05080}, {0x8FD0FF, 0x3070B0}, {0xFFE080, 0xC09020},
                                  {0xB0F0E0, 0x30A090}, {0xC8C8D0, 0x60606C}};
    for (int i = 0; i < 8; ++i)
        portraits.cells.push_back(
            MakeCell("Portrait_" + std::to_string(i), Look::Portrait, rings[i][0], rings[i][1], i));
    sheets.push_back(portraits);

    // The creatures: walk cycles first, then the poses the scripts name by index.
    SheetPlan critter = MakeSheet("Critter", 32, 32, 8);
    // One counter runs on through both loops, so the named poses get frames 8 to 12, which Critter
    // tests for by number.
    int frame = 0;
    for (int i = 0; i < 8; ++i)
        critter.cells.push_back(
            MakeCell("Walk_" + std::to_string(i), Look::Critter, 0xFAFAF2, 0xB8B8A8, frame++));
    for (const char* pose : {"Stand", "LookAround", "Bleat", "HalfLying", "Lying"})
        critter.cells.push_back(MakeCell(pose, Look::Critter, 0xFAFAF2, 0xB8B8A8, frame++));
    sheets.push_back(critter);

    SheetPlan percher = MakeSheet("Percher", 32, 32, 4);
    percher.cells.push_back(MakeCell("Sit", Look::Percher, 0x5A70B8, 0x182848, 0));
    for (int i = 1; i < 4; ++i)
        percher.cells.push_back(MakeCell("Flap_" + std::to_string(i), Look::Percher, 0x5A70B8, 0x182848, i));
    sheets.push_back(percher);

    SheetPlan pursuer = MakeSheet("Pursuer", 64, 32, 8);
    for (int i = 0; i < 8; ++i)
        pursuer.cells.push_back(MakeCell("Run_" + std::to_string(i), Look::Pursuer, 0x9A7050, 0x4A2E1A, i));
    // The ninth cell of an 8-column sheet, so this sheet has a second row with one cell in it.
    // Frame 8 is what Pursuer takes as standing.
    pursuer.cells.push_back(MakeCell("Stand", Look::Pursuer, 0x9A7050, 0x4A2E1A, 8));
    sheets.push_back(pursuer);

    // The other characters' sheets, at the same two tiers as the rider's.
    for (int outfit = 1; outfit <= 2; ++outfit)
    {
        // The name counts from 1 and the outfit from 0, so outfit 1 is drawn into CharacterHigh2.
        SheetPlan otherHigh = MakeSheet("CharacterHigh" + std::to_string(outfit + 1), 64, 64, 8);
        AddCharacterFrames(otherHigh, outfit);
        sheets.push_back(otherHigh);
        SheetPlan otherLow = MakeSheet("CharacterLow" + std::to_string(outfit + 1), 32, 32, 8);
        AddCharacterFrames(otherLow, outfit);
        sheets.push_back(otherLow);
    }

    SheetPlan ground = MakeSheet("Ground", 128, 128, 1);
    ground.repeat = true;
    ground.cells = {MakeCell("Surface", Look::Ground, 0xA8774A, 0x9A9088)};
    sheets.push_back(ground);
    return sheets;
}

std::vector<Sheet> DrawSheets(const std::vector<SheetPlan>& plans)
{
    std::vector<Sheet> sheets;
    for (const SheetPlan& plan : plans)
    {
        Sheet sheet;
        sheet.name = plan.name;
        sheet.repeat = plan.repeat;
        sheet.tightMeshes = plan.tightMeshes;
        // Rounds up, so that a part-filled row gets its space: 9 cells in 8 columns give (9 + 7) /
        // 8 = 2. The number of columns must be above 0.
        const int rows = (int(plan.cells.size()) + plan.columns - 1) / plan.columns;
        const int g = plan.gutter;
        sheet.width = (plan.cellWidth + 2 * g) * plan.columns;
        sheet.height = (plan.cellHeight + 2 * g) * rows;
        // Starts as transparent black, which Render relies on for the pixels that no layer covers.
        sheet.pixels.assign(size_t(sheet.width) * sheet.height * 4, 0);
        for (size_t i = 0; i < plan.cells.size(); ++i)
        {
            Cell cell;
            cell.name = plan.cells[i].name;
            cell.index = int(i);
            // Steps by the cell with both its gutters and then past the first one, so x and y mark
            // the cell proper. For Background cell 1 starts at x = 132 + 2 = 134.
            cell.x = int(i) % plan.columns * (plan.cellWidth + 2 * g) + g;
            cell.y = int(i) / plan.columns * (plan.cellHeight + 2 * g) + g;
            cell.width = plan.cellWidth;
            cell.height = plan.cellHeight;
            cell.border = plan.cells[i].border;
            Render(sheet, cell, PictureOf(plan.cells[i]), g);
            sheet.cells.push_back(cell);
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

bool WritePng(const Sheet& sheet, const std::string& path, std::string& error)
{
    png_image image = {};
    // The rest of the struct has to be zero and the version set before libpng's simplified
    // interface is called.
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(sheet.width);
    image.height = png_uint_32(sheet.height);
    image.format = PNG_FORMAT_RGBA;
    // The first 0 keeps the samples at 8 bits; the second is the row stride and stands for rows
    // without padding, the way Sheet stores them. The sheet's top row is already first, so nothing
    // is flipped.
    if (!png_image_write_to_file(&image, path.c_str(), 0, sheet.pixels.data(), 0, nullptr))
    {
        error = path + ": " + image.message;
        return false;
    }
    return true;
}

// Writes a text record for each texture, followed by the sprites cut from it. References go by id,
// which is why the ids here and in SheetManifest must be computed in the same way.
std::string SheetRecords(const std::vector<Sheet>& sheets)
{
    std::string out =
        "# Made by imagegen: the game's generated sheets, a texture each and a sprite per cell.\n";
    for (size_t n = 0; n < sheets.size(); ++n)
    {
        const Sheet& sheet = sheets[n];
        // Ids are 1000 apart and sprites start one above their texture, so a sheet can have 999
        // cells before its sprites run into the next texture's id.
        const int textureID = int(n + 1) * 1000;
        const size_t rowBytes = size_t(sheet.width) * 4;
        std::vector<uint8_t> bottomUp(sheet.pixels.size());
        // The texture's data wants the bottom row first, so the rows are copied in reverse: for a
        // sheet 96 high, row 0 of the copy is row 95 of the sheet.
        for (int y = 0; y < sheet.height; ++y)
            std::copy_n(&sheet.pixels[size_t(sheet.height - 1 - y) * rowBytes], rowBytes,
                        &bottomUp[size_t(y) * rowBytes]);
        out += "\nTexture2D " + std::to_string(textureID) + " {\n";
        out += "    m_Name = \"" + sheet.name + "\"\n";
        out += "    m_Width = " + std::to_string(sheet.width) + "\n";
        out += "    m_Height = " + std::to_string(sheet.height) + "\n";
        out += "    m_CompleteImageSize = " + std::to_string(bottomUp.size()) + "\n";
        out += "    m_TextureFormat = 4\n    m_MipMap = false\n    m_ImageCount = 1\n    m_TextureDimension "
               "= 2\n";
        out += std::string(
                   "    m_TextureSettings = { m_FilterMode = 1, m_Aniso = 1, m_MipBias = 0, m_WrapMode = ") +
               (sheet.repeat ? "0" : "1") + " }\n";
        out += "    \"image data\" = [";
        AppendBytes(out, bottomUp.data(), bottomUp.size());
        out += "]\n}\n";
        for (const Cell& cell : sheet.cells)
        {
            // The rectangle's y counts from the bottom of the sheet, the cell's from the top.
            // UIAtlas is 96 high, so Button at y = 0 with a height of 32 gets 64.
            const int bottom = sheet.height - cell.y - cell.height;
            out += "\nSprite " + std::to_string(textureID + 1 + cell.index) + " {\n";
            out += "    m_Name = \"" + sheet.name + "/" + cell.name + "\"\n";
            out += "    m_Rect = { x = " + std::to_string(cell.x) + ", y = " + std::to_string(bottom) +
                   ", width = " + std::to_string(cell.width) + ", height = " + std::to_string(cell.height) +
                   " }\n";
            out += "    m_Offset = { x = 0, y = 0 }\n";
            // The cell's height in pixels to one unit makes every sprite one unit tall, so the
            // 64-pixel and the 32-pixel rider come out the same size in the scene.
            out += "    m_PixelsToUnits = " + std::to_string(cell.height) + "\n";
            const std::string b = std::to_string(cell.border);
            // One value serves all four sides, and a cell without a border gets no line at all.
            if (cell.border > 0)
                out += "    m_Border = { x = " + b + ", y = " + b + ", z = " + b + ", w = " + b + " }\n";
            out += "    m_RD = { texture = @" + std::to_string(textureID) +
                   (sheet.tightMeshes ? ", settingsRaw = " + std::to_string(kSpriteTightMeshBit)
                                      : std::string()) +
                   " }\n}\n";
        }
    }
    return out;
}

// One line for a sheet, then one for each of its cells, for example "cell UIAtlas 0 Button 0 0 32
// 32 1001". y is counted from the top here, as in the PNG, unlike in the sprite records. A name
// may contain no space if the fields are to be split at spaces.
std::string SheetManifest(const std::vector<Sheet>& sheets)
{
    std::string out;
    char line[256];
    for (size_t n = 0; n < sheets.size(); ++n)
    {
        const Sheet& sheet = sheets[n];
        const int textureID = int(n + 1) * 1000;
        std::snprintf(line, sizeof(line), "sheet %s %d %d %d\n", sheet.name.c_str(), sheet.width,
                      sheet.height, textureID);
        out += line;
        for (const Cell& cell : sheet.cells)
        {
            // snprintf cuts a line at 255 characters instead of running past the buffer; the line
            // break would be lost with it, so names have to stay well below that.
            std::snprintf(line, sizeof(line), "cell %s %d %s %d %d %d %d %d\n", sheet.name.c_str(),
                          cell.index, cell.name.c_str(), cell.x, cell.y, cell.width, cell.height,
                          textureID + 1 + cell.index);
            out += line;
        }
    }
    return out;
}
} // namespace imagegen
