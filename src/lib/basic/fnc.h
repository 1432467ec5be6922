// Small text functions shared by the plug-in's settings, MIDI, file and
// editor code. Texts are 8-bit strings in the ANSI code page; comparisons that
// ignore case fold the letters A to Z only, whatever the locale.
//
//   char name[24];
//   basic::copy_str_bounded(name, program_name, sizeof(name));
//   if (basic::find_nocase("nrpn_", key) == 0) { ... }   // prefix test
#pragma once

#include <string>
#include <vector>

namespace basic {

float max_float(float a, float b);
float min_float(float a, float b);

// True when abs(a) * tolerance >= abs(a - b).
bool is_almost_equal(double a, double b, double tolerance);
bool is_almost_equal(double a, double b);

// Writes the value as a text of at most `digits` characters (0 to 10) into
// out, which holds at least digits + 1 characters.
void format_number(char out[], double value, int digits);

// Copies within a buffer of `size` characters, always terminated (size > 0).
void copy_str_bounded(char dest[], const char src[], int size);
// Appends src behind the text of dest, within a buffer of `size` characters.
void append_str_bounded(char dest[], const char src[], int size);
// Moves the cursor past the text that starts there and lowers room by its
// length; true when room has fallen below 1.
bool advance_cursor(char*& cursor, int& room);

// First position of the needle in the text ignoring case, or -1.
int find_nocase(const char needle[], const char text[]);
bool is_equal_nocase(const char a[], const char b[]);

// Case folding of the letters A to Z.
char to_lower_char(char c);
char to_upper_char(char c);
void to_lower_in_place(char text[]);
void to_upper_in_place(char text[]);
void to_lower_in_place(std::string& text);
void to_upper_in_place(std::string& text);
std::string to_lower_copy(const std::string& text);
std::string to_upper_copy(const std::string& text);

// True when c occurs in the set; the NUL character is never contained.
bool contains_char(char c, const char set[]);

// Reads a build date such as "Apr 16 2012": month 0 to 11 (-1 when unknown),
// day from 0 for the first of the month.
void parse_build_date(int& year, int& month, int& day, const char text[]);

// True when the name matches one of the ','-separated patterns ('*', '?').
bool match_wildcards(const char name[], const char patterns[]);

std::string make_repeated_char(char c, int count);
std::string make_repeated_pattern(const char pattern[], int length);
std::string make_repeated_pattern(const std::string& pattern, int length);

// Removes characters of the set from both ends.
void trim(std::string& text, const char set[]);

// The text cut to `maximum` characters with "..." inside, preferably between
// two separators.
std::string shorten_with_ellipsis(const std::string& text, int maximum, const char separators[]);

// Appends the tokens of the text to the list; double quotes group separators
// into one token. Answers the number of tokens appended.
int split_tokens(std::vector<std::string>& list, const char text[], const char delimiters[]);

}  // namespace basic
