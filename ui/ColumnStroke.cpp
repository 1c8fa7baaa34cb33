// A plot's thick lines drawn column by column: each column's covered rows, measured at a few
// points across it, give each pixel its level; a strip of columns is blended in a picture of
// its own and drawn over the target in one go, or straight into the target's pixels where the
// caller hands them over.

#include "ui/ColumnStroke.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define VELLICOR_PREFETCH 1
 #define VELLICOR_COLUMNS_SSE 1
#endif

namespace ui
{
namespace
{
constexpr int samples = 8;              // points across a column where the covered rows are measured
constexpr float straightEnough = 0.01f; // a joint whose wedge between its segments' ends is narrower than this adds nothing

/** The rows [top, bottom] a line covers at each point across its columns (none while top >
    bottom), kept as two runs of numbers so that four points can be worked on at once. Each run
    has room for four points past the last. */
struct Spans
{
    std::vector<float> top, bottom;

    Spans() = default;

    explicit Spans (size_t points)
        : top (points + 4, std::numeric_limits<float>::max()), bottom (points + 4, std::numeric_limits<float>::lowest())
    {
    }

    void add (size_t k, float t, float b) noexcept
    {
        top[k] = std::min (top[k], t);
        bottom[k] = std::max (bottom[k], b);
    }
};

/** A column's points of a line's spans. */
struct ColumnSpans
{
    const float* top;
    const float* bottom;

