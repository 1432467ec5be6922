// vsthost: loads a VST 2.4 plug-in by path and drives it.
//   vsthost info <plugin>
//   vsthost process <plugin> <in.wav> <out.wav> [--program N] [--block N] [--fxb <bank.fxb>]
//   vsthost fxb <plugin> <bank.pbk> <out.fxb>
//   vsthost demo --out <file.wav> [--plugin <plugin>] [--program N]
//   vsthost editor <plugin> [--png <file.png>] [--click X,Y]... [--drag X1,Y1,X2,Y2]... [--x11]
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "EditorCommand.h"
#include "FxbFile.h"
#include "VstHost.h"

namespace {

// Gives the plug-in path fixed at build time when VELBRIN_PLUGIN_PATH is defined, otherwise an
// empty string, which the demo command reads as "no plug-in was built".
std::string default_plugin() {
#ifdef VELBRIN_PLUGIN_PATH
  return VELBRIN_PLUGIN_PATH;
#else
  return std::string();
#endif
}

// Exit status 2 marks a wrong command line; the commands return 1 for a failure at run time, so
// callers can tell the two apart.
int usage() {
  std::fprintf(stderr,
               "usage: vsthost info <plugin>\n"
               "       vsthost process <plugin> <in.wav> <out.wav> [--program N] [--block N] [--fxb <bank.fxb>]\n"
               "       vsthost fxb <plugin> <bank.pbk> <out.fxb>\n"
               "       vsthost demo --out <file.wav> [--plugin <plugin>] [--program N]\n"
               "       vsthost editor <plugin> [--png <file.png>] [--click X,Y]... [--drag X1,Y1,X2,Y2]... [--x11]\n");
  return 2;
}

// The effect is made from the entry point of the library opened in `lib`. Since main declares
// `lib` before each effect, the effect is destroyed before the library. Both failures print a
// reason to stderr and give null.
std::unique_ptr<vsthost::HostedEffect> load(vsthost::PluginLibrary& lib, const std::string& path) {
  std::string error;
  if (!lib.open(path, &error)) {
    std::fprintf(stderr, "vsthost: %s\n", error.c_str());
    return nullptr;
  }
  auto fx = vsthost::HostedEffect::create(lib.entry(), vsthost::HostConfig());
  if (!fx) std::fprintf(stderr, "vsthost: %s gave no effect\n", path.c_str());
  return fx;
}

// Reads everything through the plug-in's own dispatcher and getParameter, so it shows the state
// the plug-in is in now, including any program or bank already set.
void print_info(vsthost::HostedEffect& fx) {
  AEffect* e = fx.effect();
  std::printf("effect:      %s\n", fx.get_text(effGetEffectName).c_str());
  std::printf("vendor:      %s\n", fx.get_text(effGetVendorString).c_str());
  std::printf("product:     %s\n", fx.get_text(effGetProductString).c_str());
  std::printf("magic:       %s\n", vsthost::fourcc_text(e->magic).c_str());
  std::printf("unique id:   %s\n", vsthost::fourcc_text(e->uniqueID).c_str());
  std::printf("version:     %ld (vendor), VST %ld\n", long(fx.dispatch(effGetVendorVersion)),
              long(fx.dispatch(effGetVstVersion)));
  std::printf("category:    %ld\n", long(fx.dispatch(effGetPlugCategory)));
  // The hex word is followed by one word for each of the four known flags that is set, so a
  // plug-in with an editor and replacing processing shows " editor replacing".
  std::printf("flags:       0x%x%s%s%s%s\n", unsigned(e->flags), (e->flags & effFlagsHasEditor) ? " editor" : "",
              (e->flags & effFlagsCanReplacing) ? " replacing" : "",
              (e->flags & effFlagsProgramChunks) ? " chunks" : "", (e->flags & effFlagsIsSynth) ? " synth" : "");
  std::printf("inputs:      %d\noutputs:     %d\n", e->numInputs, e->numOutputs);
  std::printf("parameters:  %d\n", e->numParams);
  for (int index = 0; index < e->numParams; ++index) {
    std::printf("  %2d %-14s %10s %-3s  (%.4f)\n", index, fx.param_name(index).c_str(),
                fx.param_display(index).c_str(), fx.param_label(index).c_str(),
                double(e->getParameter(e, index)));
  }
  std::printf("programs:    %d (current %ld)\n", e->numPrograms, long(fx.dispatch(effGetProgram)));
  for (int index = 0; index < e->numPrograms; ++index) {
    std::printf("  %2d %s\n", index, fx.program_name_indexed(index).c_str());
  }
}

// A negative program leaves the plug-in's current program as it is. The output takes the input's
// sample rate so the written file plays at the same speed. The result is always 0.
int run(vsthost::HostedEffect& fx, const vsthost::Audio& in, vsthost::Audio& out, int program, int block) {
  if (program >= 0) fx.dispatch(effSetProgram, 0, program);
  fx.start(static_cast<float>(in.sample_rate), block);
  out.sample_rate = in.sample_rate;
  fx.process(in.channels, out.channels);
  fx.stop();
  return 0;
}

// The bank record inside one of the plug-in's preset-bank files: the magic
// "TVPB", the record's length (big-endian), the record.
bool read_pbk_record(const std::string& path, std::vector<uint8_t>& record) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "vsthost: cannot open %s\n", path.c_str());
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  // Read big-endian from bytes 4 to 7 only when the header is there, so bytes 00 00 01 00 give a
  // record of 256 bytes.
  const uint64_t len = bytes.size() < 8 ? 0
                       : (uint64_t(bytes[4]) << 24) | (uint64_t(bytes[5]) << 16) | (uint64_t(bytes[6]) << 8) | bytes[7];
  // The size test comes first so the magic is never read from a file shorter than 8 bytes. The
  // length must match exactly: a file of 8 + 256 bytes whose length field says 256 passes, but one
  // with trailing bytes fails.
  if (bytes.size() < 8 || std::string(bytes.begin(), bytes.begin() + 4) != "TVPB" || len != bytes.size() - 8) {
    std::fprintf(stderr, "vsthost: %s is no preset-bank file\n", path.c_str());
    return false;
  }
  record.assign(bytes.begin() + 8, bytes.end());
  return true;
}

