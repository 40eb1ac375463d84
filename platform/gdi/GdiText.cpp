// GDI text over FreeType and fontconfig (the rules are in platform/gdi/Gdi.h). Faces are
// resolved by fontconfig once per name and opened once per file; each face keeps one
// FreeType size per pixel size and a cache of rendered glyphs, so drawing a character that
// was drawn before touches neither a font file nor fontconfig.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/Cp932.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiText.h"

namespace platform::gdi {
namespace {

constexpr int kMaxCellHeight = 1024;
constexpr int kDefaultCellHeight = 16;
// Rendered glyphs kept before the cache starts over.
constexpr size_t kMaxCachedGlyphs = 16384;

// The game's standard faces and the installed families that stand for them (UTF-8). The
// first name of each row is the one the enumeration reports.
struct FaceAlias {
  const char* family;
  const char* names[3];
};
constexpr FaceAlias kAliases[] = {
    {"IPAGothic", {"ＭＳ ゴシック", "MS Gothic", nullptr}},
    {"IPAPGothic", {"ＭＳ Ｐゴシック", "MS PGothic", nullptr}},
    {"IPAMincho", {"ＭＳ 明朝", "MS Mincho", nullptr}},
    {"IPAPMincho", {"ＭＳ Ｐ明朝", "MS PMincho", nullptr}},
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x < 0x80 && y < 0x80) {
      if (std::tolower(x) != std::tolower(y)) return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

// ---- Reading the font's vertical forms (the single substitutions of 'vert' and 'vrt2') ----

class TableReader {
 public:
  TableReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
  bool U16(size_t at, uint32_t* out) const {
    if (at > m_size || m_size - at < 2) return false;
    *out = static_cast<uint32_t>(m_data[at] << 8 | m_data[at + 1]);
    return true;
  }
  bool U32(size_t at, uint32_t* out) const {
    uint32_t hi = 0, lo = 0;
    if (!U16(at, &hi) || !U16(at + 2, &lo)) return false;
    *out = hi << 16 | lo;
    return true;
  }
  bool Tag(size_t at, char tag[4]) const {
    if (at > m_size || m_size - at < 4) return false;
    std::memcpy(tag, m_data + at, 4);
    return true;
  }

 private:
  const BYTE* m_data;
  size_t m_size;
};

// The glyphs of a coverage table with their coverage indices.
template <typename Visit>
void ForEachCovered(const TableReader& t, size_t at, Visit visit) {
  uint32_t format = 0, count = 0;
  if (!t.U16(at, &format) || !t.U16(at + 2, &count)) return;
  if (format == 1) {
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t glyph = 0;
      if (!t.U16(at + 4 + 2 * i, &glyph)) return;
      visit(glyph, i);
    }
  } else if (format == 2) {
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t first = 0, last = 0, index = 0;
      size_t r = at + 4 + 6 * static_cast<size_t>(i);
      if (!t.U16(r, &first) || !t.U16(r + 2, &last) || !t.U16(r + 4, &index)) return;
      for (uint32_t g = first; g <= last; ++g) visit(g, index + (g - first));
    }
  }
}

void ReadSingleSubstitution(const TableReader& t, size_t at, std::unordered_map<uint32_t, uint32_t>* map) {
  uint32_t format = 0, coverage = 0;
  if (!t.U16(at, &format) || !t.U16(at + 2, &coverage)) return;
  if (format == 1) {
    uint32_t delta = 0;
    if (!t.U16(at + 4, &delta)) return;
    ForEachCovered(t, at + coverage, [&](uint32_t glyph, uint32_t) {
      map->emplace(glyph, (glyph + delta) & 0xFFFF);
    });
  } else if (format == 2) {
    uint32_t count = 0;
    if (!t.U16(at + 4, &count)) return;
    ForEachCovered(t, at + coverage, [&](uint32_t glyph, uint32_t index) {
      uint32_t substitute = 0;
      if (index < count && t.U16(at + 6 + 2 * static_cast<size_t>(index), &substitute)) map->emplace(glyph, substitute);
    });
  }
}

std::unordered_map<uint32_t, uint32_t> ReadVerticalForms(FT_Face face) {
  std::unordered_map<uint32_t, uint32_t> map;
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) != 0 || length == 0) return map;
  std::vector<BYTE> table(length);
  if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, table.data(), &length) != 0) return map;
  TableReader t(table.data(), table.size());
  uint32_t featureList = 0, lookupList = 0, featureCount = 0, lookupCount = 0;
  if (!t.U16(6, &featureList) || !t.U16(8, &lookupList) || !t.U16(featureList, &featureCount) ||
      !t.U16(lookupList, &lookupCount)) {
    return map;
  }
  for (uint32_t f = 0; f < featureCount; ++f) {
    char tag[4];
    uint32_t offset = 0, indexCount = 0;
    size_t record = featureList + 2 + 6 * static_cast<size_t>(f);
    if (!t.Tag(record, tag) || !t.U16(record + 4, &offset)) break;
    if (std::memcmp(tag, "vert", 4) != 0 && std::memcmp(tag, "vrt2", 4) != 0) continue;
    size_t feature = featureList + offset;
    if (!t.U16(feature + 2, &indexCount)) continue;
    for (uint32_t k = 0; k < indexCount; ++k) {
      uint32_t index = 0, lookupOffset = 0, type = 0, subCount = 0;
      if (!t.U16(feature + 4 + 2 * static_cast<size_t>(k), &index) || index >= lookupCount) continue;
      if (!t.U16(lookupList + 2 + 2 * static_cast<size_t>(index), &lookupOffset)) continue;
      size_t lookup = lookupList + lookupOffset;
      if (!t.U16(lookup, &type) || !t.U16(lookup + 4, &subCount)) continue;
      for (uint32_t s = 0; s < subCount; ++s) {
        uint32_t subOffset = 0;
        if (!t.U16(lookup + 6 + 2 * static_cast<size_t>(s), &subOffset)) break;
        size_t sub = lookup + subOffset;
        uint32_t subType = type;
        if (type == 7) {  // an extension: the real subtable lies further on
          uint32_t extType = 0, extOffset = 0;
          if (!t.U16(sub + 2, &extType) || !t.U32(sub + 4, &extOffset)) continue;
          subType = extType;
          sub += extOffset;
        }
        if (subType == 1) ReadSingleSubstitution(t, sub, &map);
      }
    }
  }
  return map;
}

