// Layout of the textblock pool and its indexes: blocks, index entries and line positions.
#pragma once

#include <cstdint>

#include "store/LineNumber.h"

constexpr int TB_SIZE = 1024;     // bytes in a textblock
constexpr int TB_HEAD = 2;        // used-length word; records start here
constexpr int TB_EMPTY = 3;       // used length of an empty block (word and end marker)
constexpr int TB_MAXBLOCKS = 250; // largest pool
constexpr int IDX_SLOTS = 253;    // 250 entries and three marker slots
constexpr std::uint8_t NO_BLOCK = 255;

constexpr int MODE_TERM = 1;  // terminal mode
constexpr int MODE_EDIT = 2;  // edit mode

// One slot of an index. A slot whose first byte is 0xFF is a marker (sentinel or terminator).
struct IndexEntry {
    LineNumber first;    // number of the first record in the block
    std::uint8_t block;  // block number
    std::uint8_t count;  // records in the block
};
static_assert(sizeof(IndexEntry) == 8, "IndexEntry layout");

// A line position: an index slot and a record (or end marker) inside that slot's block.
struct LinePos {
    IndexEntry* idx;
    std::uint8_t* rec;
};

// The used length of a block, an unaligned little-endian 16-bit word at its start.
inline int tblen(const std::uint8_t* block) { return block[0] | (block[1] << 8); }
inline void settblen(std::uint8_t* block, int n) {
    block[0] = static_cast<std::uint8_t>(n & 0xFF);
    block[1] = static_cast<std::uint8_t>((n >> 8) & 0xFF);
}
