// Painting and the clipboard copy: the window shows the renderer's lines,
// and "Copier" puts the same lines on the clipboard as an enhanced metafile.
#include "shell_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <climits>

#include "win32/emf_reader.h"
#include "work/pen_colour.h"
#include "support/modal.h"

using Drawing = shell_fixture;

namespace {

// The renderer's calls for the current editor state.
std::vector<surface_op> renderer_ops()
{
    surface s;
    draw_traj(shell().ed, s);
    return s.ops;
}

bool dark(QRgb c)
{
    return qGray(c) < 128;
}

}  // namespace

TEST_F(Drawing, CopyPutsTheDrawnLinesOnTheClipboard)
{
    make_room(700, 400);
    add_points({{100, 200}, {250, 120}, {400, 260}, {550, 150}});
    send_command(main, CMD_C2_SMOOTH);  // adds the precision markers to the drawing
    reset_calcs();
    EXPECT_EQ(send_command(main, CMD_COPY), 0);
    EXPECT_EQ(calcs(), 0);
    EXPECT_EQ(shell().ed.pending, CMD_COPY);

    const emf::file f = emf::read(clipboard_emf());
    ASSERT_TRUE(f.ok) << f.error;
    const std::vector<surface_op> ops = renderer_ops();
    ASSERT_GT(ops.size(), 200u);
    // header, the stock black pen, the renderer's calls, end
    ASSERT_EQ(f.records.size(), ops.size() + 3);
    EXPECT_EQ(f.records.front().type, emf::EMR_HEADER);
    EXPECT_EQ(f.records[1].type, emf::EMR_SELECTOBJECT);
    ASSERT_EQ(f.records[1].words.size(), 1u);
    EXPECT_EQ(std::uint32_t(f.records[1].words[0]), emf::STOCK_BLACK_PEN);
    EXPECT_EQ(f.records.back().type, emf::EMR_EOF);
    emf::rect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    int cx = 0;
    int cy = 0;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const emf::record& r = f.records[i + 2];
        EXPECT_EQ(r.type, ops[i].op == SURF_MOVE ? emf::EMR_MOVETOEX : emf::EMR_LINETO) << i;
        ASSERT_EQ(r.words.size(), 2u) << i;
        EXPECT_EQ(r.words[0], ops[i].x) << i;
        EXPECT_EQ(r.words[1], ops[i].y) << i;
        if (ops[i].op == SURF_LINE) {
            for (auto [x, y] : {std::pair{cx, cy}, std::pair{ops[i].x, ops[i].y}}) {
                bounds.left = std::min(bounds.left, x);
                bounds.top = std::min(bounds.top, y);
                bounds.right = std::max(bounds.right, x);
                bounds.bottom = std::max(bounds.bottom, y);
            }
        }
        cx = ops[i].x;
        cy = ops[i].y;
    }
    EXPECT_EQ(f.bounds, bounds);
    // the drawing spans the points
    EXPECT_LE(bounds.left, 100);
    EXPECT_GE(bounds.right, 550);
}

// What the window paints and what the metafile holds are the same lines:
// each dark pixel of the window is a dark pixel of the clipboard picture
// (which is drawn from the metafile, shifted by its bounds within a white
// margin), and back.
TEST_F(Drawing, WindowAndMetafileShowTheSamePicture)
{
    add_points({{60, 80}, {220, 40}, {330, 210}, {120, 160}});
    send_command(main, CMD_COPY);
    const emf::file f = emf::read(clipboard_emf());
    ASSERT_TRUE(f.ok) << f.error;
    const QImage png = clipboard_png();
    ASSERT_FALSE(png.isNull());
    const QImage win = drawing_image();
    ASSERT_GE(win.width(), f.bounds.right + 1);
    ASSERT_GE(win.height(), f.bounds.bottom + 1);
    const int margin = (png.width() - (f.bounds.right - f.bounds.left + 1)) / 2;
    EXPECT_GE(margin, 2) << "arrow heads do not touch the picture's edge";
    EXPECT_EQ(png.height(), f.bounds.bottom - f.bounds.top + 1 + 2 * margin);

    int dark_pixels = 0;
    int mismatches = 0;
    for (int y = 0; y < win.height(); ++y) {
        for (int x = 0; x < win.width(); ++x) {
            const bool in_window = dark(win.pixel(x, y));
            const int px = x - f.bounds.left + margin;
            const int py = y - f.bounds.top + margin;
            const bool in_copy = png.rect().contains(px, py) && dark(png.pixel(px, py));
            dark_pixels += in_window;
            mismatches += in_window != in_copy;
        }
    }
    EXPECT_GT(dark_pixels, 300);
    EXPECT_EQ(mismatches, 0);
}