// ---- Faces ----

struct GlyphKey {
  uint32_t glyph;
  int pixelSize26;
  bool bold;
  bool mono;
  bool operator==(const GlyphKey& o) const {
    return glyph == o.glyph && pixelSize26 == o.pixelSize26 && bold == o.bold && mono == o.mono;
  }
};
struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    return std::hash<uint64_t>()(static_cast<uint64_t>(k.glyph) << 34 ^ static_cast<uint64_t>(k.pixelSize26) << 2 ^
                                 (k.bold ? 2u : 0u) ^ (k.mono ? 1u : 0u));
  }
};

struct Face {
  FT_Face face = nullptr;
  int ascentUnits = 0;  // the cell above and below the baseline, in font units
  int descentUnits = 0;
  bool hasBold = false;
  bool verticalRead = false;
  std::unordered_map<uint32_t, uint32_t> vertical;
  std::map<int, FT_Size> sizes;
  std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs;
};

class Engine {
 public:
  static Engine& Instance() {
    static Engine* engine = new Engine;  // never destroyed: DCs may outlive static objects
    return *engine;
  }
  std::mutex& Lock() { return m_lock; }

  // The face for a face name (UTF-8, without "@"), or null when no font can be opened.
  Face* Resolve(const std::string& name) {
    auto known = m_resolved.find(name);
    if (known != m_resolved.end()) return known->second;
    Face* face = OpenMatch(name);
    m_resolved.emplace(name, face);
    return face;
  }

