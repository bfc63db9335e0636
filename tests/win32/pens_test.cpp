// Pens and texts: painting in a pen's colour, the metafile's create-pen,
// select-object, delete-object and text records, and the clipboard's SVG
// and PNG drawn from those records.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <set>

#include "emf_reader.h"
#include "fixture.h"

namespace {

using Pens = win32_fixture;

constexpr COLORREF GREY = RGB(192, 192, 192);
constexpr COLORREF RED = RGB(200, 10, 20);

// The first call, with a null buffer, returns the size, and the second fills the bytes. The
// metafile stays open, so the caller can still hand the same handle to the clipboard.
std::vector<BYTE> metafile_bytes(HENHMETAFILE m)
{
    std::vector<BYTE> b(GetEnhMetaFileBits(m, 0, nullptr));
    GetEnhMetaFileBits(m, UINT(b.size()), b.data());
    return b;
}

// A grey line, a black line through the stock pen, a red one, then the grey
// pen again, with the pens deleted once the stock pen is back.
void draw_in_pens(HDC dc)
{
    // Both pens are created before either is selected. The metafile test relies on this to show
    // when the creation of a pen is recorded.
    HPEN grey = CreatePen(PS_SOLID, 1, GREY);
    HPEN red = CreatePen(PS_SOLID, 1, RED);
    EXPECT_EQ(SelectObject(dc, grey), GetStockObject(BLACK_PEN)) << "a context starts with the black pen";
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 40, 10);
    // SelectObject returns the object it replaces, so this also proves that grey was the current
    // pen for the line above.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), grey);
    MoveToEx(dc, 10, 20, nullptr);
    LineTo(dc, 40, 20);
    SelectObject(dc, red);
    MoveToEx(dc, 10, 30, nullptr);
    LineTo(dc, 40, 30);
    // Grey is selected a second time without a new CreatePen, so a recording must refer back to
    // the index it already has.
    SelectObject(dc, grey);
    MoveToEx(dc, 10, 40, nullptr);
    LineTo(dc, 40, 40);
    // A selected pen cannot be deleted. The refusal leaves grey valid, which is why the same call
    // succeeds once the stock pen has taken its place.
    EXPECT_FALSE(DeleteObject(grey)) << "still selected";
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(grey));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(red)) << "deleted already";
}

TEST_F(Pens, PaintingDrawsEachLineInItsPenColour)
{
    // The hook may run for more than one paint. That works because draw_in_pens creates and
    // deletes its own pens on each run.
    g_hook = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        draw_in_pens(BeginPaint(h, &ps));
        EndPaint(h, &ps);
        return 0;
    };
    HWND h = make_window();
    ShowWindow(h, SW_SHOW);
    QWidget* client = qt_widget(h);
    // 60 by 60 pixels hold the four lines, which reach no further than x 40 and y 40.
    client->resize(60, 60);
    // RGB32 has a fixed opaque alpha, so pixels can be compared directly with qRgb values.
    const QImage img = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    struct row {
        int y;
        QRgb color;
    };
    for (const row& r : {row{10, qRgb(192, 192, 192)}, row{20, qRgb(0, 0, 0)}, row{30, qRgb(200, 10, 20)},
                         row{40, qRgb(192, 192, 192)}}) {
        // LineTo leaves out its end point, so the line covers x 10 to 39 and pixel 40 is not
        // checked.
        for (int x = 10; x < 40; ++x)
            EXPECT_EQ(img.pixel(x, r.y), r.color) << x << "," << r.y;
        // White just below the line shows that it is one pixel thick and not smeared by
        // antialiasing.
        EXPECT_EQ(img.pixel(25, r.y + 1), qRgb(255, 255, 255));
    }
}