    ColumnSpans (const Spans& spans, int column)
        : top (spans.top.data() + column * samples), bottom (spans.bottom.data() + column * samples)
    {
    }
};

#if VELLICOR_COLUMNS_SSE
/** A mask of the first `count` (1 to 4) of four lanes: points past a run's last are left alone. */
inline __m128 firstOfFour (int count)
{
    return _mm_castsi128_ps (_mm_cmplt_epi32 (_mm_setr_epi32 (0, 1, 2, 3), _mm_set1_epi32 (count)));
}
#endif

/** A coordinate as a whole pixel (rounded down or up), kept within [lo, hi] before it becomes
    an int, however far out it lies. */
int pixelFloor (float v, int lo, int hi)
{
    return (int) std::floor (std::clamp (v, (float) lo, (float) hi));
}

int pixelCeil (float v, int lo, int hi)
{
    return (int) std::ceil (std::clamp (v, (float) lo, (float) hi));
}

bool drawableAsColumns (const std::vector<juce::Point<float>>& line)
{
    for (size_t i = 0; i < line.size(); ++i)
    {
        if (! std::isfinite (line[i].x) || ! std::isfinite (line[i].y))
            return false;
        if (i > 0 && line[i].x < line[i - 1].x)
            return false;
    }
    return true;
}

void strokeAsPath (juce::Graphics& g, const ColumnStroke& stroke)
{
    if (! (stroke.width > 0.0f) || stroke.colour.isTransparent())
        return;
    juce::Path path;
    path.startNewSubPath (stroke.line.front());
    for (size_t i = 1; i < stroke.line.size(); ++i)
        path.lineTo (stroke.line[i]);
    g.setColour (stroke.colour);
    g.strokePath (path, juce::PathStrokeType (stroke.width, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

/** A segment's band (its rectangle, ends cut square), ready to be crossed by verticals: its
    start, unit direction and length, with the reciprocals of the direction's parts worked out
    once for the many points across columns a steep segment reaches. */
struct Band
{
    juce::Point<float> a, u;
    float length, half;
    bool crossesRows, crossesColumns; // whether the ends, and the sides, cut a vertical
    float overUy, overUx;

    Band (juce::Point<float> from, juce::Point<float> to, float halfWidth)
        : a (from), half (halfWidth)
    {
        // In double: a segment reaching far out of sight would overflow a float's square.
        const auto d = (to - from).toDouble();
        length = (float) std::sqrt (d.x * d.x + d.y * d.y);
        u = { (to.x - from.x) / length, (to.y - from.y) / length };
        crossesRows = std::abs (u.y) > 1.0e-6f;
        crossesColumns = u.x > 1.0e-6f;
        overUy = crossesRows ? 1.0f / u.y : 0.0f;
        overUx = crossesColumns ? 1.0f / u.x : 0.0f;
    }

    /** Where the band crosses the vertical at distance `dx` right of its start. */
    bool at (float dx, float& top, float& bottom) const
    {
        float lo = std::numeric_limits<float>::lowest(), hi = std::numeric_limits<float>::max();

        // Along the segment: 0 <= dx ux + dy uy <= length.
        const float along = dx * u.x;
        if (crossesRows)
        {
            float y0 = -along * overUy, y1 = (length - along) * overUy;
            if (y0 > y1)
                std::swap (y0, y1);
            lo = y0;
            hi = y1;
        }
        else if (along < 0.0f || along > length)
            return false;

        // Across it: |-dx uy + dy ux| <= half.
        const float across = dx * u.y;
        if (crossesColumns)
        {
            lo = std::max (lo, (across - half) * overUx);
            hi = std::min (hi, (across + half) * overUx);
        }
        else if (std::abs (across) > half)
            return false;

        if (lo > hi)
            return false;
        top = a.y + lo;
        bottom = a.y + hi;
        return true;
    }

#if VELLICOR_COLUMNS_SSE
    /** at() for the points k to k + 3 across the columns that start at `left`, added to their
        spans; only the first `count` of them (at least one). */
    void addFour (int k, int count, int left, Spans& spans) const
    {
        const auto broad = [] (float v) { return _mm_set1_ps (v); };
        const auto ks = _mm_add_ps (_mm_set1_ps ((float) k + 0.5f), _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f));
        const auto dx = _mm_sub_ps (_mm_add_ps (broad ((float) left), _mm_mul_ps (ks, broad (1.0f / samples))), broad (a.x));
        auto lo = broad (std::numeric_limits<float>::lowest()), hi = broad (std::numeric_limits<float>::max());
        auto inside = firstOfFour (count);

        const auto along = _mm_mul_ps (dx, broad (u.x));
        if (crossesRows)
        {
            const auto y0 = _mm_mul_ps (_mm_sub_ps (_mm_setzero_ps(), along), broad (overUy));
            const auto y1 = _mm_mul_ps (_mm_sub_ps (broad (length), along), broad (overUy));
            lo = _mm_min_ps (y0, y1);
            hi = _mm_max_ps (y0, y1);
        }
        else
            inside = _mm_and_ps (_mm_cmpge_ps (along, _mm_setzero_ps()), _mm_cmple_ps (along, broad (length)));

        const auto across = _mm_mul_ps (dx, broad (u.y));
        if (crossesColumns)
        {
            lo = _mm_max_ps (lo, _mm_mul_ps (_mm_sub_ps (across, broad (half)), broad (overUx)));
            hi = _mm_min_ps (hi, _mm_mul_ps (_mm_add_ps (across, broad (half)), broad (overUx)));
        }
        else
        {
            const auto size = _mm_andnot_ps (broad (-0.0f), across);
            inside = _mm_and_ps (inside, _mm_cmple_ps (size, broad (half)));
        }
        inside = _mm_and_ps (inside, _mm_cmple_ps (lo, hi));

        // Points the band misses keep their spans.
        auto* tops = spans.top.data() + k;
        auto* bottoms = spans.bottom.data() + k;
        const auto top = _mm_or_ps (_mm_and_ps (inside, _mm_add_ps (broad (a.y), lo)), _mm_andnot_ps (inside, broad (std::numeric_limits<float>::max())));
        const auto bottom = _mm_or_ps (_mm_and_ps (inside, _mm_add_ps (broad (a.y), hi)), _mm_andnot_ps (inside, broad (std::numeric_limits<float>::lowest())));
        _mm_storeu_ps (tops, _mm_min_ps (_mm_loadu_ps (tops), top));
        _mm_storeu_ps (bottoms, _mm_max_ps (_mm_loadu_ps (bottoms), bottom));
    }
#endif
};

/** Where a line (in the target's pixels) covers the columns [left, left + columns), `samples`
    spans a column. */
Spans measure (const std::vector<juce::Point<float>>& points, float half, int left, int columns)
{
    Spans spans ((size_t) columns * samples);

    // Sample k lies at x = left + (k + 0.5) / samples; those strictly inside (x0, x1).
    const auto samplesWithin = [left, columns] (float x0, float x1)
    {
        const int first = pixelFloor ((x0 - (float) left) * samples - 0.5f, -1, columns * samples) + 1;
        const int last = pixelCeil ((x1 - (float) left) * samples - 0.5f, -1, columns * samples) - 1;
        return std::make_pair (first, last);
    };
    [[maybe_unused]] const auto xOf = [left] (int k) { return (float) left + ((float) k + 0.5f) / samples; };

    // Each segment's band.
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const Band band (points[i], points[i + 1], half);
        const float reach = half * std::abs (band.u.y);
        const auto [first, last] = samplesWithin (band.a.x - reach, points[i + 1].x + reach);
#if VELLICOR_COLUMNS_SSE
        for (int k = first; k <= last; k += 4)
            band.addFour (k, std::min (4, last + 1 - k), left, spans);
#else
        for (int k = first; k <= last; ++k)
        {
            float top, bottom;
            if (band.at (xOf (k) - band.a.x, top, bottom))
                spans.add ((size_t) k, top, bottom);
        }
#endif
    }

    // Round corners where the line turns (not at its ends, which are cut square): the square ends
    // of the segments meeting there leave a wedge open on the outer side.
    for (size_t i = 1; i + 1 < points.size(); ++i)
    {
        const auto in = (points[i] - points[i - 1]).toDouble(), out = (points[i + 1] - points[i]).toDouble();
        const float turnCos = (float) ((in.x * out.x + in.y * out.y) / std::sqrt ((in.x * in.x + in.y * in.y) * (out.x * out.x + out.y * out.y)));
        if (2.0f * half * std::sqrt (std::max (0.0f, 0.5f * (1.0f - turnCos))) < straightEnough)
            continue;
        const auto c = points[i];
        const auto [first, last] = samplesWithin (c.x - half, c.x + half);
#if VELLICOR_COLUMNS_SSE
        for (int k = first; k <= last; k += 4)
        {
            const auto ks = _mm_add_ps (_mm_set1_ps ((float) k + 0.5f), _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f));
            const auto dx = _mm_sub_ps (_mm_add_ps (_mm_set1_ps ((float) left), _mm_mul_ps (ks, _mm_set1_ps (1.0f / samples))), _mm_set1_ps (c.x));
            const auto dy = _mm_sqrt_ps (_mm_max_ps (_mm_setzero_ps(), _mm_sub_ps (_mm_set1_ps (half * half), _mm_mul_ps (dx, dx))));
            const auto inside = firstOfFour (std::min (4, last + 1 - k));
            const auto top = _mm_or_ps (_mm_and_ps (inside, _mm_sub_ps (_mm_set1_ps (c.y), dy)), _mm_andnot_ps (inside, _mm_set1_ps (std::numeric_limits<float>::max())));
            const auto bottom = _mm_or_ps (_mm_and_ps (inside, _mm_add_ps (_mm_set1_ps (c.y), dy)), _mm_andnot_ps (inside, _mm_set1_ps (std::numeric_limits<float>::lowest())));
            auto* tops = spans.top.data() + k;
            auto* bottoms = spans.bottom.data() + k;
            _mm_storeu_ps (tops, _mm_min_ps (_mm_loadu_ps (tops), top));
            _mm_storeu_ps (bottoms, _mm_max_ps (_mm_loadu_ps (bottoms), bottom));
        }
#else
        for (int k = first; k <= last; ++k)
        {
            const float dx = xOf (k) - c.x;
            const float dy = std::sqrt (std::max (0.0f, half * half - dx * dx));
            spans.add ((size_t) k, c.y - dy, c.y + dy);
        }
#endif
    }
    return spans;
}

/** The rows a column's spans reach, within [clipTop, clipBottom); empty when y0 >= y1. */
std::pair<int, int> rowsOf (ColumnSpans column, int clipTop, int clipBottom)
{
    float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
    for (int s = 0; s < samples; ++s)
        if (column.top[s] <= column.bottom[s])
        {
            top = std::min (top, column.top[s]);
            bottom = std::max (bottom, column.bottom[s]);
        }
    if (top > bottom)
        return { clipBottom, clipTop };
    return { pixelFloor (top, clipTop, clipBottom), pixelCeil (bottom, clipTop, clipBottom) };
}

/** Drawing space for a strip's picture, kept for the process (message thread only). */
juce::Image& scratch (int width, int height)
{
    static juce::Image image;
    if (image.getWidth() < width || image.getHeight() < height)
        image = juce::Image (juce::Image::ARGB, std::max (width, image.getWidth()), std::max (height, image.getHeight()), false);
    return image;
}

/** One line ready to draw: its points and half width in the target's pixels, and its colour. */
struct Line
{
    std::vector<juce::Point<float>> points;
    float half;
    juce::PixelARGB colour;
    Spans spans;
    std::array<juce::PixelARGB, 256> levels {}; // the colour as an edge pixel of each level blends it
};

/** The level of each row a column of a line covers, in [y0, y1): the share of it within the
    column's spans. A span adds a whole row's worth from its top row on, and takes it away from
    its bottom row on, each less what it misses of that row; a running sum gives the rows.
    `change` holds zeros on entry (or is too short) and again on return: only the rows a span
    touched are cleared, not the column. */
template <typename Write>
void levelsDown (ColumnSpans column, int y0, int y1, std::vector<int>& change, Write&& write)
{
    static_assert (samples == 8);
    const int n = y1 - y0;
    if (change.size() < (size_t) n + 2)
        change.resize ((size_t) n + 2, 0);

    std::array<int, samples * 2> touched;
    size_t count = 0;
    for (int s = 0; s < samples; ++s)
    {
        const float t = std::max (column.top[s], (float) y0), b = std::min (column.bottom[s], (float) y1);
        if (! (t < b))
            continue;
        const int from = (int) ((t - (float) y0) * 256.0f + 0.5f), to = (int) ((b - (float) y0) * 256.0f + 0.5f);
        change[(size_t) (from >> 8)] += 256 - (from & 255);
        change[(size_t) (from >> 8) + 1] += from & 255;
        change[(size_t) (to >> 8)] -= 256 - (to & 255);
        change[(size_t) (to >> 8) + 1] -= to & 255;
        touched[count++] = from >> 8;
        touched[count++] = to >> 8;
    }
    int sum = 0;
    for (int r = 0; r < n; ++r)
    {
        sum += change[(size_t) r];
        write (r, std::min ((sum + samples / 2) >> 3, 255)); // each span gives a row 0 to 256
    }
    for (size_t i = 0; i < count; ++i)
        change[(size_t) touched[i]] = change[(size_t) touched[i] + 1] = 0;
}

/** Blends a strip's lines into a picture of its own, then draws that over the target. */
class ThroughPictures
{
public:
    static constexpr int columns = 64; // blended in one picture, which stays in the cache

