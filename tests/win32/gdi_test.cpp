// Painting with the default pen, repaint requests, enhanced metafiles, the
// clipboard, the help edit window and sound requests.
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <cmath>
#include <functional>
#include <cstdio>

#include "emf_reader.h"
#include "fixture.h"

namespace {

// Checks drawing, metafiles, the clipboard, fonts, the help window and sound by their results:
// pixels of a grabbed widget, records parsed by emf::read, clipboard formats and logged sound
// requests. One set of lines goes through the window, the metafile and the clipboard picture, and
// expect_lines() compares a picture with it pixel by pixel. painted_client() installs a drawing
// function as the WM_PAINT handler; expect_drawn_alike() builds on it to run two variants of a
// drawing and compare both their pixels and their records.
struct line {
    int x0, y0, x1, y1;
};

// Lines of different slopes in all directions, apart from each other.
const line lines[] = {
    {10, 10, 40, 10},    // horizontal, to the right
    {60, 40, 60, 12},    // vertical, upwards
    {80, 15, 110, 30},   // shallow
    {130, 50, 120, 15},  // steep, up and left
    {20, 80, 50, 50},    // diagonal
    {70, 70, 70, 70},    // empty: draws nothing
};

// Each line starts with a move of its own, so it does not depend on where the previous one ended,
// and a metafile gets one move and one line for each entry.
void draw_lines(HDC hdc)
{
    for (const line& l : lines) {
        MoveToEx(hdc, l.x0, l.y0, nullptr);
        LineTo(hdc, l.x1, l.y1);
    }
}

// A position outside the picture counts as not black, so callers may probe past its edges. The
// mask drops the alpha byte.
bool black(const QImage& img, int x, int y)
{
    return img.valid(x, y) && (img.pixel(x, y) & 0xFFFFFF) == 0;
}

// Checks that `img` shows exactly the lines above, offset by (dx, dy): one
// pixel per step of the major axis, within half a pixel of the ideal line,
// without the end pixel; white everywhere else.
void expect_lines(const QImage& img, int dx, int dy)
{
    int expected_black = 0;
    for (const line& l : lines) {
        const int ax = l.x1 - l.x0, ay = l.y1 - l.y0;
        // The length along the longer axis: (80, 15) to (110, 30) has 30 steps. The empty line has
        // 0, so the loop below is skipped and the division by steps is not reached.
        const int steps = std::max(std::abs(ax), std::abs(ay));
        expected_black += steps;
        // An exact diagonal counts as x-major; either choice visits the same pixels.
        const bool x_major = std::abs(ax) >= std::abs(ay);
        for (int s = 0; s < steps; ++s) {
            // the pixel of step s along the major axis
            const int major = (x_major ? l.x0 : l.y0) + s * (x_major ? (ax > 0 ? 1 : -1) : (ay > 0 ? 1 : -1));
            const double t = double(s) / steps;
            // For (130, 50) to (120, 15) there are 35 steps along y. At step 7, t is 0.2, major is
            // 43 and the ideal x is 130 - 2 = 128.
            const double minor_ideal = x_major ? l.y0 + t * ay : l.x0 + t * ax;
            int found = 0;
            int at = 0;
            // The search reaches at least two pixels to either side of the ideal position, so a
            // line that is too thick gives more than one hit and a gap gives none. This needs
            // lines that keep their distance, or a neighbour would be counted too.
            for (int m = int(std::floor(minor_ideal)) - 2; m <= int(std::ceil(minor_ideal)) + 2; ++m) {
                const int x = x_major ? major : m, y = x_major ? m : major;
                if (black(img, x + dx, y + dy)) {
                    ++found;
                    at = m;
                }
            }
            EXPECT_EQ(found, 1) << "line " << l.x0 << "," << l.y0 << " step " << s;
            if (found == 1) {
                // The tolerance admits both ways of rounding a tie: at step 1 of the shallow line
                // the ideal y is 15.5, and 15 and 16 both pass.
                EXPECT_LE(std::abs(at - minor_ideal), 0.5) << "line " << l.x0 << "," << l.y0 << " step " << s;
            }
        }
        if (steps > 0) {
            EXPECT_FALSE(black(img, l.x1 + dx, l.y1 + dy)) << "end pixel of " << l.x0 << "," << l.y0;
        }
    }
    // The count over the whole picture finds black pixels away from the lines, which the search
    // along each line cannot see. For the lines above it has to be 30 + 28 + 30 + 35 + 30 + 0 =
    // 153. Lines that crossed would share a pixel and break this sum.
    int total = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) & 0xFFFFFF;
            if (p == 0)
                ++total;
            else
                EXPECT_EQ(p, 0xFFFFFFu) << "only black and white at " << x << "," << y;
        }
    EXPECT_EQ(total, expected_black) << "one pixel per step: lines are one pixel wide";
}

// The first call has no buffer and asks for the size; the second fills the vector. The result is a
// copy, so it stays usable after the metafile is deleted or handed to the clipboard.
std::vector<BYTE> bits(HENHMETAFILE m)
{
    std::vector<BYTE> b(GetEnhMetaFileBits(m, 0, nullptr));
    EXPECT_EQ(GetEnhMetaFileBits(m, UINT(b.size()), b.data()), b.size());
    return b;
}

