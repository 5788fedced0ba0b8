// Creation of the main window in the order the program starts up, sized to hold the terminal screen.
#include <QMenuBar>
#include <QScreen>
#include <cmath>

#include "qt/CellFont.h"
#include "qt/Desktop.h"
#include "qt/MainWindow.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"

namespace qtui {

namespace {

constexpr double POINTS_PER_INCH = 72.0;

// The view the first paint will fill: the frame around 24 rows of 80 cells, then the status row, with
// a margin's width to spare on the right and below.
QSize TerminalSize(const MainWindow& window) {
    const AppSettings& settings = theApp.settings;
    int heightPx = static_cast<int>(std::lround(settings.fontSize * window.logicalDpiY() / POINTS_PER_INCH));
    CellFont cell = MakeCellFont(heightPx, settings.fontFace);
    int lineHeight = cell.cellHeight + cell.leading;
    int left = 2 * cell.cellWidth / 3;
    int top = lineHeight / 2;
    int frameBottom = SCR_ROWS * lineHeight + 2 * top;
    int frameRight = SCR_COLS * cell.cellWidth + 2 * left;
    return QSize(frameRight + 1 + left, frameBottom + 1 + top + lineHeight + top);
}

void SizeToTerminal(MainWindow& window) {
    QSize size = TerminalSize(window);
    size.rheight() += window.menuBar()->sizeHint().height();
    if (QScreen* screen = window.screen()) size = size.boundedTo(screen->availableSize());
    window.resize(size);
}

}  // namespace

std::unique_ptr<MainWindow> CreateMainWindow() {
    auto window = std::make_unique<MainWindow>();
    SizeToTerminal(*window);
    theApp.OnCreate(window->Handle());
    hMainWnd = window->Handle();
    window->show();
    return window;
}

}  // namespace qtui