  const std::vector<std::string>& Families() {
    if (!m_familiesListed) ListFamilies();
    return m_families;
  }

  bool Ready() const { return m_library != nullptr; }

 private:
  Engine() {
    if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
    m_config = FcInitLoadConfigAndFonts();
  }

  static std::string FamilyFor(const std::string& name) {
    for (const FaceAlias& alias : kAliases) {
      for (const char* n : alias.names) {
        if (n && SameName(name, n)) return alias.family;
      }
    }
    return name;
  }

  static bool CoversJapanese(FcPattern* pattern) {
    FcLangSet* langs = nullptr;
    return FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) == FcResultMatch &&
           FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
  }

  static bool HasFamily(FcPattern* pattern, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (SameName(reinterpret_cast<const char*>(name), family)) return true;
    }
    return false;
  }

  // fontconfig's best match for the pattern text; `accept` decides whether it will do.
  template <typename Accept>
  Face* MatchPattern(FcPattern* pattern, Accept accept) {
    if (!m_config || !pattern) return nullptr;
    FcConfigSubstitute(m_config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(m_config, pattern, &result);
    Face* face = nullptr;
    if (match && accept(match)) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        face = OpenFile(reinterpret_cast<const char*>(file), index);
      }
    }
    if (match) FcPatternDestroy(match);
    return face;
  }

  Face* OpenMatch(const std::string& name) {
    std::string family = FamilyFor(name);
    if (!family.empty()) {
      FcPattern* pattern = FcPatternCreate();
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
      FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
      Face* face = MatchPattern(pattern, [&](FcPattern* m) { return HasFamily(m, family) && CoversJapanese(m); });
      FcPatternDestroy(pattern);
      if (face) return face;
    }
    FcPattern* japanese = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja:outline=true"));
    Face* face = MatchPattern(japanese, [](FcPattern* m) { return CoversJapanese(m); });
    if (japanese) FcPatternDestroy(japanese);
    if (face) return face;
    // No Japanese face at all: any outline face still draws the ASCII.
    FcPattern* any = FcNameParse(reinterpret_cast<const FcChar8*>(":outline=true"));
    face = MatchPattern(any, [](FcPattern*) { return true; });
    if (any) FcPatternDestroy(any);
    return face;
  }

  Face* OpenFile(const std::string& path, int index) {
    std::string key = path + "#" + std::to_string(index);
    auto open = m_files.find(key);
    if (open != m_files.end()) return open->second.get();
    if (!m_library) return nullptr;
    FT_Face ft = nullptr;
    if (FT_New_Face(m_library, path.c_str(), index, &ft) != 0) return nullptr;
    if (!(ft->face_flags & FT_FACE_FLAG_SCALABLE) || ft->units_per_EM == 0) {
      FT_Done_Face(ft);
      return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->face = ft;
    face->hasBold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    // The cell of the outline fonts the system was made for: the OS/2 table's Windows ascent
    // and descent, else the horizontal header's.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      face->ascentUnits = os2->usWinAscent;
      face->descentUnits = os2->usWinDescent;
    } else if (ft->ascender - ft->descender > 0) {
      face->ascentUnits = ft->ascender;
      face->descentUnits = -ft->descender;
    } else {
      face->ascentUnits = ft->units_per_EM * 7 / 8;
      face->descentUnits = ft->units_per_EM - face->ascentUnits;
    }
    Face* raw = face.get();
    m_files.emplace(key, std::move(face));
    return raw;
  }

  void ListFamilies() {
    m_familiesListed = true;
    if (!m_config) return;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja:outline=true"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_LANG, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(m_config, pattern, objects) : nullptr;
    std::vector<std::string> found;
    for (int i = 0; set && i < set->nfont; ++i) {
      FcChar8* name = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
      std::string family = reinterpret_cast<const char*>(name);
      if (std::find(found.begin(), found.end(), family) == found.end()) found.push_back(family);
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    // The standard faces first, in their fixed order, then the others by name.
    for (const FaceAlias& alias : kAliases) {
      auto it = std::find(found.begin(), found.end(), alias.family);
      if (it == found.end()) continue;
      m_families.push_back(alias.names[0]);
      found.erase(it);
    }
    std::sort(found.begin(), found.end());
    for (const std::string& family : found) m_families.push_back(family);
  }

  std::mutex m_lock;
  FT_Library m_library = nullptr;
  FcConfig* m_config = nullptr;
  std::map<std::string, std::unique_ptr<Face>> m_files;
  std::map<std::string, Face*> m_resolved;
  bool m_familiesListed = false;
  std::vector<std::string> m_families;
};

