// Device contexts, pens and their line drawing, texts, stock objects and fonts.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "win32/internal.h"

namespace w32 {
namespace {

QFont fixed_font();

// The character cell of the classic fixed font (Courier at 10 points on a
// 96-dpi screen), which ANSI_FIXED_FONT describes: 8 pixels wide, 13 high.
constexpr LONG CLASSIC_FIXED_WIDTH = 8;
constexpr LONG CLASSIC_FIXED_HEIGHT = 13;

// The average advance of the Latin letters, in pixels.
double average_char_width(const QFont& f)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QFontMetricsF(f).horizontalAdvance(letters) / letters.size();
}

// The stretch that brings the average character width nearest to `width`.
int stretch_for_width(QFont f, LONG width)
{
    int lo = 1, hi = 400;  // Qt's stretch range
    while (lo < hi) {      // the least stretch reaching the width
        const int mid = (lo + hi) / 2;
        f.setStretch(mid);
        if (average_char_width(f) >= width)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo > 1) {
        f.setStretch(lo);
        const double above = average_char_width(f) - width;
        f.setStretch(lo - 1);
        if (width - average_char_width(f) < above)
            return lo - 1;
    }
    return lo;
}

LOGFONTA logfont_of(const QFont& f, BYTE pitch_family)
{
    LOGFONTA lf{};
    const QFontInfo info(f);
    lf.lfHeight = -info.pixelSize();
    lf.lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = pitch_family;
    const std::string face = ustr(info.family());
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return lf;
}

QFont qfont_of(const LOGFONTA& lf)
{
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    const bool fixed = (lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
    QFont f = fixed ? fixed_font() : QApplication::font();
    if (face[0]) {
        QStringList fams{QString::fromUtf8(face)};
        fams << f.family();
        f.setFamilies(fams);
    }
    if (fixed) {
        f.setStyleHint(QFont::Monospace);
        f.setFixedPitch(true);
    }
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight), 100, 900)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // a negative height is the character height, a positive one the cell
    // height: the largest size whose lines are no taller
    if (lf.lfHeight < 0) {
        f.setPixelSize(int(-lf.lfHeight));
    } else if (lf.lfHeight > 0) {
        int px = int(lf.lfHeight);
        for (f.setPixelSize(px); px > 1 && QFontMetrics(f).height() > lf.lfHeight;)
            f.setPixelSize(--px);
    }
    // a width is the average character width: condense or widen the face to it
    if (lf.lfWidth > 0)
        f.setStretch(stretch_for_width(f, lf.lfWidth));
    return f;
}

bool same_advances(const QFont& f)
{
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(QLatin1Char('M'));
    for (QChar c : QStringLiteral("il.:W0 é"))
        if (fm.horizontalAdvance(c) != w)
            return false;
    return true;
}

// A font whose characters all have the same advance: the system's fixed
// font when it is one, else the first such among the usual families.
QFont fixed_font()
{
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QList<QFont> candidates{system};
    for (const char* fam : {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono", "Noto Sans Mono", "Courier New",
                            "Nimbus Mono PS", "Courier"}) {
        QFont f(QString::fromLatin1(fam));
        f.setStyleHint(QFont::TypeWriter);
        candidates << f;
    }
    for (const QFont& f : candidates)
        if (QFontInfo(f).fixedPitch() && same_advances(f))
            return f;
    for (const QFont& f : candidates)
        if (same_advances(f))
            return f;
    return system;
}

win32_gdi* stock(int which)
{
    static win32_gdi objects[18];
    static bool ready[18] = {};
    if (which < 0 || which >= 18)
        return nullptr;
    win32_gdi& o = objects[which];
    if (ready[which])
        return &o;
    o.stock = true;
    o.stock_index = which;
    switch (which) {
    case WHITE_BRUSH:
        o.kind = win32_gdi::brush;
        o.color = Qt::white;
        break;
    case LTGRAY_BRUSH:
        o.kind = win32_gdi::brush;
        o.color = QColor(192, 192, 192);
        break;
    case GRAY_BRUSH:
        o.kind = win32_gdi::brush;
        o.color = QColor(128, 128, 128);
        break;
    case BLACK_BRUSH:
        o.kind = win32_gdi::brush;
        o.color = Qt::black;
        break;
    case NULL_BRUSH:
        o.kind = win32_gdi::brush;
        o.color = Qt::transparent;
        break;
    case WHITE_PEN:
        o.kind = win32_gdi::pen;
        o.color = Qt::white;
        break;
    case BLACK_PEN:
        o.kind = win32_gdi::pen;
        o.color = Qt::black;
        break;
    case ANSI_FIXED_FONT: {
        // a substitute face in the classic cell, so that texts break and
        // scroll where they do with the classic font
        if (!QCoreApplication::instance())
            return nullptr;
        o.kind = win32_gdi::font;
        o.logfont = logfont_of(fixed_font(), FIXED_PITCH | FF_MODERN);
        o.logfont.lfHeight = CLASSIC_FIXED_HEIGHT;
        o.logfont.lfWidth = CLASSIC_FIXED_WIDTH;
        o.qfont = qfont_of(o.logfont);
        break;
    }
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: {
        if (!QCoreApplication::instance())
            return nullptr;
        o.kind = win32_gdi::font;
        o.logfont = logfont_of(QApplication::font(), VARIABLE_PITCH | FF_SWISS);
        o.qfont = qfont_of(o.logfont);
        break;
    }
    default: return nullptr;
    }
    ready[which] = true;
    return &o;
}

}  // namespace

