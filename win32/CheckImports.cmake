# Checks a Windows program's headers: an i386 image of the GUI subsystem, for Windows Vista and later
# (OS and subsystem version 6.0), relocatable, with a stack that runs no code and aware of terminal
# servers, that imports only the six DLLs Windows always takes from System32 (KERNEL32, USER32, GDI32,
# ADVAPI32, WS2_32 and msvcrt): any other would load before the program limits the DLL search, it or the
# DLLs it brings in found in a folder beside the program. Functions of other DLLs, and those newer than
# the oldest Windows it runs on, are looked up as it runs, never imported by name.
# cmake -DOBJDUMP=<objdump> -DPROGRAM=<file.exe> -P CheckImports.cmake
cmake_minimum_required(VERSION 3.20)
set(_allowed KERNEL32.DLL USER32.DLL GDI32.DLL ADVAPI32.DLL WS2_32.DLL MSVCRT.DLL)
set(_run_time_only GetDpiForWindow GetDpiForMonitor AdjustWindowRectExForDpi SetDefaultDllDirectories
  SHGetFolderPathW GetSaveFileNameW GetOpenFileNameW GetSystemMetricsForDpi)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE _headers RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()

set(_faults "")
if(NOT _headers MATCHES "file format pei-i386")
  list(APPEND _faults "not an i386 image")
endif()
if(NOT _headers MATCHES "\nSubsystem[ \t]+0*2[ \t]+\\(Windows GUI\\)")
  list(APPEND _faults "not of the GUI subsystem")
endif()
# Windows Vista's version, 6.0, for the OS and the subsystem.
foreach(_field MajorOSystemVersion:6 MinorOSystemVersion:0 MajorSubsystemVersion:6 MinorSubsystemVersion:0)
  string(REPLACE ":" ";" _field "${_field}")
  list(GET _field 0 _name)
  list(GET _field 1 _value)
  if(NOT _headers MATCHES "\n${_name}[ \t]+${_value}\n")
    string(REGEX MATCH "\n${_name}[ \t]+[0-9]+" _found "${_headers}")
    string(REGEX REPLACE "[^0-9]" "" _found "${_found}")
    list(APPEND _faults "${_name} is ${_found}, not ${_value}")
  endif()
endforeach()

foreach(_flag DYNAMIC_BASE NX_COMPAT TERMINAL_SERVICE_AWARE)
  if(NOT _headers MATCHES "\n[ \t]+${_flag}\n")
    list(APPEND _faults "not ${_flag}")
  endif()
endforeach()

foreach(_function IN LISTS _run_time_only)
  if(_headers MATCHES "[ \t]${_function}\n")
    list(APPEND _faults "imports ${_function} by name")
  endif()
endforeach()

string(REGEX MATCHALL "DLL Name: [^\n]+" _lines "${_headers}")
if(NOT _lines)
  list(APPEND _faults "no imports found")
endif()
set(_dlls "")
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE "DLL Name: *" "" _dll "${_line}")
  string(STRIP "${_dll}" _dll)
  string(TOUPPER "${_dll}" _dll)
  list(APPEND _dlls ${_dll})
  if(NOT _dll IN_LIST _allowed)
    list(APPEND _faults "imports ${_dll}")
  endif()
endforeach()

if(_faults)
  string(REPLACE ";" "; " _faults "${_faults}")
  message(FATAL_ERROR "${PROGRAM}: ${_faults}")
endif()
string(REPLACE ";" " " _dlls "${_dlls}")
message(STATUS "${PROGRAM}: i386, GUI subsystem, imports ${_dlls}")