// A few seconds of a band-limited-enough saw sweeping from 55 Hz to 880 Hz and
// back, a little louder on the left than on the right.
vsthost::Audio make_sweep() {
  vsthost::Audio audio;
  audio.sample_rate = 44100;
  // 44100 frames a second for 4 s gives 176400 frames in each channel.
  const size_t frames = size_t(audio.sample_rate) * 4;
  audio.channels.assign(2, std::vector<float>(frames));
  double phase = 0.0;
  for (size_t f = 0; f < frames; ++f) {
    const double t = double(f) / double(frames);
    // Rises from 0 to 1 over the first half of the frames and falls back to 0 over the second.
    const double sweep = t < 0.5 ? t * 2.0 : (1.0 - t) * 2.0;
    // An exponent of 0 gives 55 Hz and an exponent of 1 gives 55 × 16 = 880 Hz, so the pitch moves
    // evenly in octaves (four in each direction).
    const double freq = 55.0 * std::pow(16.0, sweep);
    phase += freq / audio.sample_rate;
    // Phase is kept in [0, 1) so the saw below runs from −0.5 to 0.5 and the accumulator never
    // grows large.
    phase -= std::floor(phase);
    const float saw = static_cast<float>(0.5 * (2.0 * phase - 1.0));
    audio.channels[0][f] = saw;
    audio.channels[1][f] = 0.8f * saw;
  }
  return audio;
}

}  // namespace

