// The main window: menus, the terminal view with its backing image, timers and keyboard input.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <map>

#include "qt/ScreenAccessible.h"
#include "shell/Commands.h"
#include "base/FramePacer.h"
#include "base/Platform.h"

class QAction;
class QScrollBar;
namespace qtui {
class FindBar;
}
class QMenu;

namespace qtui {
class MainWindow;
}

// What the logic holds as its window handle.
struct plat::Window {
    qtui::MainWindow* main;
};

namespace qtui {

// The client area. The logic draws into the backing image; a paint event runs OnPaint only when a
// repaint was requested (or the size changed) and then shows the image. Requests are paced: at most
// one paint per frame slot, the first after a quiet spell at once; the view gives the slots its update
// and a one-shot timer.
class ScreenView : public QWidget, private FrameSlots::Window {
    Q_OBJECT
public:
    ScreenView(plat::WindowHandle handle, QWidget* parent);

    QImage& Backing();                   // sized for the view, at most MAX_BACKING pixels a side
    void RequestFullPaint();             // the next paint event runs OnPaint, in its frame slot
    bool PaintDue() const;               // a requested paint waits and its slot has come
    void PaintInItsSlot();               // the paint event of a waiting paint, when its slot has come
    void ShowRegion(const QRect& area);  // shows what was drawn outside a paint
    const ScreenReading& Reading() const;

    static constexpr int MAX_BACKING = 4096;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool FitBacking();  // true when the image was made anew
    void RunPaintIfNeeded();
    void Invalidate() override;
    void StartSlotTimer(int ms) override;
    void StopSlotTimer() override;

    plat::WindowHandle handle;
    QImage backing;
    bool needsPaint = true;
    QTimer frameSlot;  // the paint event of a request that waits for its slot
    FrameSlots frames{*this, SteadyMicroseconds};
    ScreenReading reading{this};  // told after each paint, so at most once a frame
    QElapsedTimer sinceDoubleClick;  // a press soon after a double click is a triple click
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    plat::WindowHandle Handle();
    ScreenView* View() const;
    FindBar* Find() const;
    void ShowFind(bool shown);
    QAction* ActionFor(int command) const;  // the action of a command, null for none
    void RefreshCommands();                 // every action enabled as the command table says now

    // The view's size in the normal state; a maximised or full-screen window takes it when restored.
    void SizeView(int width, int height);
    bool Zoomed() const;  // maximised or full screen
    void ToggleFullScreen();
    // The scroll bar at the view's right, as the logic tells it; hidden, it leaves the view its room.
    void SetScrollState(const plat::ScrollBarState& state);
    QScrollBar* ScrollBarWidget() const;

    void StartTimer(int id, int periodMs);
    void StopTimer(int id);
    bool TimerRunning(int id) const;
    void KeyPressed(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

    static MainWindow* Current();  // the live main window, null when there is none

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void BuildMenus();
    void AddCommand(QMenu* menu, const Command& command);
    bool RunKeyCommand(const CommandKey& key);
    void RunCommand(int command);
    void ScrollAction(int action);

    plat::Window handle;
    ScreenView* view;
    FindBar* findBar;
    QScrollBar* scrollBar;
    plat::ScrollBarState scrollState{false, 0, 0, 0};
    std::map<int, QTimer*> timers;
    std::map<int, QAction*> actions;
    QSize restoreView;  // the view's size for the next return to the normal state, when one was asked for
    bool maximisedBeforeFullScreen = false;
};

}  // namespace qtui
