// File > Send file... in the Qt window: offered only while there is a connection to send to, Qt's open
// dialog behind it, the question, and the chosen file's lines at a host on a socket.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <string>

#include "shell/PelorinApp.h"
#include "tests/qt/DesktopHome.h"
#include "tests/support/Loopback.h"
#include "tests/support/PairedHost.h"
#include "tests/support/WholeFile.h"

namespace {

// File > Send file..., the file chosen in the open dialog; the question that follows is answered with
// its OK and its text kept in question.
void SendChosenFile(qtui::MainWindow& window, const std::string& path, QString& question) {
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        question = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    const bool shown = WithModal([&] { window.ActionFor(CMD_SEND_FILE)->trigger(); },
                                 [&](QWidget* modal) {
                                     auto* dialog = qobject_cast<QFileDialog*>(modal);
                                     ASSERT_NE(dialog, nullptr);
                                     EXPECT_EQ(dialog->windowTitle(), "pelorin - send file");
                                     EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
                                     EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
                                     EXPECT_EQ(dialog->parentWidget(), &window);
                                     answer.start(10);
                                     dialog->selectFile(QString::fromStdString(path));
                                     static_cast<QDialog*>(dialog)->accept();  // as the Open button does
                                 });
    EXPECT_TRUE(shown);
}

// Greyed without a connection; with one, the file's lines arrive, each line end one Enter and the last
// line given its own, paced (a host that never answers gets the rest after PasteWait); greyed while
// they are being sent.
TEST(QtSendFile, OfferedWhileConnectedAndTheChosenFileArrives) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    EXPECT_FALSE(Offered(window, CMD_SEND_FILE));
    PairedHost host;
    ASSERT_TRUE(host.made);
    EXPECT_TRUE(Offered(window, CMD_SEND_FILE));

    pApp->settings.pasteWait = 200;
    const std::string path = home.dir + "/notes.txt";
    ASSERT_TRUE(WriteWholeFile(path, "first\r\nsecond\nthird"));
    QString question;
    SendChosenFile(window, path, question);
    EXPECT_EQ(question, "Send 3 lines of notes.txt to the host?");
    EXPECT_EQ(ReadBytes(host.far, 6, 1000), "first\r");
    EXPECT_FALSE(Offered(window, CMD_SEND_FILE)) << "lines are being sent";
    std::string rest;
    EXPECT_TRUE(WaitFor([&] {
        rest += ReadWaiting(host.far);
        return rest.size() >= 13;
    }));
    EXPECT_EQ(rest, "second\rthird\r");
    EXPECT_TRUE(WaitFor([&] { return Offered(window, CMD_SEND_FILE); }));
}

}  // namespace
