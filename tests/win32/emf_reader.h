// A small reader of enhanced metafiles for tests: the header fields and the
// record list, with the structural checks a consumer of the format makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emf {

// Parses the bytes of an enhanced metafile into a summary of its header and a flat list of
// records, checking the structure on the way. read() copies the fixed header fields first and then
// walks the records from offset 0, so the header appears again as the first record. A failed check
// ends the reading with a reason in error, while the fields read so far stay filled. text_of()
// works on a single parsed record and extracts its string.
struct rect {
    std::int32_t left, top, right, bottom;
    bool operator==(const rect&) const = default;
};

// size counts the 8 bytes of type and size as well, so words has size / 4 - 2 entries: a record of
// 12 bytes has one word.
struct record {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::vector<std::int32_t> words;  // the 32-bit words after type and size
};

// ok starts false and becomes true as the last step of read(), after the checks have passed.
struct file {
    bool ok = false;
    std::string error;
    std::uint32_t header_size = 0;
    rect bounds{};
    // In hundredths of a millimetre, whereas bounds is in device pixels; the device_ fields give
    // the ratio between them.
    rect frame{};
    std::uint32_t signature = 0;
    std::uint32_t version = 0;
    std::uint32_t bytes = 0;
    std::uint32_t record_count = 0;
    std::uint16_t handles = 0;
    std::uint16_t reserved = 0;
    std::uint32_t description_chars = 0;
    std::uint32_t description_offset = 0;
    std::uint32_t palette_entries = 0;
    std::int32_t device_px_w = 0, device_px_h = 0;
    std::int32_t device_mm_w = 0, device_mm_h = 0;
    std::vector<record> records;  // including the header and the end-of-file record
};

inline constexpr std::uint32_t EMR_HEADER = 1;
inline constexpr std::uint32_t EMR_EOF = 14;
inline constexpr std::uint32_t EMR_MOVETOEX = 27;
inline constexpr std::uint32_t EMR_SELECTOBJECT = 37;
inline constexpr std::uint32_t EMR_LINETO = 54;
inline constexpr std::uint32_t EMR_CREATEPEN = 38;
inline constexpr std::uint32_t EMR_DELETEOBJECT = 40;
inline constexpr std::uint32_t EMR_EXTTEXTOUTW = 84;
// The object of a select-object record: stock objects have the high bit set.
inline constexpr std::uint32_t STOCK_OBJECT = 0x80000000u;
inline constexpr std::uint32_t STOCK_BLACK_PEN = STOCK_OBJECT | 7;
inline constexpr std::uint32_t SIGNATURE = 0x464D4520;

// Joins the bytes with the lowest first, whatever the byte order of the host: 6C 00 00 00 gives
// 108. The range is not checked, so at + 3 must lie inside b.
inline std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
inline std::int32_t i32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::int32_t(u32(b, at));
}

// The UTF-16 string of a text record, read at its offset and length.
inline std::u16string text_of(const record& r)
{
    std::u16string t;
    // The fixed part of a text record fills 17 words, so passing this test makes sure that
    // words[9] and words[10] exist.
    if (r.type != EMR_EXTTEXTOUTW || r.words.size() < 17)
        return t;
    const std::uint32_t chars = std::uint32_t(r.words[9]);
    const std::uint32_t offset = std::uint32_t(r.words[10]);  // from the record's start
    for (std::uint32_t i = 0; i < chars; ++i) {
        // The offset counts from the record's start, but words begins 8 bytes later. With an
        // offset of 76 the first character is at byte 68, the low half of words[17], and the
        // second at byte 70, its high half.
        const std::size_t byte = offset - 8 + 2 * i;
        // A string that runs past the record gives an empty result, not the part read so far.
        if (byte / 4 >= r.words.size())
            return {};
        const std::uint32_t w = std::uint32_t(r.words[byte / 4]);
        t.push_back(char16_t(byte % 4 ? w >> 16 : w & 0xFFFF));
    }
    return t;
}

inline file read(const std::vector<std::uint8_t>& b)
{
    file f;
    auto fail = [&](const std::string& why) {
        f.ok = false;
        f.error = why;
        return f;
    };
    // The last field read below ends at 84 + 4 = 88. This test must come first, because u32() and
    // i32() index without a check.
    if (b.size() < 88)
        return fail("shorter than a header");
    if (u32(b, 0) != EMR_HEADER)
        return fail("first record is not a header");
    f.header_size = u32(b, 4);
    f.bounds = rect{i32(b, 8), i32(b, 12), i32(b, 16), i32(b, 20)};
    f.frame = rect{i32(b, 24), i32(b, 28), i32(b, 32), i32(b, 36)};
    f.signature = u32(b, 40);
    f.version = u32(b, 44);
    f.bytes = u32(b, 48);
    f.record_count = u32(b, 52);
    f.handles = std::uint16_t(b[56] | b[57] << 8);
    f.reserved = std::uint16_t(b[58] | b[59] << 8);
    f.description_chars = u32(b, 60);
    f.description_offset = u32(b, 64);
    f.palette_entries = u32(b, 68);
    f.device_px_w = i32(b, 72);
    f.device_px_h = i32(b, 76);
    f.device_mm_w = i32(b, 80);
    f.device_mm_h = i32(b, 84);
    if (f.signature != SIGNATURE)
        return fail("bad signature");
    if (f.bytes != b.size())
        return fail("size field differs from the data size");
    std::size_t at = 0;
    while (at < b.size()) {
        if (at + 8 > b.size())
            return fail("truncated record");
        record r;
        r.type = u32(b, at);
        r.size = u32(b, at + 4);
        // A size of 0 would keep the loop on the same record for good. A multiple of 4 lets the
        // word loop stop exactly at the record's end.
        if (r.size < 8 || r.size % 4 != 0 || at + r.size > b.size())
            return fail("bad record size");
        for (std::size_t w = at + 8; w < at + r.size; w += 4)
            r.words.push_back(i32(b, w));
        f.records.push_back(r);
        at += r.size;
        // Stopping here leaves at short of b.size() when bytes follow, which the next check
        // reports.
        if (r.type == EMR_EOF)
            break;
    }
    if (at != b.size())
        return fail("data after the end-of-file record");
    if (f.records.empty() || f.records.back().type != EMR_EOF)
        return fail("no end-of-file record");
    if (f.records.size() != f.record_count)
        return fail("record count differs");
    f.ok = true;
    return f;
}

}  // namespace emf
