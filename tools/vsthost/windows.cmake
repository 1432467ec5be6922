# vsthost as a Windows console program: the plug-in is loaded with
# LoadLibraryW and its editor opens in a window of the program's own.
add_library(vsthost_lib STATIC VstHost.cpp FxbFile.cpp HostedEditor.cpp EditorHostWin32.cpp PngWriter.cpp EditorCommand.cpp)
target_include_directories(vsthost_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vsthost_lib PUBLIC vst2 win32_standin Threads::Threads)

add_executable(vsthost vsthost_main.cpp)
target_link_libraries(vsthost PRIVATE vsthost_lib)
set_target_properties(vsthost PROPERTIES OUTPUT_NAME vsthost)
if(TARGET Velbrin_vstwin_x64)
  target_compile_definitions(vsthost PRIVATE VELBRIN_PLUGIN_PATH="$<TARGET_FILE:Velbrin_vstwin_x64>")
  add_dependencies(vsthost Velbrin_vstwin_x64)
endif()
# The command line, file names and every ANSI call in UTF-8, the paths'
# encoding on our side, whatever the system's code page: a path with
# letters beyond it (a build below "Mein Ordner ü") reaches the program whole.
velbrin_embed_resources(vsthost "#24" "#1" ${CMAKE_CURRENT_SOURCE_DIR}/vsthost.manifest)