struct Gdi : win32_fixture {
    // A window shown with a client of 160 x 100 that paint draws at every
    // WM_PAINT, between BeginPaint and EndPaint.
    QWidget* painted_client(std::function<void(HDC, const PAINTSTRUCT&)> paint)
    {
        // paint is captured by value, so the function outlives this call. Whatever paint itself
        // captured by reference has to live until the last repaint.
        g_hook = [paint](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_PAINT)
                return std::nullopt;
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(h, &ps);
            paint(hdc, ps);
            EndPaint(h, &ps);
            return 0;
        };
        HWND h = make_window();
        if (h == nullptr)
            return nullptr;
        ShowWindow(h, SW_SHOW);
        QWidget* client = qt_widget(h);
        // Resizing the client widget itself fixes the size of the picture, whatever the window was
        // created with.
        client->resize(160, 100);
        return client;
    }

    // draw(hdc, false) and draw(hdc, true) give the same window pixels and
    // the same metafile records; returns the black pixels drawn.
    int expect_drawn_alike(const std::function<void(HDC, bool)>& draw)
    {
        QImage images[2];
        std::vector<emf::record> records[2];
        bool second = false;
        // second is captured by reference and read at the time of painting, so changing it selects
        // the variant without a new window.
        QWidget* client = painted_client([&](HDC hdc, const PAINTSTRUCT&) { draw(hdc, second); });
        if (client == nullptr) {
            ADD_FAILURE() << "no window";
            return 0;
        }
        for (int k = 0; k < 2; ++k) {
            second = k == 1;
            // grab() renders the widget and so runs the paint handler. Converting both pictures to
            // one format makes their comparison one of pixels.
            images[k] = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
            HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
            draw(dc, second);
            HENHMETAFILE mf = CloseEnhMetaFile(dc);
            records[k] = emf::read(bits(mf)).records;
            DeleteEnhMetaFile(mf);
        }
        EXPECT_EQ(images[1], images[0]);
        EXPECT_EQ(records[1].size(), records[0].size());
        // Both sizes limit the loop, because the EXPECT_EQ above reports a difference without
        // leaving the function.
        for (std::size_t i = 0; i < records[0].size() && i < records[1].size(); ++i) {
            EXPECT_EQ(records[1][i].type, records[0][i].type) << i;
            EXPECT_EQ(records[1][i].words, records[0][i].words) << i;
        }
        // The first picture is enough, as both were compared above. Callers demand a minimum from
        // this count, so that two blank pictures do not pass as alike.
        int black_pixels = 0;
        for (int y = 0; y < images[0].height(); ++y)
            for (int x = 0; x < images[0].width(); ++x)
                black_pixels += black(images[0], x, y);
        return black_pixels;
    }
};

TEST_F(Gdi, PaintingDrawsOnePixelBlackLinesWithoutEndPixelOnWhite)
{
    RECT paint_rect{};
    BOOL erase = FALSE;
    QWidget* client = painted_client([&](HDC hdc, const PAINTSTRUCT& ps) {
        paint_rect = ps.rcPaint;
        erase = ps.fErase;
        POINT previous{-1, -1};
        MoveToEx(hdc, 1, 2, nullptr);
        // MoveToEx hands back the position before the move, so the second call reports the (1, 2)
        // set by the first.
        MoveToEx(hdc, 3, 4, &previous);
        EXPECT_EQ(previous.x, 1);
        EXPECT_EQ(previous.y, 2);
        draw_lines(hdc);
    });
    ASSERT_NE(client, nullptr);
    // Grabbing paints the whole client again, so paint_rect and erase hold what this last paint
    // reported.
    const QImage img = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(160, 100));
    expect_lines(img, 0, 0);
    EXPECT_EQ(paint_rect.right - paint_rect.left, 160);
    EXPECT_EQ(paint_rect.bottom - paint_rect.top, 100);
    EXPECT_TRUE(erase);
}

TEST_F(Gdi, InvalidateSchedulesARepaintAndARedrawClassRepaintsAllOnResize)
{
    std::vector<RECT> paints;
    g_hook = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        // Nothing is drawn; the handler exists to record the rectangle of each paint.
        BeginPaint(h, &ps);
        paints.push_back(ps.rcPaint);
        EndPaint(h, &ps);
        return 0;
    };
    HWND h = make_window(CS_HREDRAW | CS_VREDRAW);
    ASSERT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    // Uses up the paints caused by showing the window, so that those counted below come from
    // InvalidateRect.
    UpdateWindow(h);
    pump();
    auto expect_whole = [&](const char* what) {
        // A failed ASSERT leaves the lambda, not the test. It is needed because back() on an empty
        // vector is undefined.
        ASSERT_FALSE(paints.empty()) << what;
        RECT c;
        // Read at each call, since the client changes its size between the checks.
        GetClientRect(h, &c);
        EXPECT_EQ(paints.back().left, 0) << what;
        EXPECT_EQ(paints.back().top, 0) << what;
        EXPECT_EQ(paints.back().right, c.right) << what;
        EXPECT_EQ(paints.back().bottom, c.bottom) << what;
    };
    paints.clear();
    ASSERT_TRUE(InvalidateRect(h, nullptr, TRUE));
    EXPECT_TRUE(paints.empty()) << "the repaint comes later, from the event loop";
    pump();
    EXPECT_EQ(paints.size(), 1u);
    expect_whole("invalidate");
    QWidget* f = qt_window(h);
    // Grows both sides, then shrinks one axis at a time. Shrinking uncovers nothing new, so a
    // repaint of the whole client then follows from CS_HREDRAW or CS_VREDRAW.
    for (QSize delta : {QSize(30, 20), QSize(-50, 0), QSize(0, -40)}) {
        paints.clear();
        f->resize(f->size() + delta);
        pump();
        expect_whole("resize");
    }
}

