// The platform seam on Qt: repaints, timers, message boxes, the end of the event loop, debug output,
// the settings folder, socket notifications and the host's data read in slices.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStyle>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <utility>
#include <vector>
#include <pwd.h>
#include <unistd.h>

#include "qt/CellFont.h"
#include "qt/Desktop.h"
#include "qt/FindBar.h"
#include "qt/MainWindow.h"
#include "net/SocketEvents.h"
#include "base/FramePacer.h"
#include "base/ReadSlices.h"
#include "base/Timers.h"
#include "shell/PelorinApp.h"

namespace {

// Carries out the logic's platform calls with Qt widgets and the C library. Calls that take a
// window handle follow its main pointer to the main window or its view. Socket readiness travels
// the other way: WatchSocket keeps notifiers in a map by descriptor, and their activation reaches
// SocketReady, directly for writing and through ReadSlice for reading, until UnwatchSocket retires
// them. The flag loopRunning and the code in postedQuit link PostQuit with RunEventLoop, so a quit
// asked for before the loop starts still counts.
bool loopRunning = false;
// Empty until PostQuit runs. It is optional because 0 is a valid exit code and could not stand for
// "no quit asked for".
std::optional<int> postedQuit;

// Watched descriptors, with a notifier for reading and one for writing as the watch asks. A notifier
// belongs to the main window (or to the application when there is none), so it never outlives the
// toolkit; the pointer clears itself when its owner goes.
struct SocketNotifiers {
    QPointer<QSocketNotifier> read;
    QPointer<QSocketNotifier> write;
};

std::map<int, SocketNotifiers>& Notifiers() {
    // Built on first use and keyed by descriptor; an entry stays until UnwatchSocket erases it,
    // even when its pointers have become null.
    static std::map<int, SocketNotifiers> notifiers;
    return notifiers;
}

// A notifier may be retired from inside its own notification, so it is switched off and deleted later.
void Retire(QPointer<QSocketNotifier>& notifier) {
    // Null covers both a direction that was not watched and a notifier already deleted with its
    // owner.
    if (!notifier) return;
    // Deletion waits for the event loop, so disabling is what stops further activations at once.
    // The loop in ReadSlice also depends on it: its own pointer stays set until the deletion, and
    // only isEnabled tells it that the watch is over.
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

void Retire(SocketNotifiers& notifiers) {
    Retire(notifiers.read);
    Retire(notifiers.write);
}

// The zero timeout makes poll return at once. An error from poll, or a hang-up reported without
// POLLIN, counts as not readable and ends the slice.
bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// Null when no main window is live, so callers test the result each time instead of keeping it.
qtui::ScreenView* View() {
    qtui::MainWindow* main = qtui::MainWindow::Current();
    return main ? main->View() : nullptr;
}

void EnableReads(int fd, bool on) {
    const auto found = Notifiers().find(fd);
    if (found != Notifiers().end() && found->second.read) found->second.read->setEnabled(on);
}

// The read slices on Qt: the event loop hands out input between slices, which are short for it; the
// read notifier is off while its socket is drained, and the next slice is queued behind the events that
// came meanwhile. A paint comes from the event loop too, so a slice ends when one is due.
class NotifierReads final : public ReadSlices::Layer {
public:
    const SessionReads& Session() const override { return *pApp; }
    bool InputWaits() override { return false; }
    bool SocketReadable(int fd) override { return Readable(fd); }
    void Read(int fd) override { SocketReady(fd, plat::WATCH_READ); }
    bool PaintDue() override { return View() && View()->PaintDue(); }
    bool PaintNow() override {
        View()->PaintInItsSlot();
        return false;
    }
    void DrainStarts(int fd) override { EnableReads(fd, false); }
    // The notifier tells no close: the socket's readiness finds it once the link is empty.
    void DrainEnds(int fd, std::optional<int>) override { EnableReads(fd, true); }
    void SliceLater(ReadSlices::Next next) override;

private:
    bool queued = false;   // a slice is queued
    bool looking = false;  // the look at held reads is timed
};

ReadSlices& Slices() {
    static NotifierReads layer;
    static ReadSlices slices(layer, SteadyMicroseconds, SLICE_UNLOOKED_US);
    return slices;
}

void NotifierReads::SliceLater(ReadSlices::Next next) {
    if (next == ReadSlices::Next::Soon && !queued) {
        queued = true;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                queued = false;
                Slices().Resume();
            },
            Qt::QueuedConnection);
    } else if (next == ReadSlices::Next::WhenReadsResume && !looking) {
        looking = true;
        QTimer::singleShot(HELD_READS_LOOK_MS, QCoreApplication::instance(), [this] {
            looking = false;
            Slices().Resume();
        });
    }
}

