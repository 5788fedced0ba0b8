# Sourced by the scripts: what they run gets a UTF-8 locale when the caller's is not one (no LANG on a
# fresh Debian 12, say), so that wine makes files of names beyond ASCII and the tools read UTF-8.
# C.UTF-8 is built into Debian 12's C library.
case "$(locale charmap 2>/dev/null)" in
  UTF-8) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac
