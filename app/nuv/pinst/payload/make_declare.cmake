# Writes DECLARE.JS from the payload list: one line per file,
# "<rc_id>|<pack>|<path pattern>|<built file>", each file described with its
# real size plus 10,000 as its weight.
#   cmake -DLIST=<payload list> -DOUT=<declare.js> -P make_declare.cmake
# A script run with -P starts with no policy set: the project's, as its
# CMakeLists.txt sets them.
cmake_minimum_required(VERSION 3.25)
# Read as the bytes they are: file(STRINGS) cuts a line at a byte it takes
# for binary, such as the first of a non-ASCII letter in the build's path.
file(READ "${LIST}" text)
string(REPLACE "\n" ";" lines "${text}")
list(FILTER lines EXCLUDE REGEX "^$")
set(js "// The described files of each pack, written at build time from the payload.\n")
string(APPEND js "var declare = {\n  run: function () {\n")
foreach(line IN LISTS lines)
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 rc_id)
  list(GET fields 1 pack)
  list(GET fields 2 path)
  list(GET fields 3 built)
  file(SIZE "${built}" size)
  math(EXPR weight "${size} + 10000")
  string(REPLACE "\\" "\\\\" path_js "${path}")
  string(APPEND js "    nuv.inst.describe({pack: \"${pack}\", path: \"${path_js}\", rsrc: \"${pack}\\\\${path_js}\", "
                   "rc_id: \"${rc_id}\", rights: \"rx\", weight: ${weight}});\n")
endforeach()
string(APPEND js "  }\n};\ndeclare.run();\n")
file(WRITE "${OUT}.tmp" "${js}")
file(RENAME "${OUT}.tmp" "${OUT}")
