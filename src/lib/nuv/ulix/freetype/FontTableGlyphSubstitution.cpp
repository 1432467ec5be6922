/*
 * Reads a font's GSUB table once into lookup objects and applies them to runs of glyph records.
 * read walks the lookup list first. It then walks the default language system of each script and
 * marks each lookup with the tag of a feature that references it. apply runs only lookups tagged
 * init, medi, fina, isol or liga. Subtables and coverages found at the same position are read once
 * and shared, and a record allowance bounds the total number of records taken. Single substitution
 * formats 1 and 2 and ligature format 1 are built; any other lookup gives null subtables, which
 * apply skips.
 */
#include "nuv/ulix/freetype/FontTableGlyphSubstitution.h"

#include "nuv/ulix/Glyph.h"
#include "nuv/ulix/Typesetter.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

namespace {

constexpr const char* LOG_SRC = "freetype/FontTableGlyphSubstitution, " __DATE__;

// Lookup types missing here, such as 2, 5, 6 and 7, reach the default case of read_subtable and
// give a null subtable without a warning.
enum LookupType { SINGLE = 1, ALTERNATE = 3, LIGATURE = 4, REVERSE_CHAINING = 8 };

bool is_applied_feature(uint32_t tag) {
  return tag == make_tag('i', 'n', 'i', 't') || tag == make_tag('m', 'e', 'd', 'i') ||
         tag == make_tag('f', 'i', 'n', 'a') || tag == make_tag('i', 's', 'o', 'l') ||
         tag == make_tag('l', 'i', 'g', 'a');
}

}  // namespace

// Format 1 maps each listed glyph to its place in the list, and that place is the coverage index.
bool FontTableGlyphSubstitution::CoverageFormat1::find(unsigned& index, unsigned glyph) const {
  const auto it = glyphs.find(glyph);
  if (it == glyphs.end()) return false;
  index = it->second;
  return true;
}

// Ranges are keyed by first glyph. upper_bound followed by one step back finds the last range that
// starts at or before the glyph. For example, with a range 10..20 and start index 5, glyph 13 gets
// index 5 + 3 = 8.
bool FontTableGlyphSubstitution::CoverageFormat2::find(unsigned& index, unsigned glyph) const {
  auto it = ranges.upper_bound(glyph);
  if (it == ranges.begin()) return false;
  --it;
  if (glyph > it->second.end) return false;
  index = it->second.start_index + (glyph - it->first);
  return true;
}

// The delta is added through int, so glyph 100 with a delta of -3 becomes 97.
void FontTableGlyphSubstitution::STLookUpSingleFormat1::apply(Typesetter& typesetter, int, int&, unsigned,
                                                              int& position) {
  Glyph& g = typesetter.get_glyph(position);
  g.glyph = static_cast<unsigned>(static_cast<int>(g.glyph) + delta);
}

void FontTableGlyphSubstitution::STLookUpSingleFormat2::apply(Typesetter& typesetter, int, int&,
                                                              unsigned coverage_index, int& position) {
  // A coverage index beyond the substitute list leaves the glyph unchanged.
  if (coverage_index >= substitutes.size()) return;
  typesetter.get_glyph(position).glyph = substitutes[coverage_index];
}

// Tries the ligatures of the set in order, and the first one whose components all match wins.
// Components are read in the run's direction. Left to right, p = 3 with 2 components needs p + 2 <
// end, so end must be at least 6.
void FontTableGlyphSubstitution::STLookUpLigatureFormat1::apply(Typesetter& typesetter, int start, int& end,
                                                                unsigned coverage_index, int& position) {
  if (coverage_index >= sets.size()) return;
  const int p = position;
  const bool rtl = typesetter.get_glyph(start).rtl != 0;
  for (const Ligature& lig : sets[coverage_index]) {
    const int n = static_cast<int>(lig.components.size());
    if (rtl ? p < start + n : p + n >= end) continue;
    bool match = true;
    for (int k = 1; k <= n && match; ++k) {
      match = typesetter.get_glyph(rtl ? p - k : p + k).glyph == lig.components[k - 1];
    }
    if (!match) continue;
    typesetter.get_glyph(p).glyph = lig.glyph;
    // Left to right, each removal shifts the next component down to p + 1. Right to left, the
    // components sit at p - 1, p - 2 and so on, and they stay in place because each removal is
    // below the ones still to come.
    for (int k = 1; k <= n; ++k) typesetter.remove_glyph(rtl ? p - k : p + 1, end);
    // Right to left, the removed records lay before the ligature, which has
    // moved down by as many.
    if (rtl) position = p - n;
    return;
  }
}