QSocketNotifier* Notifier(QObject* owner, int fd, QSocketNotifier::Type type, int ready) {
    auto* notifier = new QSocketNotifier(fd, type, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd, ready] {
        if (ready == plat::WATCH_READ) {
            Slices().DataCame(fd);
            return;
        }
        SocketReady(fd, ready);
        Slices().NoticeTaken(fd);
    });
    return notifier;
}

// A null result gives the dialogs no parent, so they still open when there is no window.
QWidget* Owner(plat::WindowHandle w) { return w ? w->main : nullptr; }

// Only the pair of carriage return and line feed is changed; a lone carriage return stays.
QString BoxText(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// The usage and the help in a box of their own: a message box breaks long lines and has no fixed font.
// Here the text stands whole, each line on one line, its columns aligned in the screen's fixed face at
// the toolkit's size, and it can be selected; the icon of the style before it, OK under it.
void ShowUsageBox(QWidget* owner, const QString& text, const QString& caption, bool error) {
    QDialog box(owner);
    box.setWindowTitle(caption);
    auto* layout = new QGridLayout(&box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* icon = new QLabel(&box);
    icon->setObjectName(QStringLiteral("usage_icon"));
    const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(box.style()
                        ->standardIcon(error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation,
                                       nullptr, &box)
                        .pixmap(side, side));
    auto* label = new QLabel(&box);
    label->setObjectName(QStringLiteral("usage_text"));
    QFont fixed = qtui::FixedFace(pApp->FontFace());
    if (label->font().pointSizeF() > 0) fixed.setPointSizeF(label->font().pointSizeF());
    else fixed.setPixelSize(label->font().pixelSize());
    label->setFont(fixed);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setText(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(label, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    if (qtui::AutoCloseBoxes()) QTimer::singleShot(0, &box, &QDialog::accept);
    box.exec();
}

void StyleBox(QMessageBox& box, plat::BoxStyle style) {
    switch (style) {
    case plat::BOX_USAGE:
    case plat::BOX_INFORMATION: break;  // ShowUsageBox's
    case plat::BOX_INTERNAL_ERROR:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case plat::BOX_ABOUT:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case plat::BOX_CONFIRM:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case plat::BOX_ERROR:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
}

}  // namespace

namespace qtui {

int RunEventLoop() {
    // A quit posted during start-up is answered without entering the loop, since an exit call made
    // before exec would have no effect.
    if (postedQuit) return *postedQuit;
    loopRunning = true;
    int code = QApplication::exec();
    loopRunning = false;
    // The posted code wins; the code from exec serves only when the loop ended without PostQuit.
    return postedQuit.value_or(code);
}

std::optional<int> PostedQuit() { return postedQuit; }

// Without this, a later RunEventLoop would return the old code at once instead of running.
void ForgetPostedQuit() { postedQuit.reset(); }

// Only the exact value 1 turns this on; the variable is read again for each box.
bool AutoCloseBoxes() { return qEnvironmentVariable("PELORIN_AUTOCLOSE_BOXES") == QLatin1String("1"); }

// The first source that is set and not empty wins: XDG_CONFIG_HOME as it stands, then HOME, then
// the home folder in the password database. HOME=/home/u gives /home/u/.config. An empty result
// means that no folder was found, and callers have to handle it.
std::string ConfigFolderFromEnv() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config";
    const passwd* pw = getpwuid(getuid());
    if (pw && pw->pw_dir && *pw->pw_dir) return std::string(pw->pw_dir) + "/.config";
    return {};
}

}  // namespace qtui

namespace plat {

void RequestRepaint(WindowHandle w) {
    if (w && w->main) w->main->View()->RequestFullPaint();
}

// The size is that of the view, without menus or window frame; a missing window reads as 0 by 0
// and not zoomed.
ClientArea GetClientArea(WindowHandle w) {
    if (!w || !w->main) return {0, 0, false};
    const QSize size = w->main->View()->size();
    return {size.width(), size.height(), w->main->Zoomed()};
}

void SizeClientArea(WindowHandle w, int width, int height) {
    if (w && w->main) w->main->SizeView(width, height);
}

void SetMinimumClientArea(WindowHandle w, int width, int height) {
    if (w && w->main) w->main->View()->setMinimumSize(width, height);
}

void ToggleFullScreen(WindowHandle w) {
    if (w && w->main) w->main->ToggleFullScreen();
}

void PaintNow(WindowHandle w) {
    if (!w || !w->main) return;
    // The request has to come first: without it the paint event would only show the existing image
    // and not run OnPaint. The repaint call paints before it returns, where RequestRepaint leaves
    // the painting to a later event.
    w->main->View()->RequestFullPaint();
    w->main->View()->repaint();
}

// The title's bytes are decoded by the locale, while box captions and the find status are read as
// UTF-8.
void SetTitle(WindowHandle w, const std::string& title) {
    if (w && w->main) w->main->setWindowTitle(QString::fromLocal8Bit(title));
}

void StartTimer(WindowHandle w, int id, int periodMs) {
    if (w && w->main) w->main->StartTimer(id, periodMs);
}

void StopTimer(WindowHandle w, int id) {
    if (w && w->main) w->main->StopTimer(id);
}

int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption, BoxStyle style) {
    if (style == BOX_USAGE || style == BOX_INFORMATION) {
        ShowUsageBox(Owner(owner), BoxText(text), QString::fromStdString(caption), style == BOX_USAGE);
        return BOX_OK;
    }
    QMessageBox box(Owner(owner));
    box.setWindowTitle(QString::fromStdString(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(BoxText(text));
    StyleBox(box, style);
    if (qtui::AutoCloseBoxes()) {
        QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Ok)->click(); });
    }
    box.exec();
    QAbstractButton* cancel = box.button(QMessageBox::Cancel);
    return cancel && box.clickedButton() == cancel ? BOX_CANCEL : BOX_OK;
}

// The certificate box's buttons in the order they stand, Cancel the default and Escape's.
int AskCertificate(WindowHandle owner, bool changed, const std::string& sentence, const std::string& details) {
    QMessageBox box(Owner(owner));
    box.setWindowTitle(QString::fromLatin1(CERT_CAPTION));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::Warning);
    box.setText(BoxText(sentence));
    box.setInformativeText(BoxText(details));
    // These buttons are not standard ones, so the answer is found by comparing pointers with the
    // one clicked.
    std::vector<std::pair<QAbstractButton*, int>> choices;
    auto add = [&](const char* text, QMessageBox::ButtonRole role, int choice) {
        choices.emplace_back(box.addButton(QString::fromLatin1(text), role), choice);
    };
    // A changed certificate can only be replaced or refused; the choice between once and always
    // belongs to one without a pinned predecessor.
    if (changed) {
        add(CERT_REPLACE_TEXT, QMessageBox::AcceptRole, CERT_REPLACE);
    } else {
        add(CERT_ONCE_TEXT, QMessageBox::AcceptRole, CERT_ONCE);
        add(CERT_ALWAYS_TEXT, QMessageBox::AcceptRole, CERT_ALWAYS);
    }
    QPushButton* cancel = box.addButton(QString::fromLatin1(CERT_CANCEL_TEXT), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    // The automatic answer is Cancel, so an unattended run does not accept a certificate.
    if (qtui::AutoCloseBoxes()) QTimer::singleShot(0, &box, [cancel] { cancel->click(); });
    box.exec();
    // Cancel is not in the list, so it and every other way of closing the box end in CERT_CANCEL.
    for (const auto& [button, choice] : choices)
        if (box.clickedButton() == button) return choice;
    return CERT_CANCEL;
}

// A save dialog that does not ask about a file that exists: the log appends to it.
bool ChooseLogFile(WindowHandle owner, std::string& path) {
    // The path is both the suggestion and the result; when the dialog is cancelled it keeps its
    // old value.
    QFileDialog dialog(Owner(owner), QStringLiteral("pelorin - log to file"), QFile::decodeName(path.c_str()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    return true;
}

// Both filters have the same pattern, so the chosen filter's text alone carries the answer in
// numbered. Cancelling leaves path and numbered as they were.
bool ChooseHistoryFile(WindowHandle owner, std::string& path, bool& numbered) {
    const QString plain = QStringLiteral("Text (*.txt)");
    const QString withNumbers = QStringLiteral("Text with line numbers (*.txt)");
    QFileDialog dialog(Owner(owner), QStringLiteral("pelorin - save history"), QFile::decodeName(path.c_str()));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({plain, withNumbers});
    dialog.selectNameFilter(numbered ? withNumbers : plain);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    numbered = dialog.selectedNameFilter() == withNumbers;
    return true;
}

// Send file: an open dialog of files that exist, text files offered first.
bool ChooseFileToSend(WindowHandle owner, std::string& path) {
    QFileDialog dialog(Owner(owner), QStringLiteral("pelorin - send file"), QFile::decodeName(path.c_str()));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Text (*.txt)"), QStringLiteral("All files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    return true;
}

void PostQuit(int exitCode) {
    // Stored before the loop is told to end, so RunEventLoop finds the code; a later call replaces
    // an earlier one.
    postedQuit = exitCode;
    if (loopRunning) QCoreApplication::exit(exitCode);
}

void ExitProcess(int exitCode) { std::exit(exitCode); }

void Beep() { QApplication::beep(); }

// A steady clock does not jump when the system time is set, so the values are good for measuring
// intervals but not as a time of day.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SetClipboardText(const std::string& text, bool primary) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Without a primary selection the text is dropped, so the ordinary clipboard is not
    // overwritten. GetClipboardText differs: it falls back to the ordinary clipboard.
    if (primary && !clipboard->supportsSelection()) return;
    clipboard->setText(QString::fromUtf8(text), primary ? QClipboard::Selection : QClipboard::Clipboard);
}

std::string GetClipboardText(bool primary) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QClipboard::Mode mode = primary && clipboard->supportsSelection() ? QClipboard::Selection : QClipboard::Clipboard;
    return clipboard->text(mode).toStdString();
}

void ShowFindField(WindowHandle w, bool shown) {
    if (w && w->main) w->main->ShowFind(shown);
}

void SetFindStatus(WindowHandle w, const std::string& text) {
    if (w && w->main) w->main->Find()->SetStatus(QString::fromStdString(text));
}

bool PrintToTerminal(const std::string& text, bool error) {
    std::string lines = text;
    // Only the carriage return is erased, and the search resumes at the line feed that moved into
    // its place. Of two carriage returns before a line feed, one therefore remains.
    for (std::size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at))
        lines.erase(at, 1);
    std::FILE* stream = error ? stderr : stdout;
    std::fputs(lines.c_str(), stream);
    std::fflush(stream);
    return true;
}

void DebugOutput(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    // Text that already ends in a line feed gets no second one; empty text prints an empty line.
    if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string AppDataFolder() { return qtui::ConfigFolderFromEnv(); }

// A Linux program carries no version resource: the version is the build's own.
bool ReadFileVersion(int version[4]) {
    const int build[4] = {PELORIN_VERSION_MAJOR, PELORIN_VERSION_MINOR, PELORIN_VERSION_PATCH,
                          PELORIN_VERSION_TWEAK};
    for (int i = 0; i < 4; ++i) version[i] = build[i];
    return true;
}

int WatchSocket(WindowHandle w, int fd, int watch) {
    QObject* owner = w && w->main ? static_cast<QObject*>(w->main) : QCoreApplication::instance();
    SocketNotifiers& slot = Notifiers()[fd];
    Retire(slot);
    if (watch & WATCH_READ) slot.read = Notifier(owner, fd, QSocketNotifier::Read, WATCH_READ);
    if (watch & WATCH_WRITE) slot.write = Notifier(owner, fd, QSocketNotifier::Write, WATCH_WRITE);
    if (watch & WATCH_READ) {
        if (Slices().Draining(fd)) slot.read->setEnabled(false);
        Slices().ReadsWatched(fd);
    }
    return 1;
}

void UnwatchSocket(int fd) {
    Slices().Forget(fd);
    auto found = Notifiers().find(fd);
    if (found == Notifiers().end()) return;
    Retire(found->second);
    Notifiers().erase(found);
}

// Queued to the application object, which lives on the user-interface thread until the end.
void PostLookupDone(WindowHandle) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { pApp->OnLookupDone(); }, Qt::QueuedConnection);
}

// The scroll bar
void SetScrollBar(WindowHandle w, const ScrollBarState& state) {
    if (w && w->main) w->main->SetScrollState(state);
}

}  // namespace plat