TEST_F(Pens, MetafileRecordsPensAsCreatedSelectedAndDeleted)
{
    // With a null file name the metafile is kept in memory.
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    draw_in_pens(dc);
    // a pen created after the deletions takes the first free index again
    HPEN again = CreatePen(PS_SOLID, 2, RED);
    SelectObject(dc, again);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(again);
    // The recording has to be closed before its bytes can be read; closing is also what yields the
    // metafile handle.
    const emf::file f = emf::read(metafile_bytes(CloseEnhMetaFile(dc)));
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.handles, 3) << "two pens at most at a time, and the reserved index 0";

    // type, then the words that matter: index, or index style width colour
    struct want {
        std::uint32_t type;
        std::vector<std::int32_t> words;
    };
    // In a record a stock object is a flag joined with its number, and BLACK_PEN is 7. The cast
    // matches the signed words the reader returns.
    const std::int32_t black = std::int32_t(emf::STOCK_OBJECT | 7);
    // A pen's creation is recorded at its first selection, not at CreatePen: red exists from the
    // start of draw_in_pens, yet its record comes after the black line. The refused deletions
    // leave no record. Once indices 1 and 2 are free, the next pen gets 1.
    const want expected[] = {
        {emf::EMR_SELECTOBJECT, {black}},  // every recording starts on the stock pen
        {emf::EMR_CREATEPEN, {1, PS_SOLID, 1, 0, std::int32_t(GREY)}},
        {emf::EMR_SELECTOBJECT, {1}},
        {emf::EMR_MOVETOEX, {10, 10}},
        {emf::EMR_LINETO, {40, 10}},
        {emf::EMR_SELECTOBJECT, {black}},
        {emf::EMR_MOVETOEX, {10, 20}},
        {emf::EMR_LINETO, {40, 20}},
        {emf::EMR_CREATEPEN, {2, PS_SOLID, 1, 0, std::int32_t(RED)}},
        {emf::EMR_SELECTOBJECT, {2}},
        {emf::EMR_MOVETOEX, {10, 30}},
        {emf::EMR_LINETO, {40, 30}},
        {emf::EMR_SELECTOBJECT, {1}},  // selected again: not created again
        {emf::EMR_MOVETOEX, {10, 40}},
        {emf::EMR_LINETO, {40, 40}},
        {emf::EMR_SELECTOBJECT, {black}},
        {emf::EMR_DELETEOBJECT, {1}},
        {emf::EMR_DELETEOBJECT, {2}},
        {emf::EMR_CREATEPEN, {1, PS_SOLID, 2, 0, std::int32_t(RED)}},
        {emf::EMR_SELECTOBJECT, {1}},
        {emf::EMR_SELECTOBJECT, {black}},
        {emf::EMR_DELETEOBJECT, {1}},
    };
    // The two extra records are the header and the end record: 22 expected entries make 24
    // records. The size is asserted first because the loop indexes by it.
    ASSERT_EQ(f.records.size(), std::size(expected) + 2);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Adding 1 steps over the header record.
        const emf::record& r = f.records[i + 1];
        EXPECT_EQ(r.type, expected[i].type) << i;
        EXPECT_EQ(r.words, expected[i].words) << i;
    }
    // The bounds take in the end point x 40, although LineTo does not paint that pixel.
    EXPECT_EQ(f.bounds, (emf::rect{10, 10, 40, 40}));
}

