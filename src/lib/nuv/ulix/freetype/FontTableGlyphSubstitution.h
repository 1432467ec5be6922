// The glyph substitutions of a face's OpenType 'GSUB' table: single and
// ligature substitutions of the features "init", "medi", "fina", "isol" and
// "liga", applied to the glyph records of a Typesetter.
//
// The lookups are read once, in LookupList order; each gets the tag of the
// feature that names it in some script's default language system (0 when
// none does, and such a lookup is never applied). Subtables of other types
// or formats are kept as null, some with a warning.
//
// Reading costs in proportion to the table's bytes however its offsets
// point: a subtable or coverage table named several times is read once and
// shared, a null subtable offset is not followed, and the reader keeps no
// more records (subtable entries, glyphs, ranges, ligatures, components)
// than the table has bytes.
//
//   FontTableGlyphSubstitution gsub(face);
//   gsub.apply(typesetter, run_start, run_end);   // run_end shrinks with ligatures
//
// Belongs to one Font and to that Font's thread.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "nuv/mem/SharedPtr.h"
#include "nuv/ulix/freetype/FontTable.h"

namespace nuv::ulix {

class Typesetter;

class FontTableGlyphSubstitution {
 public:
  class Coverage {
   public:
    virtual ~Coverage() = default;
    virtual bool find(unsigned& index, unsigned glyph) const = 0;
  };

  class CoverageFormat1 : public Coverage {
   public:
    bool find(unsigned& index, unsigned glyph) const override;
    std::map<unsigned, unsigned> glyphs;
  };

  class CoverageFormat2 : public Coverage {
   public:
    struct Range {
      unsigned end;
      unsigned start_index;
    };
    bool find(unsigned& index, unsigned glyph) const override;
    std::map<unsigned, Range> ranges;
  };

  class STLookUp {
   public:
    virtual ~STLookUp() = default;
    // Substitutes at `position` of [start, end); ligatures remove records
    // and lower `end` by as many, and leave `position` on the ligature.
    virtual void apply(Typesetter& typesetter, int start, int& end, unsigned coverage_index, int& position) = 0;

    // Shared by the subtables that name the same coverage table.
    mem::SharedPtr<Coverage> coverage;
  };

  class STLookUpSingleFormat1 : public STLookUp {
   public:
    void apply(Typesetter& typesetter, int start, int& end, unsigned coverage_index, int& position) override;
    int16_t delta = 0;
  };

  class STLookUpSingleFormat2 : public STLookUp {
   public:
    void apply(Typesetter& typesetter, int start, int& end, unsigned coverage_index, int& position) override;
    std::vector<uint16_t> substitutes;
  };

  class STLookUpLigatureFormat1 : public STLookUp {
   public:
    struct Ligature {
      uint16_t glyph = 0;
      std::vector<uint16_t> components;  // without the first one
    };
    void apply(Typesetter& typesetter, int start, int& end, unsigned coverage_index, int& position) override;
    std::vector<std::vector<Ligature>> sets;
  };

  class LookUp {
   public:
    virtual ~LookUp() = default;
    uint32_t tag = 0;
    std::vector<mem::SharedPtr<STLookUp>> subtables;
  };

  // Reads the face's table; a face without one gives a reader that changes
  // nothing.
  explicit FontTableGlyphSubstitution(FT_Face face);
  // Reads the given table bytes (tables made by hand).
  FontTableGlyphSubstitution(const uint8_t* bytes, size_t size);
  virtual ~FontTableGlyphSubstitution() = default;
  FontTableGlyphSubstitution(const FontTableGlyphSubstitution&) = delete;
  FontTableGlyphSubstitution& operator=(const FontTableGlyphSubstitution&) = delete;

  // Runs the lookups of the five features over the records [start, end).
  void apply(Typesetter& typesetter, int start, int& end) const;

  const std::vector<mem::SharedPtr<LookUp>>& get_lookups() const { return _lookups; }

 private:
  void read();
  void read_lookups();
  void read_features();
  STLookUp* read_subtable(unsigned type, unsigned base);
  mem::SharedPtr<Coverage> read_coverage(unsigned base, unsigned offset);
  // `count` lowered to the records still allowed, which it then uses up.
  unsigned take_records(unsigned count);

  FontTable _table;
  uint64_t _records_left = 0;
  // Subtables read so far, by lookup type (high half) and position; null
  // ones too, so that a warning is written once per subtable.
  std::map<uint64_t, mem::SharedPtr<STLookUp>> _read_subtables;
  std::map<unsigned, mem::SharedPtr<Coverage>> _read_coverages;
  unsigned _script_list = 0;
  unsigned _feature_list = 0;
  unsigned _lookup_list = 0;
  std::vector<mem::SharedPtr<LookUp>> _lookups;
};

}  // namespace nuv::ulix