TEST_F(Gdi, MetafileRecordsMovesAndLinesWithComputedBoundsAndFrame)
{
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    draw_lines(dc);
    HENHMETAFILE m = CloseEnhMetaFile(dc);
    ASSERT_NE(m, nullptr);
    const emf::file f = emf::read(bits(m));
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.header_size, 108u);
    EXPECT_EQ(f.version, 0x10000u);
    EXPECT_GE(f.handles, 1);
    EXPECT_EQ(f.reserved, 0);
    EXPECT_EQ(f.palette_entries, 0u);
    EXPECT_EQ(f.description_chars, 0u);
    EXPECT_GT(f.device_px_w, 0);
    EXPECT_GT(f.device_mm_w, 0);

    // header, the stock black pen's selection, a move and a line per line, end
    const std::size_t n = std::size(lines);
    // Six lines give 2 * 6 + 3 = 15 records. The empty line is recorded as well, although it draws
    // no pixel.
    ASSERT_EQ(f.records.size(), 2 * n + 3);
    EXPECT_EQ(f.records.front().type, emf::EMR_HEADER);
    const emf::record& pen = f.records[1];
    EXPECT_EQ(pen.type, emf::EMR_SELECTOBJECT);
    EXPECT_EQ(pen.size, 12u);
    ASSERT_EQ(pen.words.size(), 1u);
    EXPECT_EQ(std::uint32_t(pen.words[0]), emf::STOCK_BLACK_PEN);
    EXPECT_EQ(f.handles, 1) << "a stock object takes no handle";
    // The start values lie beyond the coordinates in use and are turned round, so the first point
    // replaces all four.
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
    for (std::size_t i = 0; i < n; ++i) {
        // Moves and lines alternate from index 2 on. For the last line, i = 5, they are records 12
        // and 13, which leaves 14 for the end.
        const emf::record& mv = f.records[2 + 2 * i];
        const emf::record& ln = f.records[3 + 2 * i];
        EXPECT_EQ(mv.type, emf::EMR_MOVETOEX);
        EXPECT_EQ(ln.type, emf::EMR_LINETO);
        ASSERT_EQ(mv.words.size(), 2u);
        ASSERT_EQ(ln.words.size(), 2u);
        EXPECT_EQ(mv.words[0], lines[i].x0);
        EXPECT_EQ(mv.words[1], lines[i].y0);
        EXPECT_EQ(ln.words[0], lines[i].x1);
        EXPECT_EQ(ln.words[1], lines[i].y1);
        // Both ends count, although the end pixel is not drawn. For these lines the bounds come to
        // 10, 10, 130 and 80.
        for (auto [x, y] : {std::pair{lines[i].x0, lines[i].y0}, std::pair{lines[i].x1, lines[i].y1}}) {
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    }
    const emf::record& eof = f.records.back();
    EXPECT_EQ(eof.type, emf::EMR_EOF);
    // The 8 bytes of type and size and three words of 4 bytes.
    EXPECT_EQ(eof.size, 20u);
    ASSERT_EQ(eof.words.size(), 3u);
    EXPECT_EQ(eof.words[0], 0) << "no palette";
    EXPECT_EQ(eof.words[2], 20) << "the last word repeats the record size";

    EXPECT_EQ(f.bounds, (emf::rect{left, top, right, bottom}));
    // Converts pixels to hundredths of a millimetre. On a device of 1000 pixels and 250 mm, 10
    // pixels are 2.5 mm, which gives 250.
    auto hx = [&](int v) { return int(std::lround(v * 100.0 * f.device_mm_w / f.device_px_w)); };
    auto hy = [&](int v) { return int(std::lround(v * 100.0 * f.device_mm_h / f.device_px_h)); };
    EXPECT_EQ(f.frame, (emf::rect{hx(left), hy(top), hx(right), hy(bottom)}));
    EXPECT_TRUE(DeleteEnhMetaFile(m));
    // The first deletion ended the handle, so a second one is refused.
    EXPECT_FALSE(DeleteEnhMetaFile(m));
}

