// The main window: menus and their commands, the terminal view, timers and keyboard input.
#include "qt/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "qt/FindBar.h"
#include "qt/KeyTranslation.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"

namespace qtui {

namespace {
MainWindow* current = nullptr;
}  // namespace

ScreenView::ScreenView(plat::WindowHandle h, QWidget* parent) : QWidget(parent), handle(h) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    frameSlot.setSingleShot(true);
    frameSlot.setTimerType(Qt::PreciseTimer);
    connect(&frameSlot, &QTimer::timeout, this, [this] { PaintInItsSlot(); });
}

bool ScreenView::FitBacking() {
    qreal ratio = devicePixelRatioF();
    QSize want = (QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1)).boundedTo(QSize(MAX_BACKING, MAX_BACKING));
    if (backing.size() == want && backing.devicePixelRatio() == ratio) return false;
    backing = QImage(want, QImage::Format_RGB32);
    backing.setDevicePixelRatio(ratio);
    backing.fill(Qt::black);
    return true;
}

QImage& ScreenView::Backing() {
    if (FitBacking()) needsPaint = true;
    return backing;
}

void ScreenView::RequestFullPaint() {
    needsPaint = true;
    frames.Request();
}

bool ScreenView::PaintDue() const { return frames.Due(); }

void ScreenView::PaintInItsSlot() { frames.SlotCame(); }

void ScreenView::Invalidate() { update(); }

void ScreenView::StartSlotTimer(int ms) { frameSlot.start(ms); }

void ScreenView::StopSlotTimer() { frameSlot.stop(); }

void ScreenView::ShowRegion(const QRect& area) { update(area); }

void ScreenView::RunPaintIfNeeded() {
    if (FitBacking()) needsPaint = true;
    if (!needsPaint) return;
    needsPaint = false;
    pApp->OnPaint(handle);
    frames.Painted();
    reading.Painted();
}

const ScreenReading& ScreenView::Reading() const { return reading; }

void ScreenView::paintEvent(QPaintEvent* event) {
    RunPaintIfNeeded();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(0, 0), backing);
    // A view larger than the backing image shows the colour of the image's far corner beyond it.
    QSizeF shown = backing.deviceIndependentSize();
    QColor beyond = backing.pixelColor(backing.width() - 1, backing.height() - 1);
    if (shown.width() < width()) painter.fillRect(QRectF(shown.width(), 0, width(), height()), beyond);
    if (shown.height() < height()) painter.fillRect(QRectF(0, shown.height(), width(), height()), beyond);
}

void ScreenView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    pApp->OnSize();
}

void ScreenView::wheelEvent(QWheelEvent* event) {
    pApp->OnWheel(event->angleDelta().y());
    event->accept();
}

void ScreenView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        pApp->OnMiddleClick();
    } else if (event->button() == Qt::LeftButton) {
        const bool triple = sinceDoubleClick.isValid() &&
                            sinceDoubleClick.elapsed() < QApplication::doubleClickInterval();
        sinceDoubleClick.invalidate();
        pApp->OnMouseDown(at.x(), at.y(), triple ? 3 : 1);
    }
    event->accept();
}

void ScreenView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    sinceDoubleClick.start();
    pApp->OnMouseDown(at.x(), at.y(), 2);
    event->accept();
}

void ScreenView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) pApp->OnMouseMove(at.x(), at.y());
    event->accept();
}

void ScreenView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) pApp->OnMouseUp(at.x(), at.y());
    event->accept();
}

void ScreenView::keyPressEvent(QKeyEvent* event) {
    handle->main->KeyPressed(event->key(), event->modifiers(), event->text());
    event->accept();
}

// Tab is a key of the terminal, not a move to another control.
bool ScreenView::focusNextPrevChild(bool) { return false; }

