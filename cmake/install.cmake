# The installed till, the same layout on every system:
#   brindovel(.exe)            the executable
#   data/libapp.so | app.dll   the application library it loads
# On Windows the folder is also made self-contained: the Qt libraries and plug-ins (windeployqt), and
# every other library the two files use (QCoro, SQLite, libqrencode, simdjson, the compiler's
# runtime), found beside the Qt libraries. `cmake --install <build> --prefix <folder>` fills it; the
# installer (packaging/windows/brindovel.iss) packs that folder.

install(TARGETS brindovel RUNTIME DESTINATION .)

if(WIN32)
  install(TARGETS app RUNTIME DESTINATION data LIBRARY DESTINATION data RUNTIME_DEPENDENCY_SET till_libraries)
  install(TARGETS brindovel RUNTIME_DEPENDENCY_SET till_libraries)
  get_target_property(QT_CORE_LIBRARY Qt6::Core IMPORTED_LOCATION_RELEASE)
  if(NOT QT_CORE_LIBRARY)
    get_target_property(QT_CORE_LIBRARY Qt6::Core LOCATION)
  endif()
  get_filename_component(QT_LIBRARY_FOLDER "${QT_CORE_LIBRARY}" DIRECTORY)
  install(RUNTIME_DEPENDENCY_SET till_libraries
    DESTINATION .
    DIRECTORIES "${QT_LIBRARY_FOLDER}"
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    POST_EXCLUDE_REGEXES "[Ss]ystem32/")

  find_program(WINDEPLOYQT NAMES windeployqt windeployqt6 windeployqt-qt6 HINTS "${QT_LIBRARY_FOLDER}" REQUIRED)
  install(CODE "
    execute_process(
      COMMAND \"${WINDEPLOYQT}\" --release --no-translations --no-system-d3d-compiler --no-opengl-sw
              --dir \"\${CMAKE_INSTALL_PREFIX}\"
              \"\${CMAKE_INSTALL_PREFIX}/brindovel.exe\" \"\${CMAKE_INSTALL_PREFIX}/data/app.dll\"
      COMMAND_ERROR_IS_FATAL ANY)")
else()
  install(TARGETS app LIBRARY DESTINATION data)
endif()
