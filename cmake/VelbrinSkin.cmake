# velbrin_embed_skin(<target>)
#
# Embeds the plug-in editor's skin into the module that <target> builds: every
# picture and font of plugins/Talvio_vst2win/skin/manifest.txt as an "APIC"
# resource named as in the manifest (looked up without regard to case). The
# pictures are encoded from their PNGs at build time by velbrin_apic (target
# velbrin_skin, tools/skin); a picture that cannot be encoded stops the build
# with a message naming the file and the reason.
set(VELBRIN_SKIN_SOURCE_DIR ${PROJECT_SOURCE_DIR}/plugins/Talvio_vst2win/skin)
set(VELBRIN_SKIN_BINARY_DIR ${PROJECT_BINARY_DIR}/skin)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${VELBRIN_SKIN_SOURCE_DIR}/manifest.txt)

# velbrin_skin_entries(<out>): the manifest's lines as "name,kind,bits,marker,width,height".
function(velbrin_skin_entries out)
  # As UTF-8 text: without an encoding file(STRINGS) cuts a line at a byte
  # it takes for binary, such as a non-ASCII letter's.
  file(STRINGS "${VELBRIN_SKIN_SOURCE_DIR}/manifest.txt" lines ENCODING UTF-8)
  set(entries "")
  foreach(line ${lines})
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^([a-z0-9_]+) (-?[0-9]+) (-?[0-9]+) (-?[0-9]+) ([0-9]+) ([0-9]+)$")
      message(FATAL_ERROR "${VELBRIN_SKIN_SOURCE_DIR}/manifest.txt: cannot read the line '${line}'")
    endif()
    list(APPEND entries "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},${CMAKE_MATCH_4},${CMAKE_MATCH_5},${CMAKE_MATCH_6}")
  endforeach()
  set(${out} ${entries} PARENT_SCOPE)
endfunction()

function(velbrin_embed_skin target)
  velbrin_skin_entries(entries)
  set(triples "")
  foreach(entry ${entries})
    string(REPLACE "," ";" fields "${entry}")
    list(GET fields 0 name)
    list(APPEND triples "APIC" "${name}" "${VELBRIN_SKIN_BINARY_DIR}/${name}.apic")
  endforeach()
  velbrin_embed_resources(${target} ${triples})
  add_dependencies(${target} velbrin_skin)
endfunction()