// A polyline draws the pixels of its lines drawn one by one, leaves the
// current position on its last point, and records its lines as lines: a
// zigzag of every slope, a run that turns back over itself, repeated and
// single points.
TEST_F(Gdi, PolylineToDrawsAndRecordsWhatItsLinesDrawOneByOne)
{
    // The single point still draws, since the line to it starts at the current position. The empty
    // run must succeed and leave the position alone.
    const std::vector<std::vector<POINT>> runs = {
        {{10, 10}, {40, 12}, {42, 40}, {20, 70}, {5, 45}, {30, 30}},
        {{60, 10}, {90, 50}, {60, 10}, {61, 80}},
        {{100, 20}, {100, 20}, {130, 21}, {130, 21}},
        {{140, 60}},
        {},
    };
    const auto draw = [&](HDC hdc, bool polyline) {
        // PolylineTo draws from the current position to its first point, so the place set here is
        // part of the picture. PolyPolyline does not do that.
        MoveToEx(hdc, 3, 90, nullptr);
        POINT start{3, 90};
        for (const std::vector<POINT>& run : runs) {
            if (polyline) {
                EXPECT_TRUE(PolylineTo(hdc, run.data(), DWORD(run.size())));
            } else {
                for (const POINT& p : run)
                    LineTo(hdc, p.x, p.y);
            }
            POINT at{};
            // One call does two jobs: it reads the position that the run left behind and sets the
            // start of the next run, 50 pixels further right (3, 53, 103 and so on). Both variants
            // make this move, so their records still match.
            MoveToEx(hdc, start.x + 50, start.y, &at);
            const POINT want = run.empty() ? start : run.back();
            EXPECT_EQ(at.x, want.x);
            EXPECT_EQ(at.y, want.y);
            start = POINT{start.x + 50, start.y};
        }
    };
    // The lower limit shows that there was something to compare.
    EXPECT_GT(expect_drawn_alike(draw), 300);
}

// Polylines drawn at once draw the pixels of their lines drawn one by one
// from a move to each first point, in any order of slopes and with points
// repeated; the current position stays where it was, and a metafile
// records the same moves and lines, then a move back to that position. A
// polyline of fewer than two points is refused and nothing is drawn.
TEST_F(Gdi, PolyPolylineDrawsAndRecordsItsPolylinesAsMovesAndLines)
{
    const std::vector<POINT> points = {{10, 10}, {40, 12}, {42, 40}, {20, 70}, {5, 45}, {30, 30},
                                       {60, 10}, {90, 50}, {60, 10}, {61, 80},
                                       {100, 20}, {100, 20}, {130, 21},
                                       {140, 60}, {150, 60}};
    // The counts add up to 6 + 4 + 3 + 2 = 15, the number of points. PolyPolyline is not told the
    // length of the array, so a larger sum would make it read past the end.
    const std::vector<DWORD> counts = {6, 4, 3, 2};
    const auto draw = [&](HDC hdc, bool at_once) {
        MoveToEx(hdc, 3, 90, nullptr);
        if (at_once) {
            EXPECT_TRUE(PolyPolyline(hdc, points.data(), counts.data(), DWORD(counts.size())));
            MoveToEx(hdc, 3, 90, nullptr);
        } else {
            std::size_t i = 0;
            for (DWORD n : counts) {
                MoveToEx(hdc, points[i].x, points[i].y, nullptr);
                // Starts at 1, because the move above has taken the first point of the polyline.
                for (DWORD k = 1; k < n; ++k)
                    LineTo(hdc, points[i + k].x, points[i + k].y);
                i += n;
            }
            // Two equal moves on purpose. The first stands for the move back that PolyPolyline
            // records by itself, the second for the explicit move after it in the other variant;
            // with one less, the record counts would differ.
            MoveToEx(hdc, 3, 90, nullptr);
            MoveToEx(hdc, 3, 90, nullptr);
        }
        POINT at{};
        EXPECT_TRUE(GetCurrentPositionEx(hdc, &at));
        EXPECT_EQ(at.x, 3);
        EXPECT_EQ(at.y, 90);
        // The first polyline would be valid alone, but the second has a single point, and the call
        // is refused as a whole. Both variants make this call, so it does not disturb the
        // comparison.
        const DWORD short_counts[] = {2, 1};
        EXPECT_FALSE(PolyPolyline(hdc, points.data() + 6, short_counts, 2));
    };
    EXPECT_GT(expect_drawn_alike(draw), 250);
}

TEST_F(Gdi, EmptyRecordingIsAValidEmptyMetafile)
{
    HENHMETAFILE m = CloseEnhMetaFile(CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(m, nullptr);
    const emf::file f = emf::read(bits(m));
    ASSERT_TRUE(f.ok) << f.error;
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.records[0].type, emf::EMR_HEADER);
    EXPECT_EQ(f.records[1].type, emf::EMR_EOF);
    // Without a point there is nothing to enclose. An inverted rectangle says so, whereas four
    // zeros would mean the single pixel (0, 0).
    EXPECT_LT(f.bounds.right, f.bounds.left) << "empty bounds";
    EXPECT_LT(f.frame.right, f.frame.left);
    // The 108 bytes of the header and the 20 of the end-of-file record.
    EXPECT_EQ(f.bytes, 108u + 20u);
}

