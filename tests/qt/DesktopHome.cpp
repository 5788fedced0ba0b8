// A private temporary folder for one desktop test, with a fresh application object and its main window.
#include "tests/qt/DesktopHome.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "qt/Desktop.h"
#include "settings/Version.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/FreshApp.h"
#include "tests/support/WholeFile.h"

namespace {
constexpr int MODAL_DEADLINE_MS = 10000;
constexpr int POLL_MS = 5;
}  // namespace

// The order matters: the base has already made and entered dir, create_directory adds just the one
// level below it, and the variable points there before the fresh application object is made.
DesktopHome::DesktopHome() : WorkFolder("pelorin-desktop-") {
    config = dir + "/config";
    std::filesystem::create_directory(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    MakeFreshApp();
    hMainWnd = nullptr;
    qtui::ForgetPostedQuit();
}

// This body runs before the base removes the folder, so the window goes while folder and
// application object still exist. No event loop runs between tests, so widgets waiting on
// deleteLater are deleted here by hand.
DesktopHome::~DesktopHome() {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    hMainWnd = nullptr;
}

qtui::MainWindow& DesktopHome::Start(const std::string& commandLine) {
    GetVersionString(versionString);
    pApp->Init();
    pApp->SetCommandLine(commandLine);
    window = qtui::CreateMainWindow();
    return *window;
}

void DesktopHome::WriteSettings(const std::string& text) const { WriteWholeFile(config + "/pelorin.ini", text); }

std::string DesktopHome::ReadFile(const std::string& path) const { return ReadWholeFile(path); }

// open() blocks in the modal widget's own event loop, and the poll timer ticks inside that loop to
// find the widget. If open() returns without a modal widget, act never runs and the result is
// false. The clock starts before open(), so the deadline covers act's time as well.
bool WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act) {
    bool acted = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (!acted) {
            acted = true;
            act(modal);
        } else if (clock.elapsed() > MODAL_DEADLINE_MS) {
            ADD_FAILURE() << "a modal widget stayed open";
            modal->close();
        }
    });
    poll.start(POLL_MS);
    open();
    poll.stop();
    return acted;
}

bool Offered(qtui::MainWindow& window, int command) {
    // The bar's entries are taken to be menus, as menu() is used unchecked.
    for (QAction* menu : window.menuBar()->actions()) emit menu->menu()->aboutToShow();
    return window.ActionFor(command)->isEnabled();
}

// The condition is tested before the first wait, so one that already holds costs nothing, and once
// more after the deadline.
bool WaitFor(const std::function<bool()>& done, int deadlineMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < deadlineMs) QTest::qWait(POLL_MS);
    return done();
}

std::vector<QString> BeyondAscii() {
    std::vector<QString> texts;
    for (char16_t unit : {u'\u010D', u'\u0103', u'\u0141', u'\u0161', u'\u0430', u'\u4E2D', u'\u20AC', u'\u00E9'})
        texts.push_back(QString(QChar(unit)));
    texts.push_back(QString::fromUcs4(U"\U0001F600", 1));
    return texts;
}