MainWindow::MainWindow()
    : handle{this}, view(new ScreenView(&handle, this)), findBar(new FindBar(this)),
      scrollBar(new QScrollBar(Qt::Vertical, this)) {
    current = this;
    InstallScreenAccessible();
    setWindowTitle(QString::fromLatin1(::windowTitle));
    // The screen with the scroll bar at its right, above the find field, which takes its room from the
    // screen while it is shown. The bar never takes the keyboard's focus from the screen.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(view, 1);
    row->addWidget(scrollBar);
    column->addLayout(row, 1);
    column->addWidget(findBar);
    scrollBar->setFocusPolicy(Qt::NoFocus);
    scrollBar->setAccessibleName(QStringLiteral("History"));
    scrollBar->hide();
    connect(scrollBar, &QAbstractSlider::actionTriggered, this, &MainWindow::ScrollAction);
    setCentralWidget(central);
    view->setFocus();
    BuildMenus();
}

MainWindow::~MainWindow() {
    if (current == this) current = nullptr;
}

MainWindow* MainWindow::Current() { return current; }

plat::WindowHandle MainWindow::Handle() { return &handle; }

ScreenView* MainWindow::View() const { return view; }

FindBar* MainWindow::Find() const { return findBar; }

void MainWindow::ShowFind(bool shown) {
    if (shown) {
        findBar->Open();
    } else {
        findBar->hide();
        view->setFocus();
    }
}

QAction* MainWindow::ActionFor(int command) const {
    auto found = actions.find(command);
    return found == actions.end() ? nullptr : found->second;
}

// The menus and the command keys, all from the command table.
void MainWindow::BuildMenus() {
    QMenu* menus[MENU_COUNT];
    for (int m = 0; m < MENU_COUNT; ++m) {
        menus[m] = menuBar()->addMenu(QString::fromLatin1(MENU_CAPTIONS[m]));
        connect(menus[m], &QMenu::aboutToShow, this, &MainWindow::RefreshCommands);
    }
    for (const Command& command : Commands())
        AddCommand(command.menu == MENU_NONE ? nullptr : menus[command.menu], command);
}

// A command's keys are its action's shortcuts, taken before the key reaches the terminal, so they type
// nothing; a command of keys alone is an action of the window. Typed characters are KeyPressed's.
void MainWindow::AddCommand(QMenu* menu, const Command& command) {
    auto* action = new QAction(command.caption ? QString::fromLatin1(command.caption) : QString(), this);
    const int id = command.id;
    action->setData(id);
    QList<QKeySequence> keys;
    for (const CommandKey& key : command.keys)
        if (key.code != 0 && !(key.mods & KEY_CHAR)) keys << QKeySequence(ShortcutKey(key));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    if (menu) menu->addAction(action);
    else addAction(action);
    actions[id] = action;
}

void MainWindow::RefreshCommands() {
    for (const auto& [id, action] : actions) action->setEnabled(pApp->CommandEnabled(id));
}

// Before a key is matched against the shortcuts, the actions take the state the table gives now.
bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) RefreshCommands();
    return QMainWindow::event(event);
}

// Whether the key is a command's; its command runs when it is offered.
bool MainWindow::RunKeyCommand(const CommandKey& key) {
    const int command = CommandOfKey(key);
    if (command && pApp->CommandEnabled(command)) RunCommand(command);
    return command != 0;
}

// About and Exit are the window's own; every other command goes to the logic.
void MainWindow::RunCommand(int command) {
    if (command == CMD_ABOUT) {
        ShowAboutBox(&handle);
    } else if (command == CMD_EXIT) {
        close();
    } else {
        pApp->OnCommand(command);
    }
}

bool MainWindow::Zoomed() const { return isMaximized() || isFullScreen(); }

// The window around the view: the menu bar above it; kept within the screen.
void MainWindow::SizeView(int width, int height) {
    if (Zoomed()) {
        restoreView = QSize(width, height);
        return;
    }
    if (!scrollBar->isHidden()) width += scrollBar->sizeHint().width();
    QSize size(width, height + menuBar()->sizeHint().height());
    if (QScreen* s = screen()) size = size.boundedTo(s->availableSize());
    resize(size);
}

QScrollBar* MainWindow::ScrollBarWidget() const { return scrollBar; }

