// The locales a caller of the choosers may run in, and the test process's
// locale variables set to one of them for a case and put back after it: the
// product hands its process's environment to the programs it starts (zenity,
// the installer a test starts), as it does in a host's process.
//
//   for (const testsupport::CallerLocale& locale : testsupport::kCallerLocales) {
//     SCOPED_TRACE(locale.name);
//     const testsupport::LocaleVariables variables(locale);
//     ...
//   }
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

struct CallerLocale {
  const char* name;    // a word for test names
  const char* lang;    // LANG, or nullptr: unset
  const char* lc_all;  // LC_ALL, or nullptr: unset; the other locale variables are unset
};

// The POSIX locale of a fresh container or of a host started without a
// locale, the C locale forced over a UTF-8 one, and a UTF-8 one.
inline constexpr CallerLocale kCallerLocales[] = {
    {"LangAndLcUnset", nullptr, nullptr},
    {"LcAllC", "C.UTF-8", "C"},
    {"LangCUtf8", "C.UTF-8", nullptr},
};

// The variables that tell a program its locale and how it reads names:
// LANG, LANGUAGE, LC_*, and GLib's CHARSET, G_FILENAME_ENCODING and
// G_BROKEN_FILENAMES.
inline bool is_locale_variable(const std::string& name) {
  return name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0 || name == "CHARSET" ||
         name == "G_FILENAME_ENCODING" || name == "G_BROKEN_FILENAMES";
}

// The locale variables of the process as `locale` has them (the others
// unset) while this object lives; then as they were.
class LocaleVariables {
 public:
  using Variables = std::vector<std::pair<std::string, std::string>>;
  explicit LocaleVariables(const CallerLocale& locale) : LocaleVariables(variables_of(locale)) {}
  explicit LocaleVariables(const Variables& variables) {
    for (char** entry = environ; entry && *entry; ++entry) {
      const std::string text = *entry;
      const size_t equals = text.find('=');
      if (equals != std::string::npos && is_locale_variable(text.substr(0, equals)))
        _kept.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    }
    clear();
    for (const auto& [name, value] : variables) setenv(name.c_str(), value.c_str(), 1);
  }
  ~LocaleVariables() {
    clear();
    for (const auto& [name, value] : _kept) setenv(name.c_str(), value.c_str(), 1);
  }
  LocaleVariables(const LocaleVariables&) = delete;
  LocaleVariables& operator=(const LocaleVariables&) = delete;

 private:
  static Variables variables_of(const CallerLocale& locale) {
    Variables variables;
    if (locale.lang) variables.emplace_back("LANG", locale.lang);
    if (locale.lc_all) variables.emplace_back("LC_ALL", locale.lc_all);
    return variables;
  }
  static void clear() {
    std::vector<std::string> names;
    for (char** entry = environ; entry && *entry; ++entry) {
      const char* equals = std::strchr(*entry, '=');
      const std::string name = equals ? std::string(*entry, size_t(equals - *entry)) : std::string(*entry);
      if (is_locale_variable(name)) names.push_back(name);
    }
    for (const std::string& name : names) unsetenv(name.c_str());
  }

  std::vector<std::pair<std::string, std::string>> _kept;
};

}  // namespace testsupport
