// Enhanced metafiles in the published EMF format: a 108-byte header record
// (bounds in reference-device pixels, frame in hundredths of millimetres,
// signature, sizes and counts, reference device size), then the drawing
// records (the first one selects the stock black pen; then moves, lines, pen
// creation, selection and deletion, texts), then the end-of-file record.
// Little-endian throughout.
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <set>

#include "win32/internal.h"

namespace w32 {
namespace {

// Drawing calls are gathered as ready-made EMF records, and encode() wraps them in a header and an
// end record when the recording is closed. The record functions share one win32_emf_recording,
// which holds the bytes, the record count, the bounds and the table of pens. metafile_drawing()
// goes the other way and turns such bytes into lines and texts. Finished metafiles are tracked in
// a set of live handles, which decides whether a handle may be used or deleted.
constexpr DWORD EMF_SIGNATURE = 0x464D4520;  // " EMF"
constexpr DWORD EMF_VERSION = 0x00010000;
constexpr DWORD HEADER_SIZE = 108;
constexpr DWORD GM_COMPATIBLE = 1;

// Writes byte by byte, so the result does not depend on the host's byte order: 0x464D4520 is
// stored as 20 45 4D 46. The four bytes must already exist in the buffer.
void put32(std::vector<BYTE>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = BYTE(v >> (8 * i));
}
void put16(std::vector<BYTE>& b, std::size_t at, std::uint16_t v)
{
    b[at] = BYTE(v);
    b[at + 1] = BYTE(v >> 8);
}
void append32(std::vector<BYTE>& b, std::uint32_t v)
{
    const std::size_t at = b.size();
    b.resize(at + 4);
    put32(b, at, v);
}
std::uint32_t get32(const std::vector<BYTE>& b, std::size_t at)
{
    std::uint32_t v = 0;
    // The cast comes before the shift, because a byte promoted to int and shifted by 24 could run
    // into the sign bit. Callers check that four bytes are there.
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(b[at + std::size_t(i)]) << (8 * i);
    return v;
}

void widen(win32_emf_recording& r, const RECT& box)
{
    // The first box is taken whole. Merging it with a zero rectangle would pull the origin into
    // the bounds of a drawing that never touches it. Boxes include their right and bottom edges.
    if (!r.has_bounds) {
        r.bounds = box;
        r.has_bounds = true;
        return;
    }
    r.bounds.left = std::min(r.bounds.left, box.left);
    r.bounds.top = std::min(r.bounds.top, box.top);
    r.bounds.right = std::max(r.bounds.right, box.right);
    r.bounds.bottom = std::max(r.bounds.bottom, box.bottom);
}

QColor color_of(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF colorref_of(const QColor& c)
{
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}

void append_record(win32_emf_recording& r, DWORD type, const std::uint32_t* words, std::size_t count)
{
    append32(r.records, type);
    // The size covers the type and size words as well: a line with two words of data has 8 + 4 * 2
    // = 16 bytes.
    append32(r.records, std::uint32_t(8 + 4 * count));
    for (std::size_t i = 0; i < count; ++i)
        append32(r.records, words[i]);
    ++r.record_count;
}

// Size of the reference device (the primary screen) in pixels and millimetres.
void reference_device(LONG& px_w, LONG& px_h, LONG& mm_w, LONG& mm_h)
{
    // Defaults for when there is no screen to ask. They amount to 96 dots per inch: 1920 * 25.4 /
    // 96 = 508 and 1080 * 25.4 / 96 = 285.75, rounded to 286.
    px_w = 1920;
    px_h = 1080;
    mm_w = 508;
    mm_h = 286;
    QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    if (!s)
        return;
    const QSize g = s->geometry().size();
    const QSizeF mm = s->physicalSize();
    if (g.width() > 0 && g.height() > 0) {
        px_w = g.width();
        px_h = g.height();
    }
    // A screen may report no usable physical size. The millimetres are then worked out from the
    // pixels at 96 dots per inch, which also keeps zero out of the header.
    if (mm.width() >= 1 && mm.height() >= 1) {
        mm_w = LONG(std::lround(mm.width()));
        mm_h = LONG(std::lround(mm.height()));
    } else {
        mm_w = LONG(std::lround(px_w * 25.4 / 96.0));
        mm_h = LONG(std::lround(px_h * 25.4 / 96.0));
    }
}

std::vector<BYTE> encode(const win32_emf_recording& r)
{
    LONG px_w, px_h, mm_w, mm_h;
    reference_device(px_w, px_h, mm_w, mm_h);
    // With nothing drawn the rectangle is empty, right and bottom lying before left and top. All
    // zeros would mean one pixel, as the edges are inclusive.
    const RECT bounds = r.has_bounds ? r.bounds : RECT{0, 0, -1, -1};
    RECT frame = r.frame;
    if (!r.frame_given) {
        if (r.has_bounds) {
            // the bounds' corners on the reference device, in hundredths of millimetres
            auto fx = [&](LONG v) { return LONG(std::lround(double(v) * mm_w * 100.0 / px_w)); };
            auto fy = [&](LONG v) { return LONG(std::lround(double(v) * mm_h * 100.0 / px_h)); };
            frame = RECT{fx(bounds.left), fy(bounds.top), fx(bounds.right), fy(bounds.bottom)};
        } else {
            frame = RECT{0, 0, -1, -1};
        }
    }

    std::vector<BYTE> b(HEADER_SIZE, 0);
    const std::size_t desc_chars = r.description.size();
    // Rounds the UTF-16 bytes up to a multiple of 4, so that the records after it stay aligned: 5
    // characters take 10 bytes and are padded to 12.
    const std::size_t desc_bytes = (desc_chars * 2 + 3) / 4 * 4;
    b.resize(HEADER_SIZE + desc_bytes, 0);
    for (std::size_t i = 0; i < desc_chars; ++i)
        put16(b, HEADER_SIZE + 2 * i, r.description[i]);
    // The description is part of the header record, so it counts in that record's size; readers
    // add this size to find the first drawing record.
    const DWORD header_size = DWORD(HEADER_SIZE + desc_bytes);

    b.insert(b.end(), r.records.begin(), r.records.end());
    append32(b, EMR_EOF);
    append32(b, 20);
    append32(b, 0);   // no palette entries
    append32(b, 16);  // offset of the (empty) palette
    append32(b, 20);  // size of this record, last

    // The header is filled in last, because it holds the total size, which is known only once the
    // records and the end record are in place.
    put32(b, 0, EMR_HEADER);
    put32(b, 4, header_size);
    put32(b, 8, std::uint32_t(bounds.left));
    put32(b, 12, std::uint32_t(bounds.top));
    put32(b, 16, std::uint32_t(bounds.right));
    put32(b, 20, std::uint32_t(bounds.bottom));
    put32(b, 24, std::uint32_t(frame.left));
    put32(b, 28, std::uint32_t(frame.top));
    put32(b, 32, std::uint32_t(frame.right));
    put32(b, 36, std::uint32_t(frame.bottom));
    put32(b, 40, EMF_SIGNATURE);
    put32(b, 44, EMF_VERSION);
    put32(b, 48, std::uint32_t(b.size()));
    // The recording counts just its own records; the 2 are the header and the end-of-file record.
    put32(b, 52, r.record_count + 2);
    // Deleted pens leave empty slots and the list never shrinks, so its size covers the highest
    // index used at any time.
    put16(b, 56, std::uint16_t(r.objects.size() + 1));  // object handles, with the reserved index 0
    put16(b, 58, 0);
    put32(b, 60, std::uint32_t(desc_chars));
    put32(b, 64, desc_chars ? HEADER_SIZE : 0);
    put32(b, 68, 0);  // palette entries
    put32(b, 72, std::uint32_t(px_w));
    put32(b, 76, std::uint32_t(px_h));
    put32(b, 80, std::uint32_t(mm_w));
    put32(b, 84, std::uint32_t(mm_h));
    put32(b, 88, 0);  // no pixel format
    put32(b, 92, 0);
    put32(b, 96, 0);  // no OpenGL records
    // Device size in micrometres, which gives 508000 for 508 mm.
    put32(b, 100, std::uint32_t(mm_w * 1000));
    put32(b, 104, std::uint32_t(mm_h * 1000));
    return b;
}

}  // namespace

// Returns true only when an end-of-file record is reached. On false, the lists may already hold
// what was read before the damage, so callers should not use them.
bool metafile_drawing(const std::vector<BYTE>& b, std::vector<line_segment>& lines, std::vector<text_item>& texts,
                      RECT& bounds)
{
    lines.clear();
    texts.clear();
    // The fields read here lie in the first 88 bytes, so headers without the later extensions are
    // accepted as well.
    if (b.size() < 88 || get32(b, 0) != EMR_HEADER || get32(b, 40) != EMF_SIGNATURE)
        return false;
    bounds = RECT{LONG(get32(b, 8)), LONG(get32(b, 12)), LONG(get32(b, 16)), LONG(get32(b, 20))};
    std::size_t at = get32(b, 4);
    POINT cur{0, 0};
    QColor pen = Qt::black;
    std::vector<QColor> table;  // pen colours by object index; invalid when free
    while (at + 8 <= b.size()) {
        const DWORD type = get32(b, at);
        const DWORD size = get32(b, at + 4);
        // A size below 8 cannot hold its own type and size, and 0 would keep the loop in place
        // forever. The second test keeps every read below inside the buffer.
        if (size < 8 || at + size > b.size())
            return false;
        // Each branch also asks for the length it reads. A known record that is too short is
        // skipped like an unknown type.
        if ((type == EMR_MOVETOEX || type == EMR_LINETO) && size >= 16) {
            const POINT p{LONG(get32(b, at + 8)), LONG(get32(b, at + 12))};
            if (type == EMR_LINETO)
                lines.push_back({cur, p, pen});
            cur = p;
        } else if (type == EMR_CREATEPEN && size >= 28) {
            const DWORD index = get32(b, at + 8);
            // The limit keeps a stray index in the data from growing the table to a huge size.
            if (index < 0xFFFF) {
                if (table.size() <= index)
                    table.resize(index + 1);
                // The colour follows index, style and the two width words, which puts it at byte
                // 24.
                table[index] = color_of(get32(b, at + 24));
            }
        } else if (type == EMR_SELECTOBJECT && size >= 12) {
            const DWORD index = get32(b, at + 8);
            if (index == (ENHMETA_STOCK_OBJECT | DWORD(BLACK_PEN)))
                pen = Qt::black;
            else if (index == (ENHMETA_STOCK_OBJECT | DWORD(WHITE_PEN)))
                pen = Qt::white;
            else if (index < table.size() && table[index].isValid())
                pen = table[index];
        } else if (type == EMR_DELETEOBJECT && size >= 12) {
            const DWORD index = get32(b, at + 8);
            // An invalid colour marks the slot as free. If this pen is selected, lines keep its
            // colour, since the current colour is a copy.
            if (index < table.size())
                table[index] = QColor();
        } else if (type == EMR_EXTTEXTOUTW && size >= 76) {
            const POINT p{LONG(get32(b, at + 36)), LONG(get32(b, at + 40))};
            const DWORD chars = get32(b, at + 44);
            const DWORD offset = get32(b, at + 48);
            // The offset counts from the start of the record. The character count is widened
            // before doubling, so a large count cannot wrap round and pass the test.
            if (offset + std::size_t(chars) * 2 > size)
                return false;
            std::u16string t;
            for (DWORD i = 0; i < chars; ++i) {
                const std::size_t c = at + offset + 2 * i;
                t.push_back(char16_t(b[c] | (b[c + 1] << 8)));
            }
            texts.push_back({p, QString::fromStdU16String(t)});
        }
        if (type == EMR_EOF)
            return true;
        at += size;
    }
    return false;
}

void record_emf(win32_emf_recording& r, DWORD type, const std::vector<std::uint32_t>& words)
{
    // Puts the stock black pen in front of the first record of any kind. It calls append_record()
    // directly, as going through this function again would recurse without end.
    if (r.record_count == 0) {
        const std::uint32_t black = ENHMETA_STOCK_OBJECT | std::uint32_t(BLACK_PEN);
        append_record(r, EMR_SELECTOBJECT, &black, 1);
    }
    append_record(r, type, words.data(), words.size());
}

void record_emf(win32_emf_recording& r, DWORD type, std::initializer_list<std::uint32_t> words)
{
    record_emf(r, type, std::vector<std::uint32_t>(words));
}

void record_point(win32_emf_recording& r, bool line, POINT from, POINT to)
{
    // A line record stores just its end point and starts at the current position, so the preceding
    // records must have left that position at the given start.
    record_emf(r, line ? EMR_LINETO : EMR_MOVETOEX, {std::uint32_t(to.x), std::uint32_t(to.y)});
    // Moves do not widen the bounds, because they leave nothing visible.
    if (line) {
        widen(r, RECT{from.x, from.y, from.x, from.y});
        widen(r, RECT{to.x, to.y, to.x, to.y});
    }
}

void record_select(win32_emf_recording& r, win32_gdi* object)
{
    std::uint32_t index = 0;
    // Stock objects have fixed numbers marked by a flag bit. They need no creation record and take
    // no slot in the table.
    if (object->stock) {
        index = ENHMETA_STOCK_OBJECT | std::uint32_t(object->stock_index);
    } else {
        if (object->kind != win32_gdi::pen)
            return;  // only pens are recorded
        auto it = std::find(r.objects.begin(), r.objects.end(), object);
        if (it == r.objects.end()) {
            // the first selection creates the pen in the first free slot
            it = std::find(r.objects.begin(), r.objects.end(), nullptr);
            if (it == r.objects.end())
                it = r.objects.insert(it, object);
            else
                *it = object;
            // Slot 0 is index 1, since index 0 is reserved. With pens at 1, 2 and 3, deleting the
            // second frees index 2, and the next new pen gets it.
            const std::uint32_t created = std::uint32_t(it - r.objects.begin()) + 1;
            record_emf(r, EMR_CREATEPEN,
                       {created, std::uint32_t(object->pen_style), std::uint32_t(object->pen_width), 0,
                        colorref_of(object->color)});
        }
        index = std::uint32_t(it - r.objects.begin()) + 1;
    }
    record_emf(r, EMR_SELECTOBJECT, {index});
}

// Has to run before the object is freed. Pens are recognised by address, so a new pen at a reused
// address would otherwise pass for the old one. Each recording has its own numbering and may not
// know the object at all.
void record_delete(win32_gdi* object)
{
    for (win32_dc* dc : layer().recording_dcs) {
        win32_emf_recording& r = *dc->recording;
        auto it = std::find(r.objects.begin(), r.objects.end(), object);
        if (it == r.objects.end())
            continue;
        record_emf(r, EMR_DELETEOBJECT, {std::uint32_t(it - r.objects.begin()) + 1});
        *it = nullptr;
    }
}

void record_text(win32_emf_recording& r, POINT at, const QString& text, const RECT& cell,
                 const std::vector<int>& advances)
{
    const std::u16string t = text.toStdU16String();
    const std::size_t chars = t.size();
    // Two UTF-16 units share a word. For 5 characters that is 3 words, so the advances begin at 76
    // + 12 = 88 and the record ends at 88 + 20 = 108.
    const std::size_t string_words = (chars + 1) / 2;
    constexpr std::uint32_t fixed_size = 76;  // the record up to its string
    LONG px_w, px_h, mm_w, mm_h;
    reference_device(px_w, px_h, mm_w, mm_h);
    std::vector<std::uint32_t> w;
    for (LONG v : {cell.left, cell.top, cell.right, cell.bottom})
        w.push_back(std::uint32_t(v));
    w.push_back(GM_COMPATIBLE);
    // page units (pixels) to hundredths of millimetres
    w.push_back(std::bit_cast<std::uint32_t>(float(mm_w * 100.0 / px_w)));
    w.push_back(std::bit_cast<std::uint32_t>(float(mm_h * 100.0 / px_h)));
    w.push_back(std::uint32_t(at.x));
    w.push_back(std::uint32_t(at.y));
    w.push_back(std::uint32_t(chars));
    w.push_back(fixed_size);  // the string right after this fixed part
    w.push_back(0);           // no options
    for (LONG v : {cell.left, cell.top, cell.right, cell.bottom})
        w.push_back(std::uint32_t(v));
    w.push_back(std::uint32_t(fixed_size + 4 * string_words));  // the advances after the string
    for (std::size_t i = 0; i < string_words; ++i) {
        const std::uint32_t lo = t[2 * i];
        // An odd count leaves the last high half at 0. "AB" becomes 0x00420041, which is A then B
        // in little-endian bytes.
        const std::uint32_t hi = 2 * i + 1 < chars ? t[2 * i + 1] : 0;
        w.push_back(lo | (hi << 16));
    }
    for (std::size_t i = 0; i < chars; ++i)
        w.push_back(std::uint32_t(i < advances.size() ? advances[i] : 0));
    record_emf(r, EMR_EXTTEXTOUTW, w);
    // The cell's right and bottom edges lie just outside it, while the bounds include theirs,
    // hence the 1 taken off.
    widen(r, RECT{cell.left, cell.top, cell.right - 1, cell.bottom - 1});
}

bool is_metafile(HENHMETAFILE m)
{
    // Looks the pointer up without dereferencing it, so a handle that was already deleted can be
    // asked about.
    return m && layer().live_metafiles.count(m);
}

void release_metafile(HENHMETAFILE m)
{
    // Deletes only what was still in the set, so a second release of the same handle does nothing.
    if (layer().live_metafiles.erase(m))
        delete m;
}

// The handle leaves the live set and the caller owns the object; from then on the other metafile
// calls reject the handle.
std::unique_ptr<win32_metafile> take_metafile(HENHMETAFILE m)
{
    if (!layer().live_metafiles.erase(m))
        return nullptr;
    return std::unique_ptr<win32_metafile>(m);
}

}  // namespace w32

using namespace w32;

HDC CreateEnhMetaFileA(HDC, LPCSTR file_name, const RECT* frame, LPCSTR description)
{
    auto* dc = new win32_dc;
    dc->recording = std::make_unique<win32_emf_recording>();
    if (file_name)
        dc->recording->file_name = file_name;
    if (frame) {
        dc->recording->frame_given = true;
        dc->recording->frame = *frame;
    }
    if (description) {
        // "application\0picture\0\0": keep both strings and their NULs
        const char* p = description;
        // Stops at the empty string that ends the list, so the text must end in two NULs. For
        // "ab\0cd\0\0" the length is 6, and the NUL added below makes 7 units.
        while (*p)
            p += std::strlen(p) + 1;
        const QString d = QString::fromUtf8(description, qsizetype(p - description));
        dc->recording->description = d.toStdU16String();
        dc->recording->description.push_back(u'\0');
    }
    // Being in this set is what lets CloseEnhMetaFile() accept the context and record_delete()
    // find it. The context is freed on closing.
    layer().recording_dcs.insert(dc);
    return dc;
}

HENHMETAFILE CloseEnhMetaFile(HDC hdc)
{
    // Membership is tested before the context is dereferenced, so an ordinary or already closed
    // context gives null.
    if (!hdc || !layer().recording_dcs.count(hdc) || !hdc->recording)
        return nullptr;
    auto* m = new win32_metafile;
    m->bytes = encode(*hdc->recording);
    if (!hdc->recording->file_name.empty()) {
        // A file that cannot be opened does not fail the call, since the returned handle has the
        // bytes in memory.
        if (std::FILE* f = std::fopen(hdc->recording->file_name.c_str(), "wb")) {
            std::fwrite(m->bytes.data(), 1, m->bytes.size(), f);
            std::fclose(f);
        }
    }
    // Removed before the delete, because record_delete() follows each pointer in this set.
    layer().recording_dcs.erase(hdc);
    delete hdc;
    layer().live_metafiles.insert(m);
    return m;
}

UINT GetEnhMetaFileBits(HENHMETAFILE m, UINT size, BYTE* buffer)
{
    if (!is_metafile(m))
        return 0;
    // A call without a buffer asks for the size needed. A buffer that is too small gets no partial
    // copy and gives 0.
    if (!buffer)
        return UINT(m->bytes.size());
    if (size < m->bytes.size())
        return 0;
    std::memcpy(buffer, m->bytes.data(), m->bytes.size());
    return UINT(m->bytes.size());
}

BOOL DeleteEnhMetaFile(HENHMETAFILE m)
{
    if (!is_metafile(m))
        return FALSE;
    release_metafile(m);
    return TRUE;
}