// One pass over the arguments serves every command: options that take a value consume it, and
// anything else is collected as a positional argument whose count each command then checks.
int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  std::string plugin, out_path, in_path, fxb_path;
  int program = -1, block = 512;
  std::vector<std::string> free_args;
  vsthost::EditorSession session;
  for (size_t i = 0; i < args.size(); ++i) {
    // A value-taking option with nothing after it falls through to the positional arguments, so
    // the count check turns it into a usage error.
    const bool has_value = i + 1 < args.size();
    // For the editor command its own options are tried first on each argument; when one is
    // accepted, the generic options below are not tried for it.
    if (command == "editor" && vsthost::parse_editor_option(args, i, session)) {
      continue;
    } else if (args[i] == "--out" && has_value) {
      out_path = args[++i];
    } else if (args[i] == "--plugin" && has_value) {
      plugin = args[++i];
    } else if (args[i] == "--program" && has_value) {
      // atoi gives 0 for text that is not a number, so a bad `--program` selects program 0.
      program = std::atoi(args[++i].c_str());
    } else if (args[i] == "--fxb" && has_value) {
      fxb_path = args[++i];
    } else if (args[i] == "--block" && has_value) {
      block = std::atoi(args[++i].c_str());
    } else {
      free_args.push_back(args[i]);
    }
  }
  // Checked for every command, including those that never process audio.
  if (block < 1 || block > 65536) return usage();
  vsthost::PluginLibrary lib;
  if (command == "info") {
    if (free_args.size() != 1) return usage();
    auto fx = load(lib, free_args[0]);
    if (!fx) return 1;
    print_info(*fx);
    return 0;
  }
  if (command == "process") {
    if (free_args.size() != 3) return usage();
    vsthost::Audio in, out;
    std::string error;
    if (!vsthost::read_wav(free_args[1], in, &error)) {
      std::fprintf(stderr, "vsthost: %s\n", error.c_str());
      return 1;
    }
    auto fx = load(lib, free_args[0]);
    if (!fx) return 1;
    if (!fxb_path.empty()) {
      vsthost::FxbBank bank;
      if (!vsthost::read_fxb_file(fxb_path, bank, &error)) {
        std::fprintf(stderr, "vsthost: %s\n", error.c_str());
        return 1;
      }
      // The bank is applied only when its id matches the plug-in's unique ID and the plug-in
      // accepts the chunk.
      if (bank.fx_id != fx->effect()->uniqueID || !fx->set_chunk(bank.chunk, false)) {
        std::fprintf(stderr, "vsthost: the plug-in refused the bank of %s\n", fxb_path.c_str());
        return 1;
      }
    }
    run(*fx, in, out, program, block);
    if (!vsthost::write_wav(free_args[2], out, &error)) {
      std::fprintf(stderr, "vsthost: %s\n", error.c_str());
      return 1;
    }
    std::printf("vsthost: wrote %s (%zu frames, %zu channels)\n", free_args[2].c_str(), out.frames(),
                out.channels.size());
    return 0;
  }
  if (command == "fxb") {
    // The plug-in takes the preset-bank file's bank and gives it back as its
    // own bank chunk, which the host's bank file holds.
    if (free_args.size() != 3) return usage();
    std::vector<uint8_t> record;
    if (!read_pbk_record(free_args[1], record)) return 1;
    auto fx = load(lib, free_args[0]);
    if (!fx) return 1;
    if (!fx->set_chunk(record, false)) {
      std::fprintf(stderr, "vsthost: the plug-in refused the bank of %s\n", free_args[1].c_str());
      return 1;
    }
    std::string error;
    if (!vsthost::write_fxb_file(free_args[2], vsthost::bank_of(*fx), &error)) {
      std::fprintf(stderr, "vsthost: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (command == "demo") {
    if (out_path.empty() || !free_args.empty()) return usage();
    // Without `--plugin`, the demo falls back on the plug-in built with the host.
    if (plugin.empty()) plugin = default_plugin();
    if (plugin.empty()) {
      std::fprintf(stderr, "vsthost: no plug-in was built; give one with --plugin\n");
      return 1;
    }
    auto fx = load(lib, plugin);
    if (!fx) return 1;
    print_info(*fx);
    vsthost::Audio in = make_sweep(), out;
    // With no `--program`, program 1 is used, and the message below prints that same number.
    run(*fx, in, out, program < 0 ? 1 : program, block);
    std::string error;
    if (!vsthost::write_wav(out_path, out, &error)) {
      std::fprintf(stderr, "vsthost: %s\n", error.c_str());
      return 1;
    }
    char cwd[PATH_MAX] = {};
    // A relative output path is shown with the working directory in front of it; an absolute path,
    // or a failing getcwd, leaves it as given.
    const std::string shown = (out_path[0] == '/' || !getcwd(cwd, sizeof cwd)) ? out_path : std::string(cwd) + "/" + out_path;
    std::printf("vsthost: a 4 s saw sweep through \"%s\" (program %d) written to %s\n",
                fx->get_text(effGetEffectName).c_str(), program < 0 ? 1 : program, shown.c_str());
    return 0;
  }
  if (command == "editor") {
    if (free_args.size() != 1) return usage();
    auto fx = load(lib, free_args[0]);
    if (!fx) return 1;
    // The editor command's exit status is whatever run_editor returns.
    return vsthost::run_editor(*fx, session);
  }
  // Any other command word is a usage error.
  return usage();
}