FontTableGlyphSubstitution::FontTableGlyphSubstitution(FT_Face face) {
  // Builds nothing when the face has no GSUB table, so apply finds no lookups.
  if (_table.load(face, FT_MAKE_TAG('G', 'S', 'U', 'B'))) read();
}

FontTableGlyphSubstitution::FontTableGlyphSubstitution(const uint8_t* bytes, size_t size) {
  _table.assign(bytes, size);
  if (!_table.is_empty()) read();
}

// Takes what the allowance still covers: with 3 records left, a count of 5 gives 3 and leaves 0.
unsigned FontTableGlyphSubstitution::take_records(unsigned count) {
  const unsigned taken = count < _records_left ? count : unsigned(_records_left);
  _records_left -= taken;
  return taken;
}

void FontTableGlyphSubstitution::read() {
  // A record takes at least two bytes of its own in a table whose parts are
  // not shared; twice that leaves room for tables that share some.
  _records_left = uint64_t(_table.get_size()) + 256;
  _table.set_position(0);
  // This read skips the 4-byte version field.
  _table.read_u32();
  _script_list = _table.read_u16();
  _feature_list = _table.read_u16();
  _lookup_list = _table.read_u16();
  // Lookups must exist before features are read, because read_features tags them by their index in
  // _lookups.
  read_lookups();
  read_features();
  // The lookup caches are needed only while reading; the shared pointers keep the subtables and
  // coverages alive.
  _read_subtables.clear();
  _read_coverages.clear();
}

void FontTableGlyphSubstitution::read_lookups() {
  FontTable& t = _table;
  if (!t.seek(_lookup_list, 0)) return;
  // Every lookup record gets a LookUp even when its offset fails, so feature lookup indices still
  // point at the right entries.
  const unsigned count = take_records(t.cap_count(t.read_u16(), 2));
  for (unsigned i = 0; i < count; ++i) {
    mem::SharedPtr<LookUp> lookup(new LookUp);
    _lookups.push_back(lookup);
    const unsigned offset = t.read_u16();
    t.push_position();
    if (t.seek(_lookup_list, offset)) {
      const unsigned base = t.get_position();
      const unsigned type = t.read_u16();
      t.read_u16();  // LookupFlag
      const unsigned subtable_count = take_records(t.cap_count(t.read_u16(), 2));
      lookup->subtables.reserve(subtable_count);
      for (unsigned s = 0; s < subtable_count; ++s) {
        const unsigned sub_offset = t.read_u16();
        mem::SharedPtr<STLookUp> subtable;
        t.push_position();
        if (sub_offset != 0 && t.seek(base, sub_offset)) {
          // The key pairs the lookup type with the absolute position, so the same bytes read as
          // another type are not shared.
          const uint64_t key = uint64_t(type) << 32 | t.get_position();
          const auto known = _read_subtables.find(key);
          if (known != _read_subtables.end()) {
            subtable = known->second;
          } else {
            // read_subtable may return null. The null is cached and also pushed into the lookup,
            // so each subtable slot keeps its place.
            subtable = mem::SharedPtr<STLookUp>(read_subtable(type, t.get_position()));
            _read_subtables.emplace(key, subtable);
          }
        }
        t.pop_position();
        lookup->subtables.push_back(subtable);
      }
      t.read_u16();  // MarkFilteringSet
    }
    t.pop_position();
  }
}

