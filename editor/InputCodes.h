// Input codes and action codes of the key and host-character map.
#pragma once

#include <cstdint>

// Bits of an input code; bits 31-16 carry programMode.
constexpr std::uint32_t IC_KEY = 1u << 12;
constexpr std::uint32_t IC_SHIFT = 1u << 11;
constexpr std::uint32_t IC_CTRL = 1u << 10;
constexpr std::uint32_t IC_ALT = 1u << 9;
constexpr std::uint32_t IC_KEYDOWN = 1u << 8;

constexpr int ACT_DUMP = 1;
constexpr int ACT_REFRESH = 2;
constexpr int ACT_HOSTCHAR = 3;
constexpr int ACT_HOSTCR = 4;
constexpr int ACT_HOSTLF = 5;
constexpr int ACT_HOSTBS = 6;
constexpr int ACT_HOSTTAB = 7;
constexpr int ACT_INSERT = 10;
constexpr int ACT_TYPE = 11;
constexpr int ACT_ENTER = 12;
constexpr int ACT_LEFT = 13;
constexpr int ACT_RIGHT = 14;
constexpr int ACT_UP = 15;
constexpr int ACT_DOWN = 16;
constexpr int ACT_PGUP = 17;
constexpr int ACT_PGDN = 18;
constexpr int ACT_DELETE = 19;

// Virtual-key codes the map and the command table use.
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_ADD = 0x6B;       // the keypad's +
constexpr int VK_SUBTRACT = 0x6D;  // the keypad's -
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F11 = 0x7A;
constexpr int VK_OEM_PLUS = 0xBB;   // the key of "=" and "+"
constexpr int VK_OEM_MINUS = 0xBD;  // the key of "-" and "_"