    ThroughPictures (juce::Graphics& target, float pixelScale, int clipHeight)
        : g (target), scale (pixelScale), picture (scratch (columns + 3, clipHeight)), saved (g)
    {
        g.setOpacity (1.0f);
    }

    void draw (const std::vector<Line>& lines, const std::vector<std::pair<int, int>>& rows, int x, int width, int top, int bottom)
    {
        const juce::Image::BitmapData pixels (picture, 0, 0, width, bottom - top, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < bottom - top; ++y)
            std::memset (pixels.getLinePointer (y), 0, (size_t) width * (size_t) pixels.pixelStride);

        for (size_t l = 0; l < lines.size(); ++l)
            for (int c = 0; c < width; ++c)
            {
                const auto [y0, y1] = rows[l * columns + (size_t) c];
                if (y0 >= y1)
                    continue;
                // Blended as the renderer blends an edge's pixel (from 255 on, as a whole one);
                // the first line finds the picture clear.
                const auto& levels = lines[l].levels;
                auto* column = pixels.getPixelPointer (c, y0 - top);
                levelsDown (ColumnSpans (lines[l].spans, x + c), y0, y1, change, [&] (int r, int level)
                {
                    auto& target = *reinterpret_cast<juce::PixelARGB*> (column + r * pixels.lineStride);
                    if (l == 0)
                        target = levels[(size_t) level];
                    else if (level > 0)
                        target.blend (levels[(size_t) level]);
                });
            }

        g.drawImageTransformed (picture.getClippedImage ({ 0, 0, width, bottom - top }),
                                juce::AffineTransform::translation ((float) (left + x), (float) top).scaled (1.0f / scale));
    }

