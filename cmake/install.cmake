# The installed till, the same layout on every system:
#   brindovel(.exe)            the executable
#   data/libapp.so | app.dll   the application library it loads
# On Windows the folder is also made self-contained (`cmake --install <build> --prefix <folder>`, which
# scripts/windows-till runs before packing the folder into the installer):
#   Qt6*.dll, libstdc++-6.dll ...   every library the executable, the application and the plug-ins use
#                                   that Windows itself does not provide, found beside Qt and the compiler
#   platforms/ styles/ imageformats/ tls/   the Qt plug-ins the till uses, no others
# The application's fonts are inside app.dll; nothing is installed for them.

install(TARGETS brindovel RUNTIME DESTINATION .)

if(NOT WIN32)
  install(TARGETS app LIBRARY DESTINATION data)
  return()
endif()

# The DLL alone: its import library is of no use to anyone who runs the till.
install(TARGETS app RUNTIME DESTINATION data)

# Qt's plug-ins, by folder: the window and its style, the picture formats of logos and product photos,
# and TLS through Windows' own schannel. Qt for MinGW has no backend for the connectivity monitor
# (networkinformation): there the till learns that the network is gone from its requests.
get_target_property(QT_CORE_DLL Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(QT_BIN_FOLDER "${QT_CORE_DLL}" DIRECTORY)
get_filename_component(QT_PLUGIN_FOLDER "${QT_BIN_FOLDER}/../plugins" ABSOLUTE)
set(TILL_QT_PLUGINS
  platforms/qwindows.dll
  styles/qwindowsvistastyle.dll
  imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll
  tls/qschannelbackend.dll tls/qcertonlybackend.dll)
set(INSTALLED_PLUGINS)
foreach(plugin ${TILL_QT_PLUGINS})
  if(NOT EXISTS "${QT_PLUGIN_FOLDER}/${plugin}")
    message(FATAL_ERROR "Qt plug-in ${plugin} not found in ${QT_PLUGIN_FOLDER}")
  endif()
  get_filename_component(plugin_folder "${plugin}" DIRECTORY)
  install(FILES "${QT_PLUGIN_FOLDER}/${plugin}" DESTINATION "${plugin_folder}")
  list(APPEND INSTALLED_PLUGINS "${plugin}")
endforeach()

# The compiler's runtime (libstdc++, libgcc, winpthread): Qt is built against the shared one, and the
# till must share it with Qt.
set(MINGW_RUNTIME_FOLDERS)
foreach(runtime libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                  OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${runtime_path}" AND EXISTS "${runtime_path}")
    get_filename_component(runtime_folder "${runtime_path}" DIRECTORY)
    list(APPEND MINGW_RUNTIME_FOLDERS "${runtime_folder}")
  endif()
endforeach()
# Debian's mingw-w64 keeps winpthread beside its import libraries.
list(APPEND MINGW_RUNTIME_FOLDERS /usr/x86_64-w64-mingw32/lib)
list(REMOVE_DUPLICATES MINGW_RUNTIME_FOLDERS)

find_program(MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)

# Every DLL the installed files import that Windows does not provide (see the script).
install(CODE "
  set(WINDOWS_OBJDUMP \"${MINGW_OBJDUMP}\")
  set(WINDOWS_LIBRARY_FOLDERS \"${QT_BIN_FOLDER};${MINGW_RUNTIME_FOLDERS}\")
  set(WINDOWS_INSTALLED_FILES \"brindovel.exe;data/app.dll;${INSTALLED_PLUGINS}\")
")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/windows_runtime_libraries.cmake)