// What a logical font comes to: the face and the cell in pixels.
struct Metrics {
  Face* face = nullptr;
  bool vertical = false;
  bool bold = false;
  bool mono = false;
  int cell = 0;
  int ascent = 0;
  int pixelSize26 = 0;  // the em in 26.6 pixels
  int quarterTurns = 0;  // counter-clockwise, 0..3
};

Metrics Measure(Engine& engine, const LOGFONTA& lf) {
  Metrics m;
  std::string face = cp932::ToUtf8(std::string_view(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)));
  if (!face.empty() && face[0] == '@') {
    m.vertical = true;
    face.erase(0, 1);
  }
  m.face = engine.Resolve(face);
  if (!m.face) return m;
  m.bold = lf.lfWeight >= FW_BOLD;
  m.mono = lf.lfQuality == NONANTIALIASED_QUALITY;
  int64_t units = m.face->ascentUnits + m.face->descentUnits;
  int64_t em = m.face->face->units_per_EM;
  int64_t height = lf.lfHeight;
  if (height == 0) height = kDefaultCellHeight;
  if (height > 0) {
    m.cell = static_cast<int>(std::min<int64_t>(height, kMaxCellHeight));
    m.pixelSize26 = static_cast<int>((m.cell * 64 * em + units / 2) / units);
  } else {
    int64_t ppem = std::min<int64_t>(-height, kMaxCellHeight);
    m.pixelSize26 = static_cast<int>(ppem * 64);
    m.cell = static_cast<int>(std::clamp<int64_t>((ppem * units + em / 2) / em, 1, kMaxCellHeight));
  }
  m.pixelSize26 = std::max(m.pixelSize26, 64);
  m.ascent = static_cast<int>((m.cell * m.face->ascentUnits + units / 2) / units);
  int64_t escapement = (static_cast<int64_t>(lf.lfEscapement) % 3600 + 3600) % 3600;
  m.quarterTurns = static_cast<int>((escapement + 450) / 900 % 4);
  return m;
}

bool ActivateSize(Face& face, int pixelSize26) {
  auto it = face.sizes.find(pixelSize26);
  if (it == face.sizes.end()) {
    FT_Size size = nullptr;
    if (FT_New_Size(face.face, &size) != 0) return false;
    if (FT_Activate_Size(size) != 0 || FT_Set_Char_Size(face.face, 0, pixelSize26, 72, 72) != 0) {
      FT_Done_Size(size);
      return false;
    }
    face.sizes.emplace(pixelSize26, size);
    return true;
  }
  return FT_Activate_Size(it->second) == 0;
}

