// The session log in the Qt program: the file dialog behind File > Log to file..., Stop logging greyed
// out while no log is on, and the box of a file that cannot be opened.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "shell/PelorinApp.h"
#include "tests/qt/DesktopHome.h"
#include "tests/support/WholeFile.h"

namespace {

// File > Log to file..., with act answering the dialog; the dialog's file when it opened.
QString RunLogDialog(qtui::MainWindow& window, const std::function<void(QFileDialog*)>& act) {
    QString offered;
    const bool shown = WithModal([&] { window.ActionFor(CMD_LOG_FILE)->trigger(); },
                                 [&](QWidget* modal) {
                                     auto* dialog = qobject_cast<QFileDialog*>(modal);
                                     ASSERT_NE(dialog, nullptr);
                                     EXPECT_EQ(dialog->windowTitle(), "pelorin - log to file");
                                     EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
                                     EXPECT_EQ(dialog->parentWidget(), &window);
                                     offered = dialog->selectedFiles().value(0);
                                     act(dialog);
                                 });
    EXPECT_TRUE(shown);
    return offered;
}

// The file typed in and Save; a question that follows (whether to replace a file) is a failure.
void Save(QFileDialog* dialog, const QString& file) {
    QTimer::singleShot(0, dialog, [] {
        if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "asked: " << question->text().toStdString();
            question->reject();
        }
    });
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does
}

// A file that exists is taken without a question (it is appended to, not replaced); the dialog offers
// it again next time; Cancel leaves the log off.
TEST(QtSessionLog, TheDialogTakesAFileThatExistsAndOffersItAgain) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    QAction* stop = window.ActionFor(CMD_STOP_LOG);
    ASSERT_FALSE(Offered(window, CMD_STOP_LOG));
    const std::string path = home.dir + "/exists.log";
    ASSERT_TRUE(WriteWholeFile(path, "kept\n"));

    RunLogDialog(window, [&](QFileDialog* dialog) { Save(dialog, QString::fromStdString(path)); });
    EXPECT_TRUE(pApp->sessionLog.IsOpen());
    EXPECT_EQ(pApp->sessionLog.Path(), path);
    EXPECT_TRUE(Offered(window, CMD_STOP_LOG));
    EXPECT_EQ(ReadWholeFile(path), "kept\n");

    stop->trigger();
    EXPECT_FALSE(pApp->sessionLog.IsOpen());
    EXPECT_FALSE(Offered(window, CMD_STOP_LOG));

    const QString offered = RunLogDialog(window, [](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(offered.toStdString(), path);
    EXPECT_FALSE(pApp->sessionLog.IsOpen());
    EXPECT_FALSE(Offered(window, CMD_STOP_LOG));
    EXPECT_EQ(ReadWholeFile(path), "kept\n");
}

// A name beyond ASCII reaches the file system as the same name.
TEST(QtSessionLog, AFileNameBeyondAsciiIsKept) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    const QString name = QString::fromStdString(home.dir) + QStringLiteral("/journ\u00E9e-\u010D.log");
    RunLogDialog(window, [&](QFileDialog* dialog) { Save(dialog, name); });
    EXPECT_TRUE(pApp->sessionLog.IsOpen());
    EXPECT_TRUE(QFileInfo::exists(name));
}

TEST(QtSessionLog, AFileThatCannotBeOpenedIsAnErrorBox) {
    DesktopHome home;
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    const bool shown = WithModal([&] { home.Start("-l:" + home.dir + "/missing/s.log"); },
                                 [&](QWidget* modal) {
                                     auto* box = qobject_cast<QMessageBox*>(modal);
                                     ASSERT_NE(box, nullptr);
                                     caption = box->windowTitle();
                                     text = box->text();
                                     icon = box->icon();
                                     EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
                                     box->button(QMessageBox::Ok)->click();
                                 });
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, "pelorin - session log");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_TRUE(text.startsWith(QString::fromStdString("Session log not started: " + home.dir + "/missing/s.log: ")))
        << text.toStdString();
    EXPECT_FALSE(Offered(*home.window, CMD_STOP_LOG));
    EXPECT_TRUE(home.window->TimerRunning(TIMER_BLINK)) << "the program goes on";
}

}  // namespace
