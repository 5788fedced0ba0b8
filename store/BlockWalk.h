// Bounded walking over the records of a textblock and the slots of an index.
#pragma once

#include <cstdint>

#include "store/LineRecord.h"
#include "store/Textblock.h"

// The position of a block's end marker, as its used length gives it (held within 3..1024).
inline std::uint8_t* recend(std::uint8_t* block) {
    int used = tblen(block);
    if (used < TB_EMPTY) used = TB_EMPTY;
    if (used > TB_SIZE) used = TB_SIZE;
    return block + used - 1;
}

// A record begins at p: not the end marker, and its header lies before the end of the records.
inline bool isrec(const std::uint8_t* p, const std::uint8_t* end) {
    return end - p >= LN_HDLEN && p[0] != LN_MARKER;
}

// A slot that holds no entry: a sentinel or a terminator.
inline bool ismarker(const IndexEntry* slot) { return slot->first[0] == LN_MARKER; }
