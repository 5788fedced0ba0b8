# Fails when a source file of the core includes a toolkit header, or a header of Windows' user interface
# outside the core's few Windows-only files; when the store, the editor, the connection or the settings
# reach into shell/ or name the application; when the logic names the program's one application object;
# when a layer reads a field of the application; or when a period, a wait or a tick is defined outside the
# program's one header of timing.
# Run as: cmake -DROOT=<source> -P this

# Fails when a line of the file matches regex, naming the file as shown and what the line does.
function(refuse_lines path shown regex what)
  file(STRINGS ${path} _lines REGEX "${regex}")
  if(_lines)
    message(FATAL_ERROR "${shown} ${what}: ${_lines}")
  endif()
endfunction()

# The core's Windows-only files, which may include windows.h (and the sockets' headers, which include
# it): the sockets, the file opener, the text conversion, the system's words for an error, the Schannel
# link and the System32 lookup.
set(_windows_files
  net/Sockets.cpp net/SchannelLink.cpp base/Files.cpp base/WideText.cpp base/ErrorWords.cpp
  base/SystemLibrary.h base/SystemLibrary.cpp)
# Windows' user-interface headers, and those that bring them in.
set(_windows_ui "^(windows|winuser|wingdi|windowsx|commctrl|commdlg|shellapi|shlobj|shobjidl|shlwapi|shellscalingapi|uxtheme|dwmapi|richedit|oleacc|ole2|uiautomation[a-z]*|winsock2?|ws2tcpip|mstcpip)\\.h$")

foreach(dir base shell net store editor settings)
  file(GLOB _files RELATIVE ${ROOT} ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
  foreach(f ${_files})
    refuse_lines(${ROOT}/${f} ${f} "^[ \t]*#[ \t]*include[ \t]*[<\"](Q[A-Za-z]|qt|gtk|X11)" "includes a toolkit header")
    list(FIND _windows_files ${f} _windows_only)
    if(_windows_only LESS 0)
      file(STRINGS ${ROOT}/${f} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*<[^>]*>")
      foreach(_line ${_lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" _header "${_line}")
        string(TOLOWER "${_header}" _header)
        if(_header MATCHES "${_windows_ui}")
          message(FATAL_ERROR "${f} includes a header of Windows' user interface: ${_line}")
        endif()
      endforeach()
    endif()
    if(NOT f STREQUAL "shell/TheApp.cpp")
      refuse_lines(${ROOT}/${f} ${f} "(^|[^A-Za-z0-9_])theApp([^A-Za-z0-9_]|$)"
        "names the program's application object")
    endif()
  endforeach()
endforeach()
# The store, the editor, the connection and the settings are parts of their own: they tell the rest
# through their events.
foreach(dir store editor net settings)
  file(GLOB _files ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
  foreach(f ${_files})
    refuse_lines(${f} ${f} "^[ \t]*#[ \t]*include[ \t]*\"shell/" "includes a header of shell/")
    # The source name "PelorinApp" that internal errors give is a text, not the class.
    refuse_lines(${f} ${f} "(^|[^A-Za-z0-9_\"])(pApp|PelorinApp)([^A-Za-z0-9_\"]|$)" "names the application")
  endforeach()
endforeach()
# The layers call the application's entry points and its named queries, and read none of its fields.
foreach(dir qt win32)
  file(GLOB _files ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
  foreach(f ${_files})
    refuse_lines(${f} ${f} "pApp->[A-Za-z_][A-Za-z0-9_]*([^A-Za-z0-9_(]|$)" "reads a field of the application")
  endforeach()
endforeach()
# The program's timing stands in base/Timers.h alone.
foreach(dir base shell net store editor settings qt win32)
  file(GLOB _files ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
  foreach(f ${_files})
    if(NOT f MATCHES "/base/Timers\\.h$")
      refuse_lines(${f} ${f} "constexpr[^=]*(_MS|_US|_PERIOD|_TICK|_WAIT|SECOND)[ \t]*="
        "defines a time outside base/Timers.h")
    endif()
  endforeach()
endforeach()
message(STATUS "core sources include no toolkit header and Windows' only where they must; the parts stand "
  "apart; the layers read no field of the application; the timing stands in one header")
