// A chooser reads the path it is handed and prints the one chosen in the
// character set of its locale: under the POSIX locale (LANG and LC_* unset)
// or LC_ALL=C, each letter beyond ASCII comes back as '?', which names
// another file. So it runs with a character type of UTF-8, the form of names
// on Linux, and with the caller's other categories, its language among them.
// Only the child's list is made here: the plug-in is a guest in a host's
// process, whose own locale and environment stay as the host set them.
#include "chooser_environment.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace win32::dialogs {
namespace {

using Environment = std::vector<std::string>;

// The categories a program's setlocale(LC_ALL, "") reads from the
// environment. It takes all of them, or none where one names a locale the
// machine lacks.
struct Category {
  const char* name;
  int mask;
};
constexpr Category kCategories[] = {
    {"LC_CTYPE", LC_CTYPE_MASK},
    {"LC_NUMERIC", LC_NUMERIC_MASK},
    {"LC_TIME", LC_TIME_MASK},
    {"LC_COLLATE", LC_COLLATE_MASK},
    {"LC_MONETARY", LC_MONETARY_MASK},
    {"LC_MESSAGES", LC_MESSAGES_MASK},
    {"LC_PAPER", LC_PAPER_MASK},
    {"LC_NAME", LC_NAME_MASK},
    {"LC_ADDRESS", LC_ADDRESS_MASK},
    {"LC_TELEPHONE", LC_TELEPHONE_MASK},
    {"LC_MEASUREMENT", LC_MEASUREMENT_MASK},
    {"LC_IDENTIFICATION", LC_IDENTIFICATION_MASK},
};

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool is_locale_variable(std::string_view name) { return name == "LANG" || name.substr(0, 3) == "LC_"; }

// A variable's value, as getenv finds it; an empty one counts as unset, as
// setlocale reads it.
std::string value_of(const Environment& env, std::string_view name) {
  for (const std::string& entry : env)
    if (name_of(entry) == name && entry.size() > name.size()) return entry.substr(name.size() + 1);
  return {};
}

template <typename Unwanted>
void remove_named(Environment& env, Unwanted unwanted) {
  env.erase(std::remove_if(env.begin(), env.end(), [&](const std::string& e) { return unwanted(name_of(e)); }),
            env.end());
}

// The locale a category takes from the environment.
std::string locale_of(const Environment& env, const char* category) {
  for (const std::string_view name : {std::string_view("LC_ALL"), std::string_view(category), std::string_view("LANG")})
    if (std::string value = value_of(env, name); !value.empty()) return value;
  return "C";
}

// Looked up without touching the process's locale.
bool exists(const std::string& locale, int mask) {
  const locale_t found = newlocale(mask, locale.c_str(), locale_t(0));
  if (!found) return false;
  freelocale(found);
  return true;
}

bool is_utf8(const std::string& locale) {
  const locale_t found = newlocale(LC_CTYPE_MASK, locale.c_str(), locale_t(0));
  if (!found) return false;
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, found), "UTF-8") == 0;
  freelocale(found);
  return utf8;
}

bool takes_every_category(const Environment& env) {
  return std::all_of(std::begin(kCategories), std::end(kCategories),
                     [&](const Category& c) { return exists(locale_of(env, c.name), c.mask); });
}

// GLib's programs take their character set from CHARSET before the locale's.
bool speaks_utf8(const Environment& env) {
  const std::string charset = value_of(env, "CHARSET");
  return (charset.empty() || charset == "UTF-8") && is_utf8(locale_of(env, "LC_CTYPE")) &&
         takes_every_category(env);
}

// A UTF-8 locale this machine has: that of the caller's language, else C's
// (Debian has C.UTF-8), else American English's; "" where there is none.
std::string utf8_locale(const std::string& caller) {
  std::vector<std::string> candidates;
  const std::string language = caller.substr(0, caller.find_first_of(".@"));
  if (!language.empty() && language != "C" && language != "POSIX") candidates.push_back(language + ".UTF-8");
  candidates.insert(candidates.end(), {"C.UTF-8", "en_US.UTF-8"});
  for (const std::string& candidate : candidates)
    if (is_utf8(candidate)) return candidate;
  return {};
}

}  // namespace

std::vector<std::string> chooser_environment(const char* const* caller) {
  Environment env;
  for (const char* const* entry = caller; entry && *entry; ++entry) env.emplace_back(*entry);
  // With these GLib reads a name's bytes in another character set, and
  // prints the name they stand for there: another name here.
  remove_named(env,
               [](std::string_view name) { return name == "G_FILENAME_ENCODING" || name == "G_BROKEN_FILENAMES"; });
  if (speaks_utf8(env)) return env;
  const std::string ctype = utf8_locale(locale_of(env, "LC_CTYPE"));
  // LC_ALL would override the character type: its locale goes to LANG,
  // where it still names every other category.
  const std::string all = value_of(env, "LC_ALL");
  remove_named(env, [&](std::string_view name) {
    return name == "LC_ALL" || name == "LC_CTYPE" || name == "CHARSET" || (!all.empty() && is_locale_variable(name));
  });
  if (!all.empty()) env.push_back("LANG=" + all);
  if (!ctype.empty()) env.push_back("LC_CTYPE=" + ctype);
  // A category naming a locale the machine lacks would leave the chooser
  // with none of them, its messages' language included: the character type
  // alone then.
  if (!takes_every_category(env)) {
    remove_named(env, is_locale_variable);
    if (!ctype.empty()) env.push_back("LC_ALL=" + ctype);
  }
  // GLib's own word for its character set, which holds also on a machine
  // without a UTF-8 locale.
  env.push_back("CHARSET=UTF-8");
  return env;
}

}  // namespace win32::dialogs