TEST_F(Gdi, MetafileWithGivenFrameDescriptionAndFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = (dir.path() + "/copie.emf").toStdString();
    const RECT frame{0, 0, 2000, 1000};
    // The literal adds a NUL of its own after the written one, which gives the double NUL that
    // ends a description.
    HDC dc = CreateEnhMetaFileA(nullptr, path.c_str(), &frame, "Orvanel\0Tracé\0");
    MoveToEx(dc, 5, 5, nullptr);
    LineTo(dc, 9, 7);
    HENHMETAFILE m = CloseEnhMetaFile(dc);
    const std::vector<BYTE> b = bits(m);
    const emf::file f = emf::read(b);
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.frame, (emf::rect{0, 0, 2000, 1000}));
    // A given frame is kept as it is, but the bounds still come from the drawing.
    EXPECT_EQ(f.bounds, (emf::rect{5, 5, 9, 7}));
    // 7 + 1 + 5 + 1 + 1 = 15 UTF-16 units, with é as a single unit. The explicit length is needed,
    // because a string made from the pointer alone would stop at the first NUL.
    const std::u16string want(u"Orvanel\0Tracé\0\0", 15);
    ASSERT_EQ(f.description_chars, want.size()) << "both strings, their NULs and the final NUL";
    ASSERT_GE(f.header_size, 108u + 2 * f.description_chars);
    for (std::size_t i = 0; i < f.description_chars; ++i) {
        // The offset counts from the start of the metafile, and each unit is stored with its low
        // byte first.
        const char16_t c = char16_t(b[f.description_offset + 2 * i] | b[f.description_offset + 2 * i + 1] << 8);
        EXPECT_EQ(c, want[i]) << i;
    }
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray on_disk = file.readAll();
    // With a file name the recording goes to disk too, and must equal the bytes read through the
    // handle.
    EXPECT_EQ(std::vector<BYTE>(on_disk.begin(), on_disk.end()), b);
}

const QStringList clipboard_formats{"image/emf", "image/x-emf", "image/svg+xml", "image/png"};

std::vector<BYTE> bytes_of(const QByteArray& a)
{
    return std::vector<BYTE>(a.begin(), a.end());
}

TEST_F(Gdi, ClipboardGetsTheMetafileAndTheSameLinesAsSvgAndPng)
{
    HWND h = make_window();
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    draw_lines(dc);
    HENHMETAFILE m = CloseEnhMetaFile(dc);
    const std::vector<BYTE> emf_bits = bits(m);
    ASSERT_TRUE(OpenClipboard(h));
    EXPECT_FALSE(OpenClipboard(h)) << "already open";
    ASSERT_TRUE(EmptyClipboard());
    // Success returns the given handle and passes the metafile to the clipboard, so the test does
    // not delete m afterwards.
    EXPECT_EQ(SetClipboardData(CF_ENHMETAFILE, m), m);
    ASSERT_TRUE(CloseClipboard());

    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(md, nullptr);
    for (const QString& fmt : clipboard_formats)
        EXPECT_TRUE(md->hasFormat(fmt)) << fmt.toStdString();
    EXPECT_EQ(bytes_of(md->data("image/emf")), emf_bits);
    EXPECT_EQ(bytes_of(md->data("image/x-emf")), emf_bits);

    const emf::file f = emf::read(emf_bits);
    ASSERT_TRUE(f.ok);
    // The bounds include their last pixel, hence the + 1: 10 to 130 is 121 wide and 10 to 80 is 71
    // high.
    const int w = f.bounds.right - f.bounds.left + 1, ht = f.bounds.bottom - f.bounds.top + 1;
    QImage png;
    ASSERT_TRUE(png.loadFromData(md->data("image/png"), "PNG"));
    // the drawing in the middle of a white margin of a few pixels on every side
    const int margin = (png.width() - w) / 2;
    EXPECT_GE(margin, 2);
    EXPECT_LE(margin, 16);
    // margin was worked out from the width alone, so the height checks that the margin above and
    // below is the same.
    ASSERT_EQ(png.size(), QSize(w + 2 * margin, ht + 2 * margin));
    // Moves the corner of the bounds to the inner edge of the margin. With a margin of 4 and
    // bounds that start at 10, the offset is -6 and x = 10 lands on pixel 4.
    expect_lines(png.convertToFormat(QImage::Format_RGB32), margin - f.bounds.left, margin - f.bounds.top);
    // the drawing reaches each side of the bounds, then the margin is white
    int top = 0, bottom = 0, left = 0, right = 0;
    // Counts the black pixels in the first and last row inside the margin; the next loop does the
    // same for the columns.
    for (int x = 0; x < png.width(); ++x) {
        top += black(png, x, margin);
        bottom += black(png, x, png.height() - 1 - margin);
    }
    for (int y = 0; y < png.height(); ++y) {
        left += black(png, margin, y);
        right += black(png, png.width() - 1 - margin, y);
    }
    // This works because the extreme points of the drawing are start points, which get a pixel:
    // (10, 10), (130, 50) and (20, 80). An extreme end point would widen the bounds without
    // leaving a black pixel there.
    EXPECT_TRUE(top && bottom && left && right) << top << " " << bottom << " " << left << " " << right;

    // the SVG path visits the same points, at pixel centres, in the same picture
    const QString svg = QString::fromUtf8(md->data("image/svg+xml"));
    EXPECT_TRUE(svg.contains(QString("width=\"%1\" height=\"%2\"").arg(png.width()).arg(png.height())));
    // Expects absolute M and L commands with single spaces between the command, x and y. Another
    // way of writing the path would give no matches and fail the counts below.
    const QRegularExpression pt("([ML]) (-?[0-9.]+) (-?[0-9.]+)");
    std::vector<std::pair<double, double>> moves, to;
    for (auto it = pt.globalMatch(svg); it.hasNext();) {
        const auto mm = it.next();
        (mm.captured(1) == "M" ? moves : to).push_back({mm.captured(2).toDouble(), mm.captured(3).toDouble()});
    }
    ASSERT_EQ(to.size(), std::size(lines));
    ASSERT_EQ(moves.size(), std::size(lines)) << "no line starts where the previous ended";
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        // The same shift as in the PNG, plus half a pixel to reach the centre. With a margin of 4,
        // x = 10 becomes 4.5.
        EXPECT_DOUBLE_EQ(moves[i].first, lines[i].x0 - f.bounds.left + margin + 0.5);
        EXPECT_DOUBLE_EQ(moves[i].second, lines[i].y0 - f.bounds.top + margin + 0.5);
        EXPECT_DOUBLE_EQ(to[i].first, lines[i].x1 - f.bounds.left + margin + 0.5);
        EXPECT_DOUBLE_EQ(to[i].second, lines[i].y1 - f.bounds.top + margin + 0.5);
    }
    EXPECT_EQ(GetEnhMetaFileBits(m, 0, nullptr), 0u) << "the clipboard owns the metafile now";
}

