# Keeps the core library free of any toolkit: checked at configure time on its link libraries, and by a
# test that scans its sources for toolkit headers.
get_target_property(_core_libs pelorin_core LINK_LIBRARIES)
if(_core_libs AND _core_libs MATCHES "Qt")
  message(FATAL_ERROR "pelorin_core must not link a toolkit: ${_core_libs}")
endif()