FontTableGlyphSubstitution::STLookUp* FontTableGlyphSubstitution::read_subtable(unsigned type, unsigned base) {
  FontTable& t = _table;
  switch (type) {
    case SINGLE: {
      // The caller has already moved the position to the subtable start, which is also base.
      const unsigned format = t.read_u16();
      const unsigned coverage_offset = t.read_u16();
      STLookUp* subtable = nullptr;
      if (format == 1) {
        auto* single = new STLookUpSingleFormat1;
        single->delta = t.read_s16();
        subtable = single;
      } else if (format == 2) {
        auto* single = new STLookUpSingleFormat2;
        const unsigned n = take_records(t.cap_count(t.read_u16(), 2));
        single->substitutes.reserve(n);
        for (unsigned i = 0; i < n; ++i) single->substitutes.push_back(t.read_u16());
        subtable = single;
      } else {
        util::log_fmt(util::LogMgr::Level_WARNING, LOG_SRC, __LINE__,
                      "Single Substitution Format %1% not implemented", format);
        return nullptr;
      }
      subtable->coverage = read_coverage(base, coverage_offset);
      return subtable;
    }
    case ALTERNATE:
      util::log_fmt(util::LogMgr::Level_WARNING, LOG_SRC, __LINE__,
                    "Alternate Substitution Format %1% not implemented", unsigned(t.read_u16()));
      return nullptr;
    case LIGATURE: {
      const unsigned format = t.read_u16();
      if (format != 1) {
        util::log_fmt(util::LogMgr::Level_WARNING, LOG_SRC, __LINE__,
                      "Ligature Substitution Format %1% not implemented", format);
        return nullptr;
      }
      auto* ligature = new STLookUpLigatureFormat1;
      const unsigned coverage_offset = t.read_u16();
      const unsigned set_count = take_records(t.cap_count(t.read_u16(), 2));
      ligature->sets.resize(set_count);
      for (unsigned s = 0; s < set_count; ++s) {
        const unsigned set_offset = t.read_u16();
        t.push_position();
        if (t.seek(base, set_offset)) {
          const unsigned set_base = t.get_position();
          const unsigned lig_count = take_records(t.cap_count(t.read_u16(), 2));
          for (unsigned l = 0; l < lig_count; ++l) {
            const unsigned lig_offset = t.read_u16();
            t.push_position();
            if (t.seek(set_base, lig_offset)) {
              STLookUpLigatureFormat1::Ligature lig;
              lig.glyph = t.read_u16();
              const unsigned comp_count = t.read_u16();
              // componentCount includes the first glyph, which is the covered glyph itself, so
              // only count - 1 components are stored. A count of 0 stores none.
              const unsigned n = comp_count == 0 ? 0 : take_records(t.cap_count(comp_count - 1, 2));
              lig.components.reserve(n);
              for (unsigned c = 0; c < n; ++c) lig.components.push_back(t.read_u16());
              ligature->sets[s].push_back(std::move(lig));
            }
            t.pop_position();
          }
        }
        t.pop_position();
      }
      // The coverage is read after the sets. read_coverage saves and restores the position itself.
      ligature->coverage = read_coverage(base, coverage_offset);
      return ligature;
    }
    case REVERSE_CHAINING:
      util::log_fmt(util::LogMgr::Level_WARNING, LOG_SRC, __LINE__,
                    "Reverse Chaining Contextual Single Substitution Format %1% not implemented",
                    unsigned(t.read_u16()));
      return nullptr;
    default:
      return nullptr;
  }
}