TEST_F(Gdi, EmptyDrawingOnTheClipboardIsAnEmptyMetafileAndABlankPicture)
{
    // Text is put there first, so that its absence later shows that EmptyClipboard took effect.
    QGuiApplication::clipboard()->setText("before");
    HENHMETAFILE m = CloseEnhMetaFile(CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr));
    OpenClipboard(nullptr);
    EmptyClipboard();
    SetClipboardData(CF_ENHMETAFILE, m);
    CloseClipboard();
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(md, nullptr);
    EXPECT_FALSE(md->hasText()) << "the previous content is gone";
    const emf::file f = emf::read(bytes_of(md->data("image/emf")));
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.records.size(), 2u);
    QImage png;
    ASSERT_TRUE(png.loadFromData(md->data("image/png"), "PNG"));
    // Empty bounds have no extent, so the picture is a single white pixel without the usual
    // margin.
    EXPECT_EQ(png.size(), QSize(1, 1));
    EXPECT_EQ(png.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_FALSE(md->data("image/svg+xml").contains("<path"));
}

TEST_F(Gdi, ClipboardRefusesDataWhenClosedOrOfOtherFormats)
{
    HENHMETAFILE m = CloseEnhMetaFile(CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr));
    // Setting, emptying and closing are each refused as long as nobody has opened the clipboard.
    EXPECT_EQ(SetClipboardData(CF_ENHMETAFILE, m), nullptr) << "clipboard not open";
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    OpenClipboard(nullptr);
    // The clipboard is open now, so the refusal is due to the format. A refused call leaves the
    // metafile with the caller, which the last check confirms.
    EXPECT_EQ(SetClipboardData(CF_TEXT, m), nullptr);
    CloseClipboard();
    EXPECT_GT(GetEnhMetaFileBits(m, 0, nullptr), 0u) << "still the program's";
}

// Five CR LF pairs split the text into six blocks, of which the first, the third and the last are
// empty.
const char help_text[] =
    "\r\n    Avec les boutons de la souris :\r\n\r\nCtrl+      DROITE : ajoute un point en "
    "queue\r\nCtrl+Shift+DROITE : ajoute un point en tête\r\n";