    int left = 0;

private:
    juce::Graphics& g;
    float scale;
    juce::Image& picture;
    juce::Graphics::ScopedSaveState saved;
    std::vector<int> change;
};

/** Blends each line straight into the picture the Graphics draws, over the lines before it:
    the renderer's work of drawing a picture over the target is saved. The lines' levels are laid
    out a strip's row at a time, and each row of the target is blended with every line in turn
    while it is at hand. */
template <typename Pixel>
class IntoCanvas
{
public:
    static constexpr int columns = 128;
    static constexpr int fetchAhead = 3; // rows

    IntoCanvas (const PixelCanvas& c, juce::Rectangle<int> clip, int clipTop, int clipHeight, size_t lineCount)
        : canvas (c), pixels (canvas.image, juce::Image::BitmapData::readWrite), top (clipTop), height (clipHeight),
          coverage (lineCount * (size_t) columns * (size_t) clipHeight, 0), reaches (lineCount)
    {
        for (const auto& r : canvas.area)
            if (const auto a = r.getIntersection (clip).translated (canvas.origin.x, canvas.origin.y).getIntersection (canvas.image.getBounds());
                ! a.isEmpty())
                areas.push_back (a.translated (-canvas.origin.x, -canvas.origin.y));
    }

    void draw (const std::vector<Line>& lines, const std::vector<std::pair<int, int>>& rows, int x, int width, int stripTop, int stripBottom)
    {
        // Each line's levels in each row, and the rows it reaches.
        for (size_t l = 0; l < lines.size(); ++l)
        {
            auto& [lineTop, lineBottom] = reaches[l];
            lineTop = stripBottom;
            lineBottom = stripTop;
            for (int c = 0; c < width; ++c)
            {
                const auto [y0, y1] = rows[l * columns + (size_t) c];
                if (y0 >= y1)
                    continue;
                lineTop = std::min (lineTop, y0);
                lineBottom = std::max (lineBottom, y1);
                auto* cell = levelsOf (l, y0) + c;
                levelsDown (ColumnSpans (lines[l].spans, x + c), y0, y1, change,
                            [cell] (int r, int level) { cell[(size_t) r * columns] = (juce::uint8) level; });
            }
        }

        const int stripLeft = left + x;
        for (int y = stripTop; y < stripBottom; ++y)
        {
            auto* target = pixels.getPixelPointer (0, y + canvas.origin.y) + (stripLeft + canvas.origin.x) * pixels.pixelStride;
#if VELLICOR_PREFETCH
            // Rows lie far apart, so the cache does not fetch the next ones by itself.
            if (y + fetchAhead < stripBottom)
                for (int b = 0; b < width * pixels.pixelStride; b += 64)
                    _mm_prefetch (reinterpret_cast<const char*> (target + fetchAhead * pixels.lineStride + b), _MM_HINT_T0);
#endif
            for (const auto& area : areas)
            {
                if (y < area.getY() || y >= area.getBottom())
                    continue;
                const int from = std::max (0, area.getX() - stripLeft), to = std::min (width, area.getRight() - stripLeft);
                if (from >= to)
                    continue;
                for (size_t l = 0; l < lines.size(); ++l)
                {
                    if (y < reaches[l].first || y >= reaches[l].second)
                        continue;
                    const auto* level = levelsOf (l, y);
                    if constexpr (std::is_same_v<Pixel, juce::PixelARGB>)
                        blendLevels (reinterpret_cast<juce::PixelARGB*> (target) + from, level + from, lines[l].levels, to - from);
                    else
                        for (int i = from; i < to; ++i)
                            if (level[i] != 0)
                                reinterpret_cast<Pixel*> (target + i * pixels.pixelStride)->blend (lines[l].levels[level[i]]);
                }
            }
        }
        for (size_t l = 0; l < lines.size(); ++l)
            if (reaches[l].first < reaches[l].second)
                std::memset (levelsOf (l, reaches[l].first), 0, (size_t) (reaches[l].second - reaches[l].first) * columns);
    }