void MainWindow::SetScrollState(const plat::ScrollBarState& state) {
    scrollState = state;
    if (scrollBar->isHidden() == state.shown) scrollBar->setVisible(state.shown);
    if (!state.shown) return;
    const QSignalBlocker quiet(scrollBar);
    scrollBar->setRange(0, std::max(0, state.lines - state.page));
    scrollBar->setPageStep(state.page);
    scrollBar->setSingleStep(1);
    scrollBar->setValue(state.top);
}

// The user's scroll goes to the logic; the slider's own step after this is replaced by what the view
// did, which the next paint tells, or by the state told last when the view stayed.
void MainWindow::ScrollAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: pApp->OnScrollBar(SCROLL_LINE_DOWN, 0); break;
    case QAbstractSlider::SliderSingleStepSub: pApp->OnScrollBar(SCROLL_LINE_UP, 0); break;
    case QAbstractSlider::SliderPageStepAdd: pApp->OnScrollBar(SCROLL_PAGE_DOWN, 0); break;
    case QAbstractSlider::SliderPageStepSub: pApp->OnScrollBar(SCROLL_PAGE_UP, 0); break;
    case QAbstractSlider::SliderToMinimum: pApp->OnScrollBar(SCROLL_TOP, 0); break;
    case QAbstractSlider::SliderToMaximum: pApp->OnScrollBar(SCROLL_BOTTOM, 0); break;
    case QAbstractSlider::SliderMove: pApp->OnScrollBar(SCROLL_TO, scrollBar->sliderPosition()); break;
    default: return;
    }
    QTimer::singleShot(0, this, [this] { SetScrollState(scrollState); });
}

void MainWindow::ToggleFullScreen() {
    if (isFullScreen()) {
        if (maximisedBeforeFullScreen) showMaximized();
        else showNormal();
    } else {
        maximisedBeforeFullScreen = isMaximized();
        showFullScreen();
    }
}

// Back in the normal state, the window takes the size that a zoom asked for meanwhile.
void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || Zoomed() || !restoreView.isValid()) return;
    const QSize wanted = restoreView;
    restoreView = QSize();
    SizeView(wanted.width(), wanted.height());
}

void MainWindow::StartTimer(int id, int periodMs) {
    QTimer*& timer = timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { pApp->OnTimer(&handle, id); });
    }
    timer->start(std::max(0, periodMs));
}

void MainWindow::StopTimer(int id) {
    auto found = timers.find(id);
    if (found != timers.end()) found->second->stop();
}

bool MainWindow::TimerRunning(int id) const {
    auto found = timers.find(id);
    return found != timers.end() && found->second->isActive();
}

// A key-down, then the character it makes. Alt+F4 closes the window. As the accelerators take them on
// Windows, a command key the shortcuts left (its command not offered now, or reported otherwise by the
// keyboard's layout) is its command's, run when it is offered, before the key-down; a typed character
// that is a command key (Alt with "?" or "/") runs its command after the key-down.
void MainWindow::KeyPressed(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    KeyStroke key = TranslateKey(qtKey, modifiers, text);
    if (key.alt && qtKey == Qt::Key_F4) {
        close();
        return;
    }
    const int mods = (key.shift ? KEY_SHIFT : 0) | (key.ctrl ? KEY_CTRL : 0) | (key.alt ? KEY_ALT : 0);
    if (RunKeyCommand({key.vk, mods})) return;
    pApp->OnKeyDown(key.shift, key.ctrl, key.alt, key.vk);
    if (RunKeyCommand({qtKey, KEY_CHAR | (key.alt ? KEY_ALT : 0)})) return;
    if (key.ch) pApp->OnChar(0, *key.ch);
}

// The window ends with its timers; the event loop ends with code 0. Nothing is sent to the host.
void MainWindow::closeEvent(QCloseEvent* event) {
    for (auto& [id, timer] : timers) timer->stop();
    event->accept();
    plat::PostQuit(0);
}

}  // namespace qtui