TEST_F(Gdi, HelpEditWindowIsReadOnlyMultiLineFixedPitchAndClosesForGood)
{
    // ES_MULTILINE makes this edit a QPlainTextEdit, where a single-line one is a QLineEdit.
    // Without a parent it is a window of its own.
    HWND e = CreateWindowExA(0, "edit", nullptr,
                             WS_VISIBLE | WS_OVERLAPPEDWINDOW | WS_VSCROLL | ES_READONLY | ES_MULTILINE, CW_USEDEFAULT,
                             CW_USEDEFAULT, 400, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(e, nullptr);
    auto* edit = qobject_cast<QPlainTextEdit*>(qt_widget(e));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isWindow());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->size(), QSize(400, 200));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    LOGFONTA lf{};
    // GetObjectA returns the number of bytes it stored, so this equality means that the whole
    // structure was filled.
    ASSERT_EQ(GetObjectA(GetStockObject(ANSI_FIXED_FONT), sizeof lf, &lf), int(sizeof lf));
    // The two lowest bits hold the pitch; the family sits in the higher ones and has to be masked
    // off.
    EXPECT_EQ(lf.lfPitchAndFamily & 0x3, FIXED_PITCH);
    EXPECT_NE(lf.lfFaceName[0], '\0');
    HFONT font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    SendMessageA(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // QFontInfo names the font really in use, whereas QFont names the one asked for, so this
    // notices a substitution.
    EXPECT_EQ(QFontInfo(edit->font()).family().toStdString(), std::string(lf.lfFaceName));
    const QFontMetrics fm(edit->font());
    // Narrow, wide, accented and blank characters must take the same room as M, which a
    // proportional font would not give.
    for (const char* s : {"iiii", "....", "WWWW", "éèàê", "    ", "0000"})
        EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf8(s)), fm.horizontalAdvance("MMMM")) << s;

    ASSERT_TRUE(SetWindowTextA(e, help_text));
    QTextDocument* doc = edit->document();
    ASSERT_EQ(doc->blockCount(), 6) << "five CR LF ended lines and the empty rest";
    EXPECT_EQ(doc->findBlockByNumber(0).text(), "");
    EXPECT_EQ(doc->findBlockByNumber(1).text(), "    Avec les boutons de la souris :");
    EXPECT_EQ(doc->findBlockByNumber(4).text(), QString::fromUtf8("Ctrl+Shift+DROITE : ajoute un point en tête"));
    // The widget holds bare line ends, and GetWindowTextA below has to put the CR back.
    EXPECT_FALSE(edit->toPlainText().contains('\r'));
    // The buffer must stay larger than help_text with its NUL, or the text would come back cut and
    // the comparisons would fail.
    char back[256];
    GetWindowTextA(e, back, sizeof back);
    EXPECT_EQ(std::string(back), help_text);

    // The window gets the focus first, so that an unchanged text is due to the read-only state and
    // not to keys sent elsewhere.
    edit->activateWindow();
    SetFocus(e);
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Delete);
    GetWindowTextA(e, back, sizeof back);
    EXPECT_EQ(std::string(back), help_text) << "typing changes nothing";

    ShowWindow(e, SW_MINIMIZE);
    ShowWindow(e, SW_RESTORE);
    EXPECT_FALSE(edit->isMinimized());
    EXPECT_TRUE(edit->isVisible());

    edit->close();
    EXPECT_FALSE(IsWindow(e)) << "closing the help window destroys it";
    // Deleted after the window that used the font is gone.
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(GetStockObject(ANSI_FIXED_FONT))) << "stock objects stay";
}

// Works in fractions of a pixel, because the widths are compared to within 0.2 and whole-pixel
// metrics would hide such a difference.
double letters_width(const QFont& f)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QFontMetricsF(f).horizontalAdvance(letters) / letters.size();
}

// A positive height is the cell height (the line height), a negative one the
// character height; a width is the average character width. The stock fixed
// font has the classic 8 x 13 cell.
TEST_F(Gdi, FontsTakeTheCellHeightAndAverageWidthTheyDescribe)
{
    LOGFONTA fixed{};
    ASSERT_EQ(GetObjectA(GetStockObject(ANSI_FIXED_FONT), sizeof fixed, &fixed), int(sizeof fixed));
    EXPECT_EQ(fixed.lfHeight, 13);
    EXPECT_EQ(fixed.lfWidth, 8);
    struct row {
        LONG height, width;
        BYTE pitch;
    };
    // A width of 0 leaves the width to the face.
    const row rows[] = {
        {13, 8, FIXED_PITCH | FF_MODERN}, {20, 12, FIXED_PITCH | FF_MODERN},   {13, 5, FIXED_PITCH | FF_MODERN},
        {16, 0, FIXED_PITCH | FF_MODERN}, {-11, 0, VARIABLE_PITCH | FF_SWISS}, {13, 6, VARIABLE_PITCH | FF_SWISS},
    };
    for (const row& r : rows) {
        LOGFONTA lf = fixed;
        lf.lfHeight = r.height;
        lf.lfWidth = r.width;
        lf.lfPitchAndFamily = r.pitch;
        // The copied name belongs to the fixed font. Emptying it leaves the choice of a face to
        // the pitch and family bits.
        if (!(r.pitch & FIXED_PITCH))
            lf.lfFaceName[0] = '\0';
        HFONT h = CreateFontIndirectA(&lf);
        ASSERT_NE(h, nullptr);
        HWND e = CreateWindowExA(0, "edit", "", WS_OVERLAPPEDWINDOW | ES_MULTILINE, 0, 0, 200, 100, nullptr, nullptr,
                                 nullptr, nullptr);
        SendMessageA(e, WM_SETFONT, reinterpret_cast<WPARAM>(h), FALSE);
        const QFont f = qt_widget(e)->font();
        const QFontMetrics fm(f);
        const std::string what = std::to_string(r.height) + " x " + std::to_string(r.width);
        if (r.height > 0) {
            EXPECT_LE(fm.height(), r.height) << what;
            // Fitting into the cell alone would also accept a font that is far too small, so a
            // size one pixel larger has to overflow it.
            QFont taller = f;
            taller.setPixelSize(QFontInfo(f).pixelSize() + 1);
            EXPECT_GT(QFontMetrics(taller).height(), r.height) << what << ": the largest size in the cell";
        } else {
            // A negative height gives the pixel size directly: -11 asks for 11.
            EXPECT_EQ(QFontInfo(f).pixelSize(), -r.height) << what;
        }
        if (r.width > 0) {
            EXPECT_NEAR(letters_width(f), r.width, 0.2) << what;
        } else {
            // QFont uses a stretch of 0 for one that was not set, which counts as the normal 100
            // here.
            EXPECT_EQ(f.stretch() > 0 ? f.stretch() : 100, 100) << what << ": the face's own width";
        }
        DestroyWindow(e);
        DeleteObject(h);
    }
}