    int left = 0;

private:
    juce::uint8* levelsOf (size_t line, int y) { return &coverage[(line * (size_t) height + (size_t) (y - top)) * columns]; }

    const PixelCanvas& canvas;
    juce::Image::BitmapData pixels;
    int top, height;
    std::vector<juce::uint8> coverage;        // each line's levels in a strip, row by row
    std::vector<std::pair<int, int>> reaches; // the rows [top, bottom) of each line's levels in a strip
    std::vector<juce::Rectangle<int>> areas;
    std::vector<int> change;
};

/** Whether a canvas can take pixels from this Graphics: drawing one pixel per unit, in an image
    whose pixels are laid out as the blending here expects. */
bool canDrawInto (const PixelCanvas* canvas, float scale)
{
    return canvas != nullptr && scale == 1.0f && canvas->image.isValid()
        && (canvas->image.getFormat() == juce::Image::ARGB || canvas->image.getFormat() == juce::Image::RGB);
}

/** Strokes lines that can all be drawn by columns. */
void strokeTogether (juce::Graphics& g, const ColumnStroke* first, const ColumnStroke* end, const PixelCanvas* canvas)
{
    // Work in the target's own pixels, so a scaled context gets columns of its pixels' width.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto clip = g.getClipBounds();
    if (! (scale > 0.0f) || ! std::isfinite (scale) || clip.isEmpty())
        return;

    // Only the columns and rows the clip lets through are measured.
    const int clipLeft = (int) std::floor ((float) clip.getX() * scale), clipRight = (int) std::ceil ((float) clip.getRight() * scale);
    const int clipTop = (int) std::floor ((float) clip.getY() * scale), clipBottom = (int) std::ceil ((float) clip.getBottom() * scale);

    std::vector<Line> lines;
    int left = clipRight, right = clipLeft;
    for (auto* stroke = first; stroke != end; ++stroke)
    {
        Line line { {}, 0.5f * stroke->width * scale, stroke->colour.getPixelARGB(), {} };
        for (const auto& p : stroke->line)
            if (line.points.empty() || p * scale != line.points.back())
                line.points.push_back (p * scale);
        if (line.points.size() < 2 || ! (line.half > 0.0f) || ! std::isfinite (line.half) || stroke->colour.isTransparent())
            continue;
        left = std::min (left, pixelFloor (line.points.front().x - line.half, clipLeft, clipRight));
        right = std::max (right, pixelCeil (line.points.back().x + line.half, clipLeft, clipRight));
        for (int level = 0; level < 255; ++level)
        {
            line.levels[(size_t) level] = juce::PixelARGB (0, 0, 0, 0);
            line.levels[(size_t) level].blend (line.colour, (juce::uint32) level);
        }
        line.levels[255] = line.colour;
        lines.push_back (std::move (line));
    }
    if (right <= left)
        return;
    const int columns = right - left;
    for (auto& line : lines)
        line.spans = measure (line.points, line.half, left, columns);

    const auto eachStrip = [&] (auto&& drawer)
    {
        drawer.left = left;
        constexpr int stripWidth = std::decay_t<decltype (drawer)>::columns;
        std::vector<std::pair<int, int>> rows ((size_t) stripWidth * lines.size());
        for (int strip = 0; strip < columns; strip += stripWidth)
        {
            // The rows each line covers in each column, and the strip's.
            const int width = std::min (stripWidth, columns - strip);
            int top = clipBottom, bottom = clipTop;
            for (size_t l = 0; l < lines.size(); ++l)
                for (int c = 0; c < width; ++c)
                {
                    const auto r = rowsOf (ColumnSpans (lines[l].spans, strip + c), clipTop, clipBottom);
                    rows[l * stripWidth + (size_t) c] = r;
                    if (r.first < r.second)
                    {
                        top = std::min (top, r.first);
                        bottom = std::max (bottom, r.second);
                    }
                }
            if (top < bottom)
                drawer.draw (lines, rows, strip, width, top, bottom);
        }
    };

    if (canDrawInto (canvas, scale))
    {
        if (canvas->image.getFormat() == juce::Image::ARGB)
            eachStrip (IntoCanvas<juce::PixelARGB> (*canvas, clip, clipTop, clipBottom - clipTop, lines.size()));
        else
            eachStrip (IntoCanvas<juce::PixelRGB> (*canvas, clip, clipTop, clipBottom - clipTop, lines.size()));
    }
    else
    {
        // A column is walked down the picture's rows: rows a power of two apart would crowd a few
        // cache sets, so the picture is a few pixels wider than a strip.
        eachStrip (ThroughPictures (g, scale, clipBottom - clipTop));
    }
}
} // namespace

void strokeByColumns (juce::Graphics& g, const std::vector<ColumnStroke>& strokes, const PixelCanvas* canvas)
{
    // Lines that must go as paths split the rest into runs drawn together, in order.
    const auto* run = strokes.data();
    const auto* end = strokes.data() + strokes.size();
    for (const auto* s = run; s != end; ++s)
    {
        if (s->line.size() >= 2 && ! drawableAsColumns (s->line))
        {
            strokeTogether (g, run, s, canvas);
            strokeAsPath (g, *s);
            run = s + 1;
        }
    }
    strokeTogether (g, run, end, canvas);
}

void strokeByColumns (juce::Graphics& g, const std::vector<juce::Point<float>>& line, float width, juce::Colour colour,
                      const PixelCanvas* canvas)
{
    strokeByColumns (g, std::vector<ColumnStroke> { { line, width, colour } }, canvas);
}

} // namespace ui
