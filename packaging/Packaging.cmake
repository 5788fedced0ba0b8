# The Linux program's Debian package, built by CPack (cpack -G DEB): the manual page, the AppStream
# metadata, the copyright file and the changelog beside what qt/ installs, and the package's control
# fields. The version is the project's.
include(GNUInstallDirs)
set(_here ${PROJECT_SOURCE_DIR}/packaging)
set(_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_out})

# The copyright file in Debian's machine-readable form, with the licence's text from LICENSE: its lines
# indented by one blank, an empty line as a full stop.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _licence)
string(FIND "${_licence}" "Permission" _start)
string(SUBSTRING "${_licence}" ${_start} -1 _licence)
string(STRIP "${_licence}" _licence)
string(REPLACE "\n\n" "\n.\n" _licence "${_licence}")
string(REPLACE "\n" "\n " LICENSE_TEXT " ${_licence}")
configure_file(${_here}/copyright.in ${_out}/copyright @ONLY)
configure_file(${_here}/changelog.in ${_out}/changelog @ONLY)
configure_file(${_here}/org.example.pelorin.metainfo.xml.in ${_out}/org.example.pelorin.metainfo.xml @ONLY)

# The manual page and the changelog compressed as Debian has them, without a time stamp.
find_program(GZIP gzip REQUIRED)
foreach(_file pelorin.1 changelog)
  set(_source ${_out}/${_file})
  if(_file STREQUAL "pelorin.1")
    set(_source ${_here}/pelorin.1)
  endif()
  add_custom_command(OUTPUT ${_out}/${_file}.gz COMMAND ${GZIP} -9nc ${_source} > ${_out}/${_file}.gz
    DEPENDS ${_source} VERBATIM)
  list(APPEND _compressed ${_out}/${_file}.gz)
endforeach()
add_custom_target(pelorin_package_files ALL DEPENDS ${_compressed})

install(FILES ${_out}/pelorin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_out}/org.example.pelorin.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_out}/copyright ${_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelorin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The pelorin developers")
set(CPACK_PACKAGE_CONTACT "The pelorin developers <pelorin@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://pelorin.example.org/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal with a line editor for a line-oriented host over telnet")
# The extended description, under the summary.
set(CPACK_PACKAGE_DESCRIPTION "A desktop terminal for a line-oriented time-sharing host, reached over
telnet, with a screen-scraping line editor built in. Every line the host
prints is kept under a decimal line number in a compressed store; move the
cursor up into that history, change a line locally and press Enter to send
it to the host again. Select, copy, paste and find work on the stored
lines, a session log records what the host sends, and macros type text
into the host at connect time.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The display plugins Qt loads at run time, which no library names; the default screen font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
# Only the program's own files, not the folders of the system they go into.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