// Returns null for an offset outside the table or an unknown format. Both results are cached by
// absolute position, so a coverage shared by several subtables is read once.
mem::SharedPtr<FontTableGlyphSubstitution::Coverage> FontTableGlyphSubstitution::read_coverage(unsigned base,
                                                                                           unsigned offset) {
  FontTable& t = _table;
  t.push_position();
  mem::SharedPtr<Coverage> coverage;
  if (t.seek(base, offset)) {
    const unsigned at = t.get_position();
    const auto known = _read_coverages.find(at);
    if (known != _read_coverages.end()) {
      t.pop_position();
      return known->second;
    }
    const unsigned format = t.read_u16();
    if (format == 1) {
      auto* c = new CoverageFormat1;
      coverage = mem::SharedPtr<Coverage>(c);
      const unsigned n = take_records(t.cap_count(t.read_u16(), 2));
      // emplace keeps the first index when a glyph is listed twice.
      for (unsigned i = 0; i < n; ++i) c->glyphs.emplace(t.read_u16(), i);
    } else if (format == 2) {
      auto* c = new CoverageFormat2;
      coverage = mem::SharedPtr<Coverage>(c);
      const unsigned n = take_records(t.cap_count(t.read_u16(), 6));
      for (unsigned i = 0; i < n; ++i) {
        const unsigned first = t.read_u16();
        const unsigned last = t.read_u16();
        const unsigned start_index = t.read_u16();
        // If two ranges begin with the same glyph, only the first one is kept.
        c->ranges.emplace(first, CoverageFormat2::Range{last, start_index});
      }
    }
    _read_coverages.emplace(at, coverage);
  }
  t.pop_position();
  return coverage;
}

void FontTableGlyphSubstitution::read_features() {
  FontTable& t = _table;
  if (!t.seek(_script_list, 0)) return;
  // A script record is 6 bytes: a 4-byte tag and a 2-byte offset. This count and the index count
  // below are capped by the bytes left but do not draw on the record allowance.
  const unsigned script_count = t.cap_count(t.read_u16(), 6);
  for (unsigned s = 0; s < script_count; ++s) {
    t.read_u32();  // script tag
    const unsigned script_offset = t.read_u16();
    t.push_position();
    if (t.seek(_script_list, script_offset)) {
      const unsigned script_base = t.get_position();
      const unsigned default_offset = t.read_u16();
      // Only the default language system is read, so features listed only under specific languages
      // never tag a lookup.
      if (default_offset != 0 && t.seek(script_base, default_offset)) {
        t.read_u16();  // LookupOrder
        t.read_u16();  // ReqFeatureIndex
        const unsigned index_count = t.cap_count(t.read_u16(), 2);
        for (unsigned f = 0; f < index_count; ++f) {
          const unsigned feature_index = t.read_u16();
          t.push_position();
          if (t.seek(_feature_list, 0)) {
            // The feature count only bounds the index. Each feature record is 6 bytes (tag and
            // offset), so index 2 skips 12 bytes.
            const unsigned feature_count = t.read_u16();
            if (feature_index < feature_count) {
              t.skip(feature_index * 6);
              const uint32_t tag = t.read_u32();
              const unsigned feature_offset = t.read_u16();
              if (t.seek(_feature_list, feature_offset)) {
                t.read_u16();  // FeatureParams
                const unsigned lookup_count = t.cap_count(t.read_u16(), 2);
                for (unsigned l = 0; l < lookup_count; ++l) {
                  const unsigned lookup_index = t.read_u16();
                  // A lookup referenced by several features keeps the tag of the last one read.
                  if (lookup_index < _lookups.size()) _lookups[lookup_index]->tag = tag;
                }
              }
            }
          }
          t.pop_position();
        }
      }
    }
    t.pop_position();
  }
}

// Applies the lookups in list order, and each subtable passes over the whole run. The run's
// direction comes from the rtl flag of the first record.
void FontTableGlyphSubstitution::apply(Typesetter& typesetter, int start, int& end) const {
  if (start >= end) return;
  const bool rtl = typesetter.get_glyph(start).rtl != 0;
  for (const auto& lookup : _lookups) {
    if (!is_applied_feature(lookup->tag)) continue;
    for (const auto& subtable : lookup->subtables) {
      if (subtable.is_null() || subtable->coverage.is_null()) continue;
      // p and end are passed by reference, so a ligature may move p or shorten the run. The loop
      // bounds are checked again on every step.
      for (int p = rtl ? end - 1 : start; p >= start && p < end; p += rtl ? -1 : 1) {
        const Glyph& g = typesetter.get_glyph(p);
        unsigned index = 0;
        if (g.accepts_feature(lookup->tag) && subtable->coverage->find(index, g.glyph)) {
          subtable->apply(typesetter, start, end, index, p);
        }
      }
    }
  }
}

}  // namespace nuv::ulix