const Glyph* RenderGlyph(const Metrics& m, uint32_t glyphIndex) {
  Face& face = *m.face;
  GlyphKey key{glyphIndex, m.pixelSize26, m.bold, m.mono};
  auto cached = face.glyphs.find(key);
  if (cached != face.glyphs.end()) return &cached->second;
  if (!ActivateSize(face, m.pixelSize26)) return nullptr;
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (m.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  if (FT_Load_Glyph(face.face, glyphIndex, flags) != 0) return nullptr;
  FT_GlyphSlot slot = face.face->glyph;
  if (m.bold && !face.hasBold) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, m.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return nullptr;
  Glyph glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
  for (int r = 0; r < glyph.rows; ++r) {
    const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
    BYTE* out = glyph.coverage.data() + static_cast<size_t>(r) * glyph.width;
    for (int c = 0; c < glyph.width; ++c) {
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        out[c] = (row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
      } else {
        out[c] = row[c];
      }
    }
  }
  return &face.glyphs.emplace(key, std::move(glyph)).first->second;
}

// One character of the text: its code point and whether it came from two bytes.
struct Character {
  char32_t codePoint;
  bool doubleByte;
};

std::vector<Character> Decode(const char* text, int count) {
  std::vector<Character> out;
  for (int i = 0; i < count; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (cp932::IsLeadByte(c)) {
      if (i + 1 >= count) break;  // a lead byte without its trail byte
      unsigned char t = static_cast<unsigned char>(text[i + 1]);
      out.push_back({cp932::LookupDoubleByte(static_cast<uint16_t>(c << 8 | t)), true});
      ++i;
    } else if (c < 0x80) {
      out.push_back({c, false});
    } else if (c >= 0xA1 && c <= 0xDF) {
      out.push_back({static_cast<char32_t>(0xFF61 + (c - 0xA1)), false});
    } else {
      out.push_back({0, false});
    }
  }
  return out;
}

uint32_t GlyphIndexOf(Face& face, const Character& ch, bool vertical) {
  uint32_t index = ch.codePoint ? FT_Get_Char_Index(face.face, ch.codePoint) : 0;
  if (vertical && ch.doubleByte) {
    if (!face.verticalRead) {
      face.vertical = ReadVerticalForms(face.face);
      face.verticalRead = true;
    }
    auto form = face.vertical.find(index);
    if (form != face.vertical.end()) index = form->second;
  }
  return index;
}

BYTE Blend(BYTE old, BYTE colour, BYTE coverage) {
  return static_cast<BYTE>((old * (255 - coverage) + colour * coverage + 127) / 255);
}

// Where text pixel (u, v) of the unturned line (the cell's top-left at (0, 0)) lands when the
// line is turned about (x, y) by the quarter turns counter-clockwise.
inline void Turn(int64_t x, int64_t y, int64_t u, int64_t v, int quarterTurns, int64_t* px, int64_t* py) {
  switch (quarterTurns) {
    case 0: *px = x + u; *py = y + v; break;
    case 1: *px = x + v; *py = y - u - 1; break;
    case 2: *px = x - u - 1; *py = y - v - 1; break;
    default: *px = x - v - 1; *py = y + u; break;
  }
}

struct Pen {
  const Canvas& canvas;
  int x, y, quarterTurns;
  BYTE red, green, blue;
  void Put(int64_t u, int64_t v, BYTE a) const {
    int64_t px, py;
    Turn(x, y, u, v, quarterTurns, &px, &py);
    if (px < 0 || py < 0 || px >= canvas.width || py >= canvas.height) return;
    BYTE* row = canvas.Row(static_cast<int>(py));
    int cx = static_cast<int>(px);
    switch (canvas.layout) {
      case PixelLayout::kBgr24:
      case PixelLayout::kBgrx32: {
        BYTE* p = row + cx * (canvas.layout == PixelLayout::kBgr24 ? 3 : 4);
        p[0] = Blend(p[0], blue, a);
        p[1] = Blend(p[1], green, a);
        p[2] = Blend(p[2], red, a);
        if (canvas.layout == PixelLayout::kBgrx32) p[3] = 0;
        break;
      }
      case PixelLayout::kRgb565:
      case PixelLayout::kRgb555: {
        // The channels widened by repeating their top bits, as every GDI copy does, and
        // narrowed again to their top bits.
        bool six = canvas.layout == PixelLayout::kRgb565;
        BYTE* p = row + cx * 2;
        unsigned v = static_cast<unsigned>(p[0] | p[1] << 8);
        unsigned r5 = six ? v >> 11 & 31 : v >> 10 & 31, b5 = v & 31;
        unsigned gn = six ? v >> 5 & 63 : v >> 5 & 31;
        BYTE r8 = static_cast<BYTE>(r5 << 3 | r5 >> 2), b8 = static_cast<BYTE>(b5 << 3 | b5 >> 2);
        BYTE g8 = six ? static_cast<BYTE>(gn << 2 | gn >> 4) : static_cast<BYTE>(gn << 3 | gn >> 2);
        unsigned nr = Blend(r8, red, a) >> 3, nb = Blend(b8, blue, a) >> 3;
        unsigned ng = Blend(g8, green, a) >> (six ? 2 : 3);
        unsigned out = six ? (nr << 11 | ng << 5 | nb) : (nr << 10 | ng << 5 | nb);
        p[0] = static_cast<BYTE>(out);
        p[1] = static_cast<BYTE>(out >> 8);
        break;
      }
    }
  }
};

// A glyph drawn with its pen at `pen` on the baseline `ascent` below the cell's top; a glyph
// of a vertical face is turned a quarter counter-clockwise about the middle of its cell
// (advance wide, cell tall) first, so that what was its top faces left.
void DrawGlyph(const Pen& out, const Glyph& g, int64_t pen, int cell, int ascent, bool turned) {
  const Canvas& canvas = out.canvas;
  if (!turned && out.quarterTurns == 0 && canvas.layout == PixelLayout::kBgr24) {
    // The common case, unturned text into a 24-bit DIB, row by row and cut to the canvas.
    int64_t left = out.x + pen + g.left, top = static_cast<int64_t>(out.y) + ascent - g.top;
    int c0 = static_cast<int>(std::clamp<int64_t>(-left, 0, g.width));
    int c1 = static_cast<int>(std::clamp<int64_t>(canvas.width - left, 0, g.width));
    int r0 = static_cast<int>(std::clamp<int64_t>(-top, 0, g.rows));
    int r1 = static_cast<int>(std::clamp<int64_t>(canvas.height - top, 0, g.rows));
    for (int r = r0; r < r1; ++r) {
      const BYTE* cov = g.coverage.data() + static_cast<size_t>(r) * g.width;
      BYTE* p = canvas.Row(static_cast<int>(top + r)) + (left + c0) * 3;
      for (int c = c0; c < c1; ++c, p += 3) {
        BYTE a = cov[c];
        if (!a) continue;
        p[0] = Blend(p[0], out.blue, a);
        p[1] = Blend(p[1], out.green, a);
        p[2] = Blend(p[2], out.red, a);
      }
    }
    return;
  }
  for (int r = 0; r < g.rows; ++r) {
    for (int c = 0; c < g.width; ++c) {
      BYTE value = g.coverage[static_cast<size_t>(r) * g.width + c];
      if (!value) continue;
      int64_t u = pen + g.left + c, v = static_cast<int64_t>(ascent) - g.top + r;
      if (turned) {
        // Doubled coordinates about the cell's centre, so that odd sizes turn exactly; on a
        // screen whose y grows downward a counter-clockwise quarter is (du, dv) -> (dv, -du).
        int64_t cu2 = 2 * pen + g.advance, cv2 = cell;
        int64_t du2 = 2 * u + 1 - cu2, dv2 = 2 * v + 1 - cv2;
        int64_t tu2 = cu2 + dv2 - 1, tv2 = cv2 - du2 - 1;
        // Floor halves of the doubled positions.
        u = tu2 >= 0 ? tu2 / 2 : -((-tu2 + 1) / 2);
        v = tv2 >= 0 ? tv2 / 2 : -((-tv2 + 1) / 2);
      }
      out.Put(u, v, value);
    }
  }
}

LOGFONTA SelectedFont(const DeviceContext& dc) {
  return dc.font ? dc.font->logFont : StockSystemFont()->logFont;
}

// Cuts a face name to 31 bytes without splitting a double-byte character.
void CopyFaceName(char (&out)[LF_FACESIZE], const char* face, size_t limit) {
  std::memset(out, 0, sizeof out);
  if (!face) {
    std::strcpy(out, StockSystemFont()->logFont.lfFaceName);
    return;
  }
  size_t n = 0;
  while (n < limit && face[n]) {
    size_t step = cp932::IsLeadByte(static_cast<unsigned char>(face[n])) ? 2 : 1;
    if (n + step > LF_FACESIZE - 1 || (step == 2 && (n + 1 >= limit || face[n + 1] == '\0'))) break;
    n += step;
  }
  std::memcpy(out, face, n);
}

}  // namespace