QFont dc_font(const win32_dc* dc)
{
    if (dc && dc->font)
        return dc->font->qfont;
    win32_gdi* gui = stock(DEFAULT_GUI_FONT);
    return gui ? gui->qfont : QFont();
}

QColor pen_color(const win32_dc* dc)
{
    return dc && dc->pen ? dc->pen->color : QColor(Qt::black);
}

void own_gdi(win32_gdi* object, bool owned)
{
    if (owned)
        layer().window_gdi_objects.insert(object);
    else
        layer().window_gdi_objects.erase(object);
}

window_record::~window_record()
{
    if (dialog_font)
        own_gdi(dialog_font.get(), false);
}

win32_gdi* as_gdi(HGDIOBJ object)
{
    auto* g = static_cast<win32_gdi*>(object);
    if (!g)
        return nullptr;
    if (layer().gdi_objects.count(g) || layer().window_gdi_objects.count(g))
        return g;
    for (int i = 0; i < 18; ++i)
        if (stock(i) == g)
            return g;
    return nullptr;
}

namespace {

// Bresenham's line from `from` to `to`, without the end pixel: pixel(x, y)
// for each of its pixels in order.
template <class F>
void for_line_pixels(POINT from, POINT to, F&& pixel)
{
    const long dx = std::abs(long(to.x) - from.x);
    const long dy = -std::abs(long(to.y) - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    long err = dx + dy;
    LONG x = from.x;
    LONG y = from.y;
    while (x != to.x || y != to.y) {
        pixel(x, y);
        const long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace

void line_pixels(POINT from, POINT to, std::vector<POINT>& out)
{
    for_line_pixels(from, to, [&out](LONG x, LONG y) { out.push_back(POINT{x, y}); });
}

// Fills every pixel as a one-unit square (whole device pixels at any
// device pixel ratio), merging horizontal and vertical runs.
void draw_pixels(QPainter* painter, const std::vector<POINT>& pixels, const QColor& color)
{
    if (!painter || pixels.empty())
        return;
    std::size_t i = 0;
    while (i < pixels.size()) {
        const POINT s = pixels[i];
        std::size_t j = i + 1;
        LONG lx = s.x, hx = s.x, ly = s.y, hy = s.y;
        if (j < pixels.size() && pixels[j].y == s.y) {
            while (j < pixels.size() && pixels[j].y == s.y && (pixels[j].x == hx + 1 || pixels[j].x == lx - 1)) {
                lx = std::min(lx, pixels[j].x);
                hx = std::max(hx, pixels[j].x);
                ++j;
            }
        } else if (j < pixels.size() && pixels[j].x == s.x) {
            while (j < pixels.size() && pixels[j].x == s.x && (pixels[j].y == hy + 1 || pixels[j].y == ly - 1)) {
                ly = std::min(ly, pixels[j].y);
                hy = std::max(hy, pixels[j].y);
                ++j;
            }
        }
        painter->fillRect(QRect(lx, ly, hx - lx + 1, hy - ly + 1), color);
        i = j;
    }
}

namespace {

// The pixels of lines (each without its end pixel, the pixels line_pixels
// gives) as horizontal and vertical runs, filled at once in one
// colour. Its storage is kept from one drawing to the next.
class pixel_runs {
public:
    void line(POINT from, POINT to)
    {
        // a horizontal or vertical line is one run (the crosses of the
        // markers are thousands of them)
        if (from.y == to.y && from.x != to.x) {
            close();
            const LONG lo = from.x < to.x ? from.x : to.x + 1;
            const LONG hi = from.x < to.x ? to.x - 1 : from.x;
            rects_.push_back(QRect(int(lo), int(from.y), int(hi - lo + 1), 1));
            return;
        }
        if (from.x == to.x && from.y != to.y) {
            close();
            const LONG lo = from.y < to.y ? from.y : to.y + 1;
            const LONG hi = from.y < to.y ? to.y - 1 : from.y;
            rects_.push_back(QRect(int(from.x), int(lo), 1, int(hi - lo + 1)));
            return;
        }
        for_line_pixels(from, to, [this](LONG x, LONG y) { add(x, y); });
    }

    // Fills the runs as one-unit squares (whole device pixels at any device
    // pixel ratio) and empties them; the painter's pen and brush are left
    // as they were.
    void fill(QPainter* painter, const QColor& color)
    {
        close();
        if (!rects_.empty() && !fill_image(painter, color)) {
            const QPen pen = painter->pen();
            const QBrush brush = painter->brush();
            painter->setPen(Qt::NoPen);
            painter->setBrush(color);
            painter->drawRects(rects_.data(), int(rects_.size()));
            painter->setPen(pen);
            painter->setBrush(brush);
        }
        rects_.clear();
    }

private:
    // On a raster image in whole pixels, with no clip but the area being
    // painted, an opaque colour copied over: the runs written straight into
    // the image's rows, as the painter would fill them but without its cost
    // per rectangle (a drag frame at 10,000 points fills some 100,000).
    // False, with nothing drawn, where any of that does not hold.
    bool fill_image(QPainter* painter, const QColor& color) const
    {
        QPaintEngine* engine = painter->paintEngine();
        if (engine == nullptr || engine->type() != QPaintEngine::Raster || painter->hasClipping() ||
            color.alpha() != 255 || painter->opacity() != 1.0 ||
            (painter->compositionMode() != QPainter::CompositionMode_SourceOver &&
             painter->compositionMode() != QPainter::CompositionMode_Source))
            return false;
        QPaintDevice* device = engine->paintDevice();
        if (device == nullptr || device->devType() != QInternal::Image)
            return false;
        const QImage& image = *static_cast<const QImage*>(device);
        const QImage::Format f = image.format();
        if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
            return false;
        const QTransform t = painter->deviceTransform();
        if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
            return false;
        QRect area = image.rect();
        const QRegion system = engine->systemClip();
        if (!system.isEmpty()) {
            if (system.rectCount() != 1)
                return false;
            area &= system.boundingRect();
        }
        const int dx = int(t.dx());
        const int dy = int(t.dy());
        const quint32 pixel = 0xff000000u | (color.rgb() & 0xffffffu);
        // the image's own rows, which the painter draws into: written in
        // place, not detached
        uchar* rows = const_cast<uchar*>(image.constBits());
        const qsizetype stride = image.bytesPerLine();
        for (const QRect& r : rects_) {
            const QRect d = r.translated(dx, dy) & area;
            if (d.isEmpty())
                continue;
            for (int y = d.top(); y <= d.bottom(); ++y) {
                auto* row = reinterpret_cast<quint32*>(rows + y * stride);
                std::fill(row + d.left(), row + d.right() + 1, pixel);
            }
        }
        return true;
    }

    // A pixel next to the open run's end along its direction lengthens it.
    void add(LONG x, LONG y)
    {
        if (open_) {
            if (y == ly_ && y == hy_ && (x == hx_ + 1 || x == lx_ - 1)) {
                lx_ = std::min(lx_, x);
                hx_ = std::max(hx_, x);
                return;
            }
            if (x == lx_ && x == hx_ && (y == hy_ + 1 || y == ly_ - 1)) {
                ly_ = std::min(ly_, y);
                hy_ = std::max(hy_, y);
                return;
            }
            close();
        }
        open_ = true;
        lx_ = hx_ = x;
        ly_ = hy_ = y;
    }
    void close()
    {
        if (open_)
            rects_.push_back(QRect(int(lx_), int(ly_), int(hx_ - lx_ + 1), int(hy_ - ly_ + 1)));
        open_ = false;
    }

    std::vector<QRect> rects_;
    bool open_ = false;
    LONG lx_ = 0, hx_ = 0, ly_ = 0, hy_ = 0;
};

// The interface thread's runs.
pixel_runs& shared_runs()
{
    static pixel_runs runs;
    return runs;
}

}  // namespace

}  // namespace w32

using namespace w32;

win32_dc::win32_dc()
{
    layer().live_dcs.insert(this);
}
win32_dc::~win32_dc()
{
    layer().live_dcs.erase(this);
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous)
{
    if (!hdc)
        return FALSE;
    if (previous)
        *previous = hdc->current;
    if (hdc->recording)
        record_point(*hdc->recording, false, hdc->current, POINT{x, y});
    hdc->current = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* at)
{
    if (!hdc || !at)
        return FALSE;
    *at = hdc->current;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    const POINT to{x, y};
    return PolylineTo(hdc, &to, 1);
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count)
{
    if (!hdc || (count > 0 && !points))
        return FALSE;
    if (hdc->painter) {
        pixel_runs& runs = shared_runs();
        POINT from = hdc->current;
        for (DWORD i = 0; i < count; ++i) {
            runs.line(from, points[i]);
            from = points[i];
        }
        runs.fill(hdc->painter, pen_color(hdc));
    }
    for (DWORD i = 0; i < count; ++i) {
        // the metafile holds every line of a polyline as a line
        if (hdc->recording)
            record_point(*hdc->recording, true, hdc->current, points[i]);
        hdc->current = points[i];
    }
    return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines)
{
    if (!hdc || (polylines > 0 && (!points || !counts)))
        return FALSE;
    for (DWORD k = 0; k < polylines; ++k)
        if (counts[k] < 2)
            return FALSE;
    if (hdc->painter) {
        pixel_runs& runs = shared_runs();
        const POINT* p = points;
        for (DWORD k = 0; k < polylines; ++k) {
            for (DWORD i = 1; i < counts[k]; ++i)
                runs.line(p[i - 1], p[i]);
            p += counts[k];
        }
        runs.fill(hdc->painter, pen_color(hdc));
    }
    if (hdc->recording) {
        // as moves and lines, and back to the current position, which a
        // polyline of these leaves as it was
        const POINT* p = points;
        for (DWORD k = 0; k < polylines; ++k) {
            record_point(*hdc->recording, false, hdc->current, p[0]);
            for (DWORD i = 1; i < counts[k]; ++i)
                record_point(*hdc->recording, true, p[i - 1], p[i]);
            p += counts[k];
        }
        if (polylines > 0)
            record_point(*hdc->recording, false, hdc->current, hdc->current);
    }
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto* g = new win32_gdi;
    g->kind = win32_gdi::pen;
    g->pen_style = style;
    g->pen_width = width;
    g->color = QColor(GetRValue(color), GetGValue(color), GetBValue(color));
    layer().gdi_objects.insert(g);
    return g;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    win32_gdi* g = as_gdi(object);
    if (!hdc || !layer().live_dcs.count(hdc) || !g)
        return nullptr;
    win32_gdi** slot = nullptr;
    HGDIOBJ previous = nullptr;
    if (g->kind == win32_gdi::pen) {
        slot = &hdc->pen;
        previous = hdc->pen ? hdc->pen : stock(BLACK_PEN);
    } else if (g->kind == win32_gdi::font) {
        slot = &hdc->font;
        previous = hdc->font ? hdc->font : stock(DEFAULT_GUI_FONT);
    } else {
        return nullptr;  // brushes are not used for drawing here
    }
    *slot = g;
    if (hdc->recording)
        record_select(*hdc->recording, g);
    return previous;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length)
{
    if (!hdc || !text || length < 0)
        return FALSE;
    const QString t = QString::fromUtf8(text, length);
    const QFont font = dc_font(hdc);
    const QFontMetrics fm(font);
    if (hdc->painter) {
        hdc->painter->save();
        hdc->painter->setFont(font);
        hdc->painter->setPen(Qt::black);
        hdc->painter->drawText(QPoint(x, y + fm.ascent()), t);
        hdc->painter->restore();
    }
    if (hdc->recording) {
        std::vector<int> advances;
        for (QChar c : t)
            advances.push_back(fm.horizontalAdvance(c));
        const RECT cell{x, y, x + fm.horizontalAdvance(t), y + fm.height()};
        record_text(*hdc->recording, POINT{x, y}, t, cell, advances);
    }
    return TRUE;
}

HGDIOBJ GetStockObject(int which)
{
    return stock(which);
}

int GetObjectA(HGDIOBJ object, int size, LPVOID out)
{
    win32_gdi* g = as_gdi(object);
    if (!g || g->kind != win32_gdi::font)
        return 0;
    if (!out)
        return int(sizeof(LOGFONTA));
    const int n = std::clamp(size, 0, int(sizeof(LOGFONTA)));
    std::memcpy(out, &g->logfont, std::size_t(n));
    return n;
}

HFONT CreateFontIndirectA(const LOGFONTA* lf)
{
    if (!lf || !QCoreApplication::instance())
        return nullptr;
    auto* g = new win32_gdi;
    g->kind = win32_gdi::font;
    g->logfont = *lf;
    g->qfont = qfont_of(*lf);
    layer().gdi_objects.insert(g);
    return g;
}

BOOL DeleteObject(HGDIOBJ object)
{
    auto* g = static_cast<win32_gdi*>(object);
    auto& s = layer().gdi_objects;
    if (!g || !s.count(g))
        return FALSE;
    // an object still selected into a device context is not deleted
    for (win32_dc* dc : layer().live_dcs)
        if (dc->pen == g || dc->font == g)
            return FALSE;
    record_delete(g);
    s.erase(g);
    delete g;
    return TRUE;
}
