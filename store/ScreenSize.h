// The terminal screen's size: 24 rows of 80 columns. The store counts whether it holds a screenful of
// lines and finds the line at the top of the last screen; the editor composes the rows.
#pragma once

constexpr int SCR_ROWS = 24;
constexpr int SCR_COLS = 80;
