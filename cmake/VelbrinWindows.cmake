# The Windows build (cmake/mingw-w64-x86_64.cmake): the plug-in and the test
# host against the system's own API; the stand-in in platform/win32 is not
# built. Tools that run at build time (bank writer, skin encoder) are the
# host build's, given by VELBRIN_HOST_BUILD.
set(VELBRIN_HOST_BUILD "" CACHE PATH "The Linux build folder whose build tools (bankwriter, skin) this build uses")
if(NOT EXISTS "${VELBRIN_HOST_BUILD}/tools/bankwriter/bankwriter")
  message(FATAL_ERROR "VELBRIN_HOST_BUILD must name a built Linux build folder (bankwriter, skin)")
endif()
enable_language(RC)
# Only the plug-in's part of the base library.
set(VELBRIN_PLUGIN_ONLY ON)

# The system itself: what the stand-in stands for, as import libraries.
add_library(win32_standin INTERFACE)
target_link_libraries(win32_standin INTERFACE user32 gdi32 winmm ole32 oleaut32 uuid shell32 shlwapi advapi32
                      comdlg32)
target_compile_definitions(win32_standin INTERFACE NOMINMAX)

add_executable(bankwriter IMPORTED GLOBAL)
set_target_properties(bankwriter PROPERTIES IMPORTED_LOCATION ${VELBRIN_HOST_BUILD}/tools/bankwriter/bankwriter)
# The skin's pictures as the host build encoded them.
set(VELBRIN_SKIN_BINARY_DIR ${VELBRIN_HOST_BUILD}/skin)
add_custom_target(velbrin_skin)

add_subdirectory(platform/vst2)
add_subdirectory(src)
add_subdirectory(plugins)
add_subdirectory(tools/vsthost)
