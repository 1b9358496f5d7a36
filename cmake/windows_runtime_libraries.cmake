# Run by `cmake --install` for a Windows build (see install.cmake): copies beside the executable every
# DLL that the installed files import, followed through the DLLs those bring in, from the folders
# given (Qt's and the compiler's). Import tables are read with objdump, which reads Windows files on
# any system. Names are matched without case, as Windows does; a name found in none of the folders
# must be Windows' own, except the names of libraries we ship, which stop the install.
#
# Expects: WINDOWS_OBJDUMP, WINDOWS_LIBRARY_FOLDERS (list), WINDOWS_INSTALLED_FILES (list, relative to
# the installation prefix).

cmake_policy(VERSION 3.25)

set(available_names)
set(available_paths)
foreach(folder ${WINDOWS_LIBRARY_FOLDERS})
  file(GLOB dlls "${folder}/*.dll")
  foreach(dll ${dlls})
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" name)
    if(NOT name IN_LIST available_names)
      list(APPEND available_names "${name}")
      list(APPEND available_paths "${dll}")
    endif()
  endforeach()
endforeach()

set(queue)
foreach(file ${WINDOWS_INSTALLED_FILES})
  list(APPEND queue "${CMAKE_INSTALL_PREFIX}/${file}")
endforeach()
set(seen)
set(copied)
while(queue)
  list(POP_FRONT queue file)
  execute_process(COMMAND "${WINDOWS_OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump could not read ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  foreach(import ${imports})
    string(REGEX REPLACE "^DLL Name: " "" name "${import}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" lower)
    if(lower IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${lower}")
    list(FIND available_names "${lower}" index)
    if(index EQUAL -1)
      if(lower MATCHES "^(qt6|libstdc|libgcc|libwinpthread)")
        message(FATAL_ERROR "${name}, which ${file} needs, is in none of: ${WINDOWS_LIBRARY_FOLDERS}")
      endif()
      continue()
    endif()
    list(GET available_paths ${index} path)
    file(INSTALL "${path}" DESTINATION "${CMAKE_INSTALL_PREFIX}")
    get_filename_component(installed_name "${path}" NAME)
    list(APPEND queue "${CMAKE_INSTALL_PREFIX}/${installed_name}")
  endforeach()
endwhile()
