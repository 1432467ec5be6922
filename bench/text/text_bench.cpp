// Character lookups, segmentation and the UTF-8 to UTF-16 conversion, with
// the platform's own conversion as the baseline.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>
#include <vector>

#include "nuv/txt/fnc.h"
#include "nuv/txt/unicode/CharData.h"

using nuv::txt::unicode::BreakAction;
using nuv::txt::unicode::CharData;
using nuv::txt::unicode::LineBreakClass;

namespace {

// Mixed text: ASCII words, accented Latin, Greek, CJK and an emoji.
std::string make_text() {
  // The piece is appended whole until the text reaches at least 4096 bytes, so the text never ends
  // inside a multibyte sequence and is usually somewhat longer than 4096.
  const std::string piece =
      "The quick brown fox, caf\xC3\xA9 na\xC3\xAFve \xCE\xB1\xCE\xB2\xCE\xB3 \xE6\x97\xA5\xE6\x9C\xAC "
      "\xF0\x9F\x98\x80 jumps. ";
  std::string text;
  while (text.size() < 4096) text += piece;
  return text;
}

std::u32string make_code_points() {
  // One code point per element, so the 4096 threshold and the item counts below are in code points
  // rather than bytes.
  const std::u32string piece = U"The quick brown fox, caf\u00E9 \u03B1\u03B2\u03B3 \u65E5\u672C \U0001F600 jumps. ";
  std::u32string cps;
  while (cps.size() < 4096) cps += piece;
  return cps;
}

void BM_FindCharInfo(benchmark::State& state) {
  const std::u32string cps = make_code_points();
  for (auto _ : state) {
    unsigned sum = 0;
    // Summing each lookup's class makes every result used, so the lookups cannot be dropped as
    // dead code.
    for (char32_t c : cps) sum += CharData::find_char_info(static_cast<int32_t>(c))._line_break_class;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cps.size()));
}
BENCHMARK(BM_FindCharInfo);

void BM_FindLineBreaks(benchmark::State& state) {
  const std::u32string cps = make_code_points();
  std::vector<LineBreakClass> cls;
  // The classes are computed once, outside the timed loop, so only find_line_breaks is measured.
  for (char32_t c : cps) cls.push_back(CharData::get_line_break_class(static_cast<int32_t>(c)));
  std::vector<BreakAction> act(cls.size());
  for (auto _ : state) {
    int start = 0;
    const int n = static_cast<int>(cls.size());
    while (start < n) start += CharData::find_line_breaks(act.data() + start, cls.data() + start, n - start);
    benchmark::DoNotOptimize(act.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cls.size()));
}
BENCHMARK(BM_FindLineBreaks);

void BM_ConvUtf8ToUtf16(benchmark::State& state) {
  const std::string text = make_text();
  std::u16string out;
  for (auto _ : state) {
    // The same out string is reused on every iteration.
    nuv::txt::conv_utf8_to_utf16(out, text.c_str());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ConvUtf8ToUtf16);

void BM_PlatformUtf8ToUtf16(benchmark::State& state) {
  const std::string text = make_text();
  // UTF-16 never needs more units than the UTF-8 has bytes (a 4-byte sequence gives 2 units), and
  // the extra unit holds the terminator that the -1 length also converts.
  std::u16string out(text.size() + 1, u'\0');
  for (auto _ : state) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()));
    benchmark::DoNotOptimize(n);
  }
  // Both conversions count the same UTF-8 input bytes, so their throughputs compare directly.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PlatformUtf8ToUtf16);

}  // namespace

BENCHMARK_MAIN();