bool DrawText(const LOGFONTA& logFont, const char* text, int count, const Canvas* canvas, int x, int y,
              COLORREF colour, bool opaque, TextLine* line) {
  Engine& engine = Engine::Instance();
  std::lock_guard<std::mutex> guard(engine.Lock());
  Metrics m = Measure(engine, logFont);
  if (!m.face) return false;
  std::vector<Character> chars = Decode(text, count);
  std::vector<std::pair<const Glyph*, bool>> glyphs;
  // The cache starts over only between lines, so the glyphs of this one stay where they are.
  if (m.face->glyphs.size() + chars.size() > kMaxCachedGlyphs) m.face->glyphs.clear();
  int64_t advance = 0;
  for (const Character& ch : chars) {
    const Glyph* g = RenderGlyph(m, GlyphIndexOf(*m.face, ch, m.vertical));
    glyphs.emplace_back(g, m.vertical && ch.doubleByte);
    // A turned glyph of a vertical face advances as far as its unturned form did.
    if (g) advance += g->advance;
  }
  line->cell = m.cell;
  line->ascent = m.ascent;
  line->advance = static_cast<int>(std::min<int64_t>(advance, INT32_MAX));
  line->quarterTurns = m.quarterTurns;
  if (!canvas || canvas->IsEmpty()) return true;
  Pen out{*canvas, x, y, m.quarterTurns, GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  // The text-space columns that can land on the canvas.
  int64_t uLo, uHi;
  int64_t left, top, right, bottom;  // the cells on the canvas's side of the turn
  int64_t cx = x, cy = y, w = canvas->width, h = canvas->height;
  switch (m.quarterTurns) {
    case 0: uLo = -cx; uHi = w - cx; left = cx; top = cy; right = cx + advance; bottom = cy + m.cell; break;
    case 1: uLo = cy - h; uHi = cy; left = cx; top = cy - advance; right = cx + m.cell; bottom = cy; break;
    case 2: uLo = cx - w; uHi = cx; left = cx - advance; top = cy - m.cell; right = cx; bottom = cy; break;
    default: uLo = -cy; uHi = h - cy; left = cx - m.cell; top = cy; right = cx; bottom = cy + advance; break;
  }
  if (opaque) {
    auto cut = [](int64_t v, int64_t limit) { return static_cast<int>(std::clamp<int64_t>(v, -1, limit + 1)); };
    int l = cut(left, w), t = cut(top, h), r = cut(right, w), b = cut(bottom, h);
    FillArea(*canvas, l, t, r - l, b - t, 255, 255, 255);
  }
  int64_t pen = 0;
  for (auto& [g, turned] : glyphs) {
    if (!g) continue;
    // A turned glyph moves within its cell; nothing of it reaches farther than two cells.
    int64_t reach = 2 * static_cast<int64_t>(m.cell) + g->width + std::abs(g->left);
    if (pen + reach >= uLo && pen - reach < uHi) DrawGlyph(out, *g, pen, m.cell, m.ascent, turned);
    pen += g->advance;
  }
  return true;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  CopyFaceName(lf.lfFaceName, face, SIZE_MAX);
  return RegisterFont(lf);
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
  if (!logFont) return nullptr;
  LOGFONTA lf = *logFont;
  CopyFaceName(lf.lfFaceName, logFont->lfFaceName, LF_FACESIZE);
  return RegisterFont(lf);
}

int SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = LookupDc(hdc);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = LookupDc(hdc);
  if (!dc) return 0xFFFFFFFFu;
  COLORREF previous = dc->textColor;
  dc->textColor = color & 0x00FFFFFFu;
  return previous;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  DeviceContext* dc = LookupDc(hdc);
  if (!dc || count < 0 || (!text && count > 0)) return FALSE;
  TextLine line;
  Canvas canvas = dc->Target();
  return DrawText(SelectedFont(*dc), text, count, &canvas, x, y, dc->textColor, dc->bkMode == OPAQUE, &line)
             ? TRUE
             : FALSE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size) {
  DeviceContext* dc = LookupDc(hdc);
  if (!dc || !size || count < 0 || (!text && count > 0)) return FALSE;
  TextLine line;
  if (!DrawText(SelectedFont(*dc), text, count, nullptr, 0, 0, 0, false, &line)) return FALSE;
  size->cx = line.advance;
  size->cy = line.cell;
  return TRUE;
}