TEST_F(Pens, TextIsRecordedWithItsCellAndDrawnInTheSvgAndPng)
{
    HWND h = make_window();
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    HPEN grey = CreatePen(PS_SOLID, 1, GREY);
    SelectObject(dc, grey);
    // The line runs from x 0 at y 60, below the top of the text. The left bound therefore comes
    // from the line and the top bound from the text.
    MoveToEx(dc, 0, 60, nullptr);
    LineTo(dc, 200, 60);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(grey);
    const char text[] = "κ max = 0.0123";
    // The length is in bytes without the terminator. In UTF-8 "κ" takes two bytes, so the 14
    // characters are passed as 15 bytes, and the record holds them again as UTF-16.
    ASSERT_TRUE(TextOutA(dc, 20, 20, text, int(sizeof text - 1)));
    HENHMETAFILE m = CloseEnhMetaFile(dc);
    const std::vector<BYTE> bytes = metafile_bytes(m);
    const emf::file f = emf::read(bytes);
    ASSERT_TRUE(f.ok) << f.error;
    // The last record ends the file, so the text is the one before it.
    const emf::record& t = f.records[f.records.size() - 2];
    ASSERT_EQ(t.type, emf::EMR_EXTTEXTOUTW);
    EXPECT_EQ(emf::text_of(t), u"κ max = 0.0123");
    // Words 0 to 3 are the bounds, 4 the graphics mode, 5 and 6 the scales, which puts the
    // reference point at 7 and 8.
    EXPECT_EQ(t.words[7], 20);  // reference point: the cell's top left corner
    EXPECT_EQ(t.words[8], 20);
    const emf::rect cell{t.words[0], t.words[1], t.words[2], t.words[3]};
    EXPECT_EQ(cell.left, 20);
    EXPECT_EQ(cell.top, 20);
    EXPECT_GT(cell.right, 20 + 40) << "a text of 14 characters is wider than 40 pixels";
    EXPECT_GT(cell.bottom, 20 + 6);
    EXPECT_EQ(f.bounds.left, 0);
    EXPECT_EQ(f.bounds.top, 20) << "the text cell counts in the bounds";

    // The clipboard must be opened and emptied before data is set. After SetClipboardData the
    // handle belongs to the clipboard, so the bytes were copied out earlier and m is not used
    // again.
    ASSERT_TRUE(OpenClipboard(h));
    EmptyClipboard();
    SetClipboardData(CF_ENHMETAFILE, m);
    CloseClipboard();
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(md, nullptr);
    const QString svg = QString::fromUtf8(md->data("image/svg+xml"));
    // 0xc0 is 192, the value of each channel of GREY.
    EXPECT_TRUE(svg.contains("stroke=\"#c0c0c0\"")) << svg.toStdString();
    EXPECT_TRUE(svg.contains(QString::fromUtf8(">κ max = 0.0123</text>"))) << svg.toStdString();
    QImage png;
    ASSERT_TRUE(png.loadFromData(md->data("image/png"), "PNG"));
    png = png.convertToFormat(QImage::Format_RGB32);
    // the picture's white margin around the bounds
    const int margin = (png.width() - (f.bounds.right - f.bounds.left + 1)) / 2;
    // ox and oy are the drawing coordinates of the picture's top left pixel. With left 0 and a
    // margin of 8, ox is -8 and drawing x 100 lies at pixel 108. The margin is worked out from the
    // width and taken to be the same vertically.
    const int ox = f.bounds.left - margin;
    const int oy = f.bounds.top - margin;
    // the grey line at y 60, and dark text pixels in the cell
    EXPECT_EQ(png.pixel(100 - ox, 60 - oy), qRgb(192, 192, 192));
    // Each comparison adds 0 or 1. The grey line has the value 192, above the limit of 128, so it
    // would not count as text even if the cell reached it.
    int dark = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
            dark += qGray(png.pixel(x - ox, y - oy)) < 128;
    EXPECT_GT(dark, 20);
}

TEST_F(Pens, SelectObjectRefusesUnknownHandlesAndContexts)
{
    HPEN pen = CreatePen(PS_SOLID, 1, RED);
    EXPECT_EQ(SelectObject(nullptr, pen), nullptr);
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    int not_an_object = 0;
    // The address of a local variable is a pointer that no Create call returned, so it has to be
    // refused as an unknown handle.
    EXPECT_EQ(SelectObject(dc, &not_an_object), nullptr);
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), nullptr) << "brushes are not selected";
    const emf::file f = emf::read(metafile_bytes(CloseEnhMetaFile(dc)));
    ASSERT_TRUE(f.ok);
    // The two records are the header and the end. Even the opening selection of the stock pen,
    // seen in the recording test, is absent when no call succeeds.
    EXPECT_EQ(f.records.size(), 2u) << "nothing recorded";
    // The refused selection on a null context must not leave the pen marked as selected, or this
    // deletion would fail.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(TextOutA(nullptr, 0, 0, "x", 1));
}

}  // namespace
