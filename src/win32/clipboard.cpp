// The clipboard: an enhanced metafile is published as EMF bytes, and the
// lines (in their pens' colours) and texts it draws also as SVG and PNG for
// programs that do not read EMF, with a white margin around the drawing so
// that nothing touches the edge.
#include <QBuffer>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <memory>

#include "win32/internal.h"

namespace w32 {
namespace {

// White pixels around the drawing in the SVG and PNG pictures.
constexpr int PICTURE_MARGIN = 4;
// Bounds the memory of the PNG image. A larger drawing is not scaled down: it loses what lies
// beyond this size on the right and at the bottom.
constexpr int MAX_PICTURE_SIDE = 16384;

QByteArray hex_color(const QColor& c)
{
    return c.name(QColor::HexRgb).toLatin1();
}

// Metafile texts and font names may hold characters such as < or &, which would break the SVG
// markup.
QByteArray escaped(const QString& t)
{
    return t.toHtmlEscaped().toUtf8();
}

// `origin` is the metafile point at the picture's top left pixel.
QByteArray svg_of(const std::vector<line_segment>& lines, const std::vector<text_item>& texts, POINT origin, int w,
                  int h)
{
    QByteArray s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + QByteArray::number(w) + "\" height=\"" +
         QByteArray::number(h) + "\" viewBox=\"0 0 " + QByteArray::number(w) + " " + QByteArray::number(h) + "\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // pixel centres, relative to the origin
    auto xy = [&](POINT p) {
        // The half pixel puts a one pixel wide stroke on the pixel row itself instead of across
        // two rows.
        return QByteArray::number(p.x - origin.x + 0.5) + " " + QByteArray::number(p.y - origin.y + 0.5);
    };
    // one path per run of lines drawn with the same pen, in drawing order
    std::size_t i = 0;
    while (i < lines.size()) {
        const QColor color = lines[i].color;
        QByteArray d;
        POINT last{0, 0};
        bool have = false;
        for (; i < lines.size() && lines[i].color == color; ++i) {
            const line_segment& l = lines[i];
            // A new "M" starts only where a segment does not continue the last one. With the
            // origin at (-4, -4), (0,0)-(5,0) followed by (5,0)-(5,3) gives "M 4.5 4.5 L 9.5 4.5 L
            // 9.5 7.5".
            if (!have || l.from.x != last.x || l.from.y != last.y)
                d += (d.isEmpty() ? "M " : " M ") + xy(l.from);
            d += " L " + xy(l.to);
            last = l.to;
            have = true;
        }
        s += "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + hex_color(color) +
             "\" stroke-width=\"1\" stroke-linecap=\"butt\"/>\n";
    }
    if (!texts.empty()) {
        const QFont f = dc_font(nullptr);
        // SVG places a text by its baseline while the item holds its top, so the ascent is added
        // to y.
        const QFontMetrics fm(f);
        for (const text_item& t : texts)
            s += "<text x=\"" + QByteArray::number(t.at.x - origin.x) + "\" y=\"" +
                 QByteArray::number(t.at.y - origin.y + fm.ascent()) + "\" font-family=\"" + escaped(f.family()) +
                 "\" font-size=\"" + QByteArray::number(QFontInfo(f).pixelSize()) + "px\" fill=\"#000000\">" +
                 escaped(t.text) + "</text>\n";
    }
    s += "</svg>\n";
    return s;
}

// Draws the same lists as svg_of, with the same origin and size, so both pictures show the same
// part of the drawing. Lines go through line_pixels rather than Qt's own line drawing.
QByteArray png_of(const std::vector<line_segment>& lines, const std::vector<text_item>& texts, POINT origin, int w,
                  int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The painter lives in this block so that it has finished with the image before the image
        // is saved.
        QPainter p(&img);
        std::vector<POINT> px;
        for (const line_segment& l : lines) {
            px.clear();
            line_pixels(POINT{l.from.x - origin.x, l.from.y - origin.y}, POINT{l.to.x - origin.x, l.to.y - origin.y},
                        px);
            draw_pixels(&p, px, l.color);
        }
        const QFont f = dc_font(nullptr);
        p.setFont(f);
        p.setPen(Qt::black);
        for (const text_item& t : texts)
            p.drawText(QPoint(t.at.x - origin.x, t.at.y - origin.y + QFontMetrics(f).ascent()), t.text);
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// Replaces the whole system clipboard with what the layer holds. Without a Qt application there is
// no clipboard to write to, and nothing happens.
void publish()
{
    QClipboard* cb = QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
    if (!cb)
        return;
    // Nothing is held after EmptyClipboard without new data, so the system clipboard is cleared
    // too.
    if (!layer().clip_owned) {
        cb->clear();
        return;
    }
    auto md = std::make_unique<QMimeData>();
    const QByteArray emf(reinterpret_cast<const char*>(layer().clip_owned->bytes.data()),
                         qsizetype(layer().clip_owned->bytes.size()));
    md->setData(QStringLiteral("image/emf"), emf);
    md->setData(QStringLiteral("image/x-emf"), emf);
    std::vector<line_segment> lines;
    std::vector<text_item> texts;
    // Starts as an empty rectangle, right below left, so that a metafile that draws nothing is
    // told apart from one that draws a single pixel.
    RECT b{0, 0, -1, -1};
    metafile_drawing(layer().clip_owned->bytes, lines, texts, b);
    // an empty drawing is one white pixel
    int w = 1, h = 1;
    POINT origin{0, 0};
    if (b.right >= b.left && b.bottom >= b.top) {
        // Both bounds belong to the drawing, hence the + 1. With left 10 and right 109 the drawing
        // is 100 pixels wide, the picture 108, and its origin is at x = 6.
        w = std::min(b.right - b.left + 1 + 2 * PICTURE_MARGIN, MAX_PICTURE_SIDE);
        h = std::min(b.bottom - b.top + 1 + 2 * PICTURE_MARGIN, MAX_PICTURE_SIDE);
        origin = POINT{b.left - PICTURE_MARGIN, b.top - PICTURE_MARGIN};
    }
    md->setData(QStringLiteral("image/svg+xml"), svg_of(lines, texts, origin, w, h));
    md->setData(QStringLiteral("image/png"), png_of(lines, texts, origin, w, h));
    // The clipboard takes ownership of the data, so the pointer must be released here.
    cb->setMimeData(md.release());
}

}  // namespace

}  // namespace w32

using namespace w32;

BOOL OpenClipboard(HWND)
{
    // One opening at a time: a second one fails until CloseClipboard. The two flags start afresh
    // and record whether this opening changes anything.
    if (layer().clip_open)
        return FALSE;
    layer().clip_open = true;
    layer().clip_emptied = false;
    layer().clip_staged = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!layer().clip_open)
        return FALSE;
    // The system clipboard keeps its content for now; the change reaches it in CloseClipboard.
    layer().clip_owned.reset();
    layer().clip_emptied = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    if (!layer().clip_open || format != CF_ENHMETAFILE)
        return nullptr;
    auto* m = static_cast<HENHMETAFILE>(data);
    if (!is_metafile(m))
        return nullptr;
    // The handle is checked first because the metafile passes to the layer here. The caller must
    // not delete it after a success; after a null result it still owns it.
    layer().clip_owned = take_metafile(m);
    layer().clip_staged = true;
    return data;
}

BOOL CloseClipboard()
{
    if (!layer().clip_open)
        return FALSE;
    layer().clip_open = false;
    // Opening and closing without a change publishes nothing, so what another program has put on
    // the clipboard stays there.
    if (layer().clip_emptied || layer().clip_staged)
        publish();
    layer().clip_emptied = false;
    layer().clip_staged = false;
    return TRUE;
}