int EnumFontFamiliesA(HDC, LPCSTR family, FONTENUMPROCA proc, LPARAM data) {
  if (!proc) return 0;
  std::vector<std::string> families;
  {
    Engine& engine = Engine::Instance();
    std::lock_guard<std::mutex> guard(engine.Lock());
    families = engine.Families();
  }
  int answer = 1;
  for (const std::string& name : families) {
    std::string encoded;
    if (!cp932::FromUtf8(name, encoded) || encoded.empty() || encoded.size() > LF_FACESIZE - 2) continue;
    for (int twin = 0; twin < 2; ++twin) {
      std::string face = twin ? "@" + encoded : encoded;
      if (family && face != family) continue;
      LOGFONTA lf{};
      lf.lfHeight = kDefaultCellHeight;
      lf.lfWeight = FW_NORMAL;
      lf.lfCharSet = SHIFTJIS_CHARSET;
      lf.lfOutPrecision = 3;  // stroke precision, as outline faces report
      lf.lfClipPrecision = 2;
      lf.lfQuality = 1;
      lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      std::memcpy(lf.lfFaceName, face.data(), face.size());
      TEXTMETRICA tm{};
      TextLine line;
      DrawText(lf, "", 0, nullptr, 0, 0, 0, false, &line);
      tm.tmHeight = line.cell;
      tm.tmAscent = line.ascent;
      tm.tmDescent = line.cell - line.ascent;
      tm.tmAveCharWidth = kDefaultCellHeight / 2;
      tm.tmMaxCharWidth = kDefaultCellHeight;
      tm.tmWeight = FW_NORMAL;
      tm.tmDigitizedAspectX = 96;
      tm.tmDigitizedAspectY = 96;
      tm.tmFirstChar = 0x20;
      tm.tmLastChar = 0xFC;
      tm.tmDefaultChar = 0x81;
      tm.tmBreakChar = 0x20;
      tm.tmPitchAndFamily = lf.lfPitchAndFamily;
      tm.tmCharSet = SHIFTJIS_CHARSET;
      answer = proc(&lf, &tm, TRUETYPE_FONTTYPE, data);
      if (answer == 0) return 0;
    }
  }
  return answer;
}

// What the leak checker of the sanitized builds is told is not the program's own: fontconfig
// loses a few blocks while it parses its configuration, and with a real display the windowing
// library brings in the desktop's message bus, whose library keeps a block to the end of the
// process. They stand here because every program that opens a window or draws text links this
// file. The checker keeps quiet about having been told (the program's standard error is its
// own); in a build without the checker nothing reads them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
