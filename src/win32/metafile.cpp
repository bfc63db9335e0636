// Enhanced metafiles in the published EMF format: a 108-byte header record
// (bounds in reference-device pixels, frame in hundredths of millimetres,
// signature, sizes and counts, reference device size), then the drawing
// records (the first one selects the stock black pen), then the end-of-file
// record. Little-endian throughout.
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <set>

#include "win32/internal.h"

namespace w32 {
namespace {

constexpr DWORD EMF_SIGNATURE = 0x464D4520;  // " EMF"
constexpr DWORD EMF_VERSION = 0x00010000;
constexpr DWORD HEADER_SIZE = 108;

std::set<win32_metafile*>& live_metafiles() {
  static std::set<win32_metafile*> s;
  return s;
}

std::set<win32_dc*>& recording_dcs() {
  static std::set<win32_dc*> s;
  return s;
}

void put32(std::vector<BYTE>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = BYTE(v >> (8 * i));
}
void put16(std::vector<BYTE>& b, std::size_t at, std::uint16_t v) {
  b[at] = BYTE(v);
  b[at + 1] = BYTE(v >> 8);
}
void append32(std::vector<BYTE>& b, std::uint32_t v) {
  const std::size_t at = b.size();
  b.resize(at + 4);
  put32(b, at, v);
}
std::uint32_t get32(const std::vector<BYTE>& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(b[at + std::size_t(i)]) << (8 * i);
  return v;
}

// Size of the reference device (the primary screen) in pixels and millimetres.
void reference_device(LONG& px_w, LONG& px_h, LONG& mm_w, LONG& mm_h) {
  px_w = 1920;
  px_h = 1080;
  mm_w = 508;
  mm_h = 286;
  QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  if (!s) return;
  const QSize g = s->geometry().size();
  const QSizeF mm = s->physicalSize();
  if (g.width() > 0 && g.height() > 0) {
    px_w = g.width();
    px_h = g.height();
  }
  if (mm.width() >= 1 && mm.height() >= 1) {
    mm_w = LONG(std::lround(mm.width()));
    mm_h = LONG(std::lround(mm.height()));
  } else {
    mm_w = LONG(std::lround(px_w * 25.4 / 96.0));
    mm_h = LONG(std::lround(px_h * 25.4 / 96.0));
  }
}

std::vector<BYTE> encode(const win32_emf_recording& r) {
  LONG px_w, px_h, mm_w, mm_h;
  reference_device(px_w, px_h, mm_w, mm_h);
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
  const std::size_t desc_bytes = (desc_chars * 2 + 3) / 4 * 4;
  b.resize(HEADER_SIZE + desc_bytes, 0);
  for (std::size_t i = 0; i < desc_chars; ++i) put16(b, HEADER_SIZE + 2 * i, r.description[i]);
  const DWORD header_size = DWORD(HEADER_SIZE + desc_bytes);

  b.insert(b.end(), r.records.begin(), r.records.end());
  append32(b, EMR_EOF);
  append32(b, 20);
  append32(b, 0);   // no palette entries
  append32(b, 16);  // offset of the (empty) palette
  append32(b, 20);  // size of this record, last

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
  put32(b, 52, r.record_count + 2);
  put16(b, 56, 1);  // object handles: only the reserved index 0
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
  put32(b, 100, std::uint32_t(mm_w * 1000));
  put32(b, 104, std::uint32_t(mm_h * 1000));
  return b;
}

}  // namespace

bool metafile_lines(const std::vector<BYTE>& b, std::vector<line_segment>& lines, RECT& bounds) {
  lines.clear();
  if (b.size() < 88 || get32(b, 0) != EMR_HEADER || get32(b, 40) != EMF_SIGNATURE) return false;
  bounds = RECT{LONG(get32(b, 8)), LONG(get32(b, 12)), LONG(get32(b, 16)), LONG(get32(b, 20))};
  std::size_t at = get32(b, 4);
  POINT cur{0, 0};
  while (at + 8 <= b.size()) {
    const DWORD type = get32(b, at);
    const DWORD size = get32(b, at + 4);
    if (size < 8 || at + size > b.size()) return false;
    if ((type == EMR_MOVETOEX || type == EMR_LINETO) && size >= 16) {
      const POINT p{LONG(get32(b, at + 8)), LONG(get32(b, at + 12))};
      if (type == EMR_LINETO) lines.push_back({cur, p});
      cur = p;
    }
    if (type == EMR_EOF) return true;
    at += size;
  }
  return false;
}

void record_emf(win32_emf_recording& r, DWORD type, std::initializer_list<std::uint32_t> words) {
  const auto append = [&r](DWORD t, std::initializer_list<std::uint32_t> w) {
    append32(r.records, t);
    append32(r.records, std::uint32_t(8 + 4 * w.size()));
    for (std::uint32_t v : w) append32(r.records, v);
    ++r.record_count;
  };
  if (r.record_count == 0) append(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | std::uint32_t(BLACK_PEN)});
  append(type, words);
}

bool is_metafile(HENHMETAFILE m) { return m && live_metafiles().count(m); }

void release_metafile(HENHMETAFILE m) {
  if (live_metafiles().erase(m)) delete m;
}

std::unique_ptr<win32_metafile> take_metafile(HENHMETAFILE m) {
  if (!live_metafiles().erase(m)) return nullptr;
  return std::unique_ptr<win32_metafile>(m);
}

void reset_metafiles() {
  for (win32_metafile* m : live_metafiles()) delete m;
  live_metafiles().clear();
  for (win32_dc* d : recording_dcs()) delete d;
  recording_dcs().clear();
}

}  // namespace w32

using namespace w32;

HDC CreateEnhMetaFileA(HDC, LPCSTR file_name, const RECT* frame, LPCSTR description) {
  auto* dc = new win32_dc;
  dc->recording = std::make_unique<win32_emf_recording>();
  if (file_name) dc->recording->file_name = file_name;
  if (frame) {
    dc->recording->frame_given = true;
    dc->recording->frame = *frame;
  }
  if (description) {
    // "application\0picture\0\0": keep both strings and their NULs
    const char* p = description;
    while (*p) p += std::strlen(p) + 1;
    const QString d = QString::fromUtf8(description, qsizetype(p - description));
    dc->recording->description = d.toStdU16String();
    dc->recording->description.push_back(u'\0');
  }
  recording_dcs().insert(dc);
  return dc;
}

HENHMETAFILE CloseEnhMetaFile(HDC hdc) {
  if (!hdc || !recording_dcs().count(hdc) || !hdc->recording) return nullptr;
  auto* m = new win32_metafile;
  m->bytes = encode(*hdc->recording);
  if (!hdc->recording->file_name.empty()) {
    if (std::FILE* f = std::fopen(hdc->recording->file_name.c_str(), "wb")) {
      std::fwrite(m->bytes.data(), 1, m->bytes.size(), f);
      std::fclose(f);
    }
  }
  recording_dcs().erase(hdc);
  delete hdc;
  live_metafiles().insert(m);
  return m;
}

UINT GetEnhMetaFileBits(HENHMETAFILE m, UINT size, BYTE* buffer) {
  if (!is_metafile(m)) return 0;
  if (!buffer) return UINT(m->bytes.size());
  if (size < m->bytes.size()) return 0;
  std::memcpy(buffer, m->bytes.data(), m->bytes.size());
  return UINT(m->bytes.size());
}

BOOL DeleteEnhMetaFile(HENHMETAFILE m) {
  if (!is_metafile(m)) return FALSE;
  release_metafile(m);
  return TRUE;
}