TEST_F(Gdi, SoundRequestsPlayTheFileOrTheDefaultAndReportIt)
{
    QTemporaryDir dir;
    const QString wav = dir.path() + "/S_error.wav";
    {
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These bytes are no valid wave file; the checks below are about the file being found, not
        // about its content.
        f.write(QByteArray(44, '\0'));
    }
    const std::string existing = wav.toStdString();
    std::string backslashed = existing;
    // The same file in Windows spelling. It has to be found, while the logged request keeps the
    // name as it was given.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    struct row {
        std::string name;
        DWORD flags;
        BOOL result;
        bool found, file, fallback;
    };
    // A missing file falls back to the default sound and still gives TRUE. With SND_NODEFAULT
    // nothing is played and the result is FALSE.
    const row rows[] = {
        {existing, SND_FILENAME | SND_ASYNC, TRUE, true, true, false},
        {backslashed, SND_FILENAME | SND_ASYNC, TRUE, true, true, false},
        {"c:\\windows\\S_error.wav", SND_FILENAME | SND_ASYNC, TRUE, false, false, true},
        {"c:\\windows\\S_error.wav", SND_FILENAME | SND_ASYNC | SND_NODEFAULT, FALSE, false, false, false},
    };
    for (const row& r : rows) {
        // Each call has to add exactly one request, the refused one included.
        const std::size_t before = win32_sound_requests().size();
        EXPECT_EQ(PlaySoundA(r.name.c_str(), nullptr, r.flags), r.result) << r.name;
        ASSERT_EQ(win32_sound_requests().size(), before + 1);
        const win32_sound_request& q = win32_sound_requests().back();
        EXPECT_EQ(q.name, r.name);
        EXPECT_EQ(q.flags, r.flags);
        EXPECT_EQ(q.file_found, r.found) << r.name;
        EXPECT_EQ(q.played_file, r.file) << r.name;
        EXPECT_EQ(q.played_default, r.fallback) << r.name;
    }
}

// Playback runs beside the program: a long sound does not hold the caller.
TEST_F(Gdi, PlayingALongWaveFileReturnsAtOnce)
{
    QTemporaryDir dir;
    const QString wav = dir.path() + "/long.wav";
    {
        // 4 seconds of silence, 8 kHz mono 8-bit PCM
        const quint32 samples = 4 * 8000;
        QByteArray b;
        // Appends the lowest byte first, as RIFF files require: 8000 is 0x1F40 and becomes 40 1F
        // 00 00.
        auto u32 = [&](quint32 v) {
            for (int i = 0; i < 4; ++i)
                b.append(char(v >> (8 * i)));
        };
        auto u16 = [&](quint16 v) {
            b.append(char(v));
            b.append(char(v >> 8));
        };
        b.append("RIFF");
        // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36, and the 32000 samples bring it to 32036.
        u32(36 + samples);
        b.append("WAVE");
        b.append("fmt ");
        // The 16 bytes of the format chunk: PCM, one channel, 8000 samples and 8000 bytes a
        // second, one byte for each sample, 8 bits.
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(8000);
        u16(1);
        u16(8);
        b.append("data");
        u32(samples);
        // 8-bit PCM is unsigned, so silence is the middle value 0x80 and not 0.
        b.append(QByteArray(int(samples), char(0x80)));
        // The file object ends with this block, which flushes and closes the file before it is
        // played.
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    win32_set_sound_output(true);
    QElapsedTimer t;
    t.start();
    const BOOL played = PlaySoundA(wav.toStdString().c_str(), nullptr, SND_FILENAME | SND_ASYNC);
    const qint64 ms = t.elapsed();
    // Switched off ahead of the checks, so that a failing one cannot leave the output on for later
    // tests.
    win32_set_sound_output(false);
    EXPECT_TRUE(played);
    // Waiting for the sound would take about 4000 ms, so this limit separates both cases and still
    // leaves time to start a player.
    EXPECT_LT(ms, 1000) << "the caller waited for the sound";
    bool have_player = false;
    // The expected flag depends on the machine: the file counts as played if one of these programs
    // is in the search path, otherwise the default does.
    for (const char* p : {"pw-play", "paplay", "aplay"})
        have_player = have_player || !QStandardPaths::findExecutable(p).isEmpty();
    if (have_player)
        EXPECT_TRUE(win32_sound_requests().back().played_file);
    else
        EXPECT_TRUE(win32_sound_requests().back().played_default);
}

}  // namespace
