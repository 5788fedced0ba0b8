// The debug log's file: opened only as a plain file of its own name, held by one program at a time.
#pragma once

#include <cstdio>

// Opens name in the current folder for writing in text mode, creating it if needed, and empties it.
// Never through a link; a file that is not a plain file, or that another program holds open as its
// log, is left alone and null returned. The file stays held until the stream is closed.
std::FILE* OpenLogFile(const char* name);