// The window replays the recorded lines as polylines, one per run of lines
// in one pen. The same records replayed line by line on a metafile, whose
// clipboard picture draws them one by one, give the same pixels, colour for
// colour, on a drawing of every pen (the comb, the reference and its comb
// and largest distance, the curve, crosses and hexagons, the curve broken
// by the markers).
TEST_F(Drawing, WindowPolylinesDrawThePixelsOfTheLinesOneByOne)
{
    add_points({{60, 80}, {220, 40}, {330, 210}, {120, 160}, {250, 120}});
    // tangents at the ends: no tooth vanishes there under the curve
    send_command(main, CMD_START_TANGENT);
    send_command(main, CMD_END_TANGENT);
    send_command(main, CMD_C3);
    on_next_modal<QWidget>([](QWidget* w) { send_command(hwnd_of(w), IDOK); });  // "Comparer avec…" as it opens
    send_command(main, CMD_COMPARE);  // the reference in C3, the trajectory in C2 smoothing
    send_command(main, CMD_C2_SMOOTH);
    send_command(main, CMD_COMB);
    ASSERT_TRUE(shell().ed.reference_on && shell().ed.reference_ok);
    const QImage win = drawing_image().convertToFormat(QImage::Format_RGB32);
    HDC mdc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    HPEN pens[PEN_STOP + 1] = {};
    for (const surface_op& op : shell().main_clipped.ops) {
        if (op.op == SURF_MOVE) {
            MoveToEx(mdc, op.x, op.y, nullptr);
        } else if (op.op == SURF_LINE) {
            LineTo(mdc, op.x, op.y);
        } else if (op.x == PEN_CURVE) {
            SelectObject(mdc, GetStockObject(BLACK_PEN));
        } else {
            const unsigned c = pen_rgb(op.x);
            if (pens[op.x] == nullptr)
                pens[op.x] = CreatePen(PS_SOLID, 1, RGB(c >> 16, (c >> 8) & 0xff, c & 0xff));
            SelectObject(mdc, pens[op.x]);
        }
    }
    HENHMETAFILE mf = CloseEnhMetaFile(mdc);
    for (HPEN p : pens)
        if (p != nullptr)
            DeleteObject(p);
    OpenClipboard(main);
    EmptyClipboard();
    SetClipboardData(CF_ENHMETAFILE, mf);
    CloseClipboard();
    const emf::file f = emf::read(clipboard_emf());
    ASSERT_TRUE(f.ok) << f.error;
    const QImage png = clipboard_png().convertToFormat(QImage::Format_RGB32);
    const int margin = (png.width() - (f.bounds.right - f.bounds.left + 1)) / 2;
    int drawn = 0;
    int mismatches = 0;
    std::vector<QRgb> colours;
    for (int y = 0; y < win.height(); ++y)
        for (int x = 0; x < win.width(); ++x) {
            const QRgb w = win.pixel(x, y) & 0xffffff;
            const int px = x - f.bounds.left + margin;
            const int py = y - f.bounds.top + margin;
            const QRgb c = png.rect().contains(px, py) ? png.pixel(px, py) & 0xffffff : 0xffffff;
            drawn += w != 0xffffff;
            mismatches += w != c;
            if (w != 0xffffff && std::find(colours.begin(), colours.end(), w) == colours.end())
                colours.push_back(w);
        }
    EXPECT_GT(drawn, 1000);
    EXPECT_GE(colours.size(), 4u) << "the curve, the comb, the reference and its comb";
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Drawing, EmptyTrajectoryCopiesAnEmptyMetafile)
{
    send_command(main, CMD_COPY);
    const emf::file f = emf::read(clipboard_emf());
    ASSERT_TRUE(f.ok) << f.error;
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.records[0].type, emf::EMR_HEADER);
    EXPECT_EQ(f.records[1].type, emf::EMR_EOF);
    EXPECT_EQ(f.record_count, 2u);
}

TEST_F(Drawing, ASinglePointDrawsItsCrossOnly)
{
    add_points({{200, 150}});
    send_command(main, CMD_COPY);
    const emf::file f = emf::read(clipboard_emf());
    ASSERT_TRUE(f.ok) << f.error;
    const std::vector<surface_op> ops = renderer_ops();
    ASSERT_FALSE(ops.empty());
    ASSERT_EQ(f.records.size(), ops.size() + 3);
    EXPECT_GE(f.bounds.right, 200);
    EXPECT_LE(f.bounds.left, 200);
}
