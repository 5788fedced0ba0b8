// The connect dialog: its controls, the digits-only port, focus and tab order, its results, and the
// Connect command that runs it with the default connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "qt/ConnectDialog.h"
#include "shell/PelorinApp.h"
#include "tests/qt/DesktopHome.h"
#include "tests/support/Loopback.h"

namespace {

// The host field's line: the editable combo box's.
QLineEdit* HostEdit(QWidget* dialog) {
    // Controls are found by object name throughout: "1000" is the host combo box, "1001" the port,
    // "1002" the secure box, "1" OK and "2" Cancel. When the combo box is missing, Control has
    // recorded the failure already.
    auto* combo = Control<QComboBox>(dialog, "1000");
    return combo ? combo->lineEdit() : nullptr;
}

// The whole text must match, and a miss fails the test here, so a caller has only to stop on null.
QLabel* LabelWith(QWidget* dialog, const char* text) {
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == QString::fromLatin1(text)) return label;
    ADD_FAILURE() << "no label " << text;
    return nullptr;
}

// The dialog is never shown in this test, so the positions compared below are those it has from
// its construction.
TEST(ConnectDialog, ControlsTextsAndLayout) {
    qtui::ConnectDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "pelorin - connect");
    QLabel* intro = LabelWith(&dialog, "Enter telnet server to which I should connect.");
    QLabel* hostLabel = LabelWith(&dialog, "Hostname:");
    QLabel* portLabel = LabelWith(&dialog, "Port:");
    ASSERT_TRUE(intro && hostLabel && portLabel);
    // Alignment is a set of flags; masking out the horizontal one leaves the vertical flags free
    // to be anything.
    EXPECT_TRUE(hostLabel->alignment() & Qt::AlignRight);
    EXPECT_TRUE(portLabel->alignment() & Qt::AlignRight);
    EXPECT_TRUE(intro->alignment() & Qt::AlignLeft);

    auto* host = Control<QComboBox>(&dialog, "1000");
    auto* port = Control<QLineEdit>(&dialog, "1001");
    auto* ok = Control<QPushButton>(&dialog, "1");
    auto* cancel = Control<QPushButton>(&dialog, "2");
    ASSERT_TRUE(host && port && ok && cancel);
    EXPECT_TRUE(host->isEditable());
    EXPECT_EQ(host->lineEdit()->maxLength(), 255);
    EXPECT_EQ(port->maxLength(), 255);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(cancel->isDefault());

    // The dialog-unit grid: labels left of their fields, the buttons side by side below them.
    QRect area = dialog.rect();
    // geometry() is in the parent's coordinates and rect() in the dialog's own, so this comparison
    // holds for direct children of the dialog.
    for (QWidget* w : std::initializer_list<QWidget*>{intro, hostLabel, portLabel, host, port, ok, cancel})
        EXPECT_TRUE(area.contains(w->geometry())) << w->objectName().toStdString();
    // right() is the last column inside the rectangle: a label at x 10 with width 50 has right()
    // 59, so a field starting at 60 passes and one starting at 59 overlaps and fails.
    EXPECT_LT(hostLabel->geometry().right(), host->geometry().left());
    EXPECT_LT(portLabel->geometry().right(), port->geometry().left());
    EXPECT_EQ(host->x(), port->x());
    EXPECT_LT(port->width(), host->width());
    EXPECT_LT(host->geometry().bottom(), port->geometry().bottom());
    EXPECT_LT(port->geometry().bottom(), ok->y());
    EXPECT_EQ(ok->y(), cancel->y());
    EXPECT_LT(ok->geometry().right(), cancel->x());
    EXPECT_GT(area.width(), area.height());
}

TEST(ConnectDialog, PortTakesDigitsOnlyAndFieldsStopAt255) {
    qtui::ConnectDialog dialog(nullptr);
    auto* host = HostEdit(&dialog);
    auto* port = Control<QLineEdit>(&dialog, "1001");
    // The keys arrive one at a time and each refused one is dropped alone: 2 stays, a goes, 3
    // stays, the minus, b and the space go, 4 stays, which leaves 234.
    QTest::keyClicks(port, "2a3-b 4");
    EXPECT_EQ(port->text(), "234");
    // Of the 300 keys the last 45 find the field full and change nothing.
    QTest::keyClicks(host, QString(300, 'h'));
    EXPECT_EQ(host->text().size(), 255);
    EXPECT_EQ(dialog.Host(), std::string(255, 'h'));
    EXPECT_EQ(dialog.Port(), "234");
}

TEST(ConnectDialog, FocusStartsInHostAndTabGoesHostPortSecureOkCancel) {
    qtui::ConnectDialog dialog(nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // focusWidget() is null until a window of the application is active, so the wait must come
    // before the first look at the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The host field stands at both ends: the fifth Tab, from Cancel, has to wrap round to it.
    QWidget* order[] = {Control<QComboBox>(&dialog, "1000"), Control<QLineEdit>(&dialog, "1001"),
                        Control<QCheckBox>(&dialog, "1002"), Control<QPushButton>(&dialog, "1"),
                        Control<QPushButton>(&dialog, "2"), Control<QComboBox>(&dialog, "1000")};
    EXPECT_EQ(QApplication::focusWidget(), order[0]);
    for (int i = 1; i < 6; ++i) {
        // Each Tab goes to whatever has the focus now, so one wrong step shifts the steps after it
        // too; the first failure is the one to read.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after tab " << i;
    }
}

TEST(ConnectDialog, ResultsOfOkEnterCancelEscapeAndTheCloseBox) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> end;
        // The close box answers 0 and not Cancel's 2, so only a test for 1 tells OK from every
        // other ending.
        int result;
    };
    const Case cases[] = {
        {"OK", [](QWidget* d) { Control<QPushButton>(d, "1")->click(); }, 1},
        {"Enter", [](QWidget* d) { QTest::keyClick(Control<QLineEdit>(d, "1001"), Qt::Key_Return); }, 1},
        {"Cancel", [](QWidget* d) { Control<QPushButton>(d, "2")->click(); }, 2},
        {"Escape", [](QWidget* d) { QTest::keyClick(HostEdit(d), Qt::Key_Escape); }, 2},
        {"close box", [](QWidget* d) { d->close(); }, 0},
    };
    for (const Case& c : cases) {
        std::string host = "oldhost";
        std::string port = "23";
        bool secure = false;
        // The dialog answers 0, 1 or 2, so a result that was never set shows as -1.
        int result = -1;
        // RunConnectDialog returns only when the dialog has closed; the second function works on
        // the open dialog meanwhile, and the checks below see the final values. Host, port and
        // secure go in as the opening values and come back through the same variables.
        bool shown = WithModal([&] { result = plat::RunConnectDialog(nullptr, host, port, secure, {}); },
                               [&](QWidget* dialog) {
                                   EXPECT_EQ(HostEdit(dialog)->text(), "oldhost") << c.name;
                                   EXPECT_EQ(Control<QLineEdit>(dialog, "1001")->text(), "23") << c.name;
                                   // Both fields are changed before every ending, so an ending
                                   // other than OK that wrote them back would show as newhost and
                                   // 2323 below.
                                   HostEdit(dialog)->setText("newhost");
                                   Control<QLineEdit>(dialog, "1001")->setText("2323");
                                   c.end(dialog);
                               });
        EXPECT_TRUE(shown) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(host, c.result == 1 ? "newhost" : "oldhost") << c.name;
        EXPECT_EQ(port, c.result == 1 ? "2323" : "23") << c.name;
    }
}

// The check box opens as given, turns the default port into the other default (and back), leaves any
// other port alone, and is answered on OK.
TEST(ConnectDialog, SecureBoxFollowsTheDefaultPortAndIsAnswered) {
    // The port text expected after the box is checked, and after it is unchecked again.
    struct Case {
        const char* port;
        const char* checkedPort;
        const char* uncheckedPort;
    };
    // The first case goes 23, 992, 23 and, with the third click, 992 again. In the second, 2323 is
    // neither default and stays through all three clicks.
    const Case cases[] = {{"23", "992", "23"}, {"2323", "2323", "2323"}};
    for (const Case& c : cases) {
        std::string host = "h";
        std::string port = c.port;
        bool secure = false;
        int result = -1;
        WithModal([&] { result = plat::RunConnectDialog(nullptr, host, port, secure, {}); },
                  [&](QWidget* dialog) {
                      QCheckBox* box = Control<QCheckBox>(dialog, "1002");
                      EXPECT_FALSE(box->isChecked());
                      EXPECT_EQ(box->text(), "&Secure (TLS)");
                      box->click();
                      EXPECT_EQ(Control<QLineEdit>(dialog, "1001")->text(), c.checkedPort);
                      box->click();
                      EXPECT_EQ(Control<QLineEdit>(dialog, "1001")->text(), c.uncheckedPort);
                      // The third click leaves the box checked for OK, which is why secure must
                      // come back true and the port as checkedPort.
                      box->click();
                      Control<QPushButton>(dialog, "1")->click();
                  });
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(secure) << c.port;
        EXPECT_EQ(port, c.checkedPort);
    }
}

// The host field lists the connections it is given. Choosing one, from the open list or with the
// arrow keys on the closed field, fills the host, the port and the check box; Enter in the host field
// is OK then, and what is typed there replaces the host as ever.
TEST(ConnectDialog, TheHostFieldListsTheConnectionsAndChoosingOneFillsTheFields) {
    // Each choice is the text shown in the list, then host, port and secure. The shown text has
    // brackets round an IPv6 address, the host that fills the field has none.
    const std::vector<plat::ConnectChoice> choices = {{"myhost:2323", "myhost", "2323", false},
                                                      {"[::1]:992 (TLS)", "::1", "992", true}};
    struct Case {
        const char* what;
        // Whatever way it takes, this must leave the entry at index 1 chosen, because the checks
        // after it expect ::1, 992 and TLS for every case.
        std::function<void(QComboBox*)> choose;  // the second connection
        const char* typed;                      // then typed into the host field
        const char* host;
    };
    const Case cases[] = {
        {"from the open list",
         [](QComboBox* combo) {
             combo->showPopup();
             // Moving the view's current row only highlights the entry; the Return key that
             // follows makes the choice and closes the list.
             combo->view()->setCurrentIndex(combo->model()->index(1, 0));
             QTest::keyClick(combo->view(), Qt::Key_Return);
         },
         "", "::1"},
        {"with the arrow keys",
         [](QComboBox* combo) {
             // Two presses end on the second of the two entries whether the closed field starts on
             // no entry or on the first, since the arrow key does not run past the last one.
             QTest::keyClick(combo, Qt::Key_Down);
             QTest::keyClick(combo, Qt::Key_Down);
         },
         "", "::1"},
        {"and then typed over",
         [](QComboBox* combo) {
             QTest::keyClick(combo, Qt::Key_Down);
             QTest::keyClick(combo, Qt::Key_Down);
         },
         "[::1]:2323", "[::1]:2323"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string host = "myhost";
        std::string port = "2323";
        bool secure = false;
        int result = -1;
        QStringList items;
        std::string chosenHost, chosenPort;
        bool chosenSecure = false;
        const bool shown = WithModal([&] { result = plat::RunConnectDialog(nullptr, host, port, secure, choices); },
                                     [&](QWidget* dialog) {
                                         auto* combo = Control<QComboBox>(dialog, "1000");
                                         for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
                                         EXPECT_EQ(HostEdit(dialog)->text(), "myhost");
                                         combo->setFocus();
                                         c.choose(combo);
                                         // What the choice filled in is kept before anything is
                                         // typed, so that it can be checked apart from what OK
                                         // answers.
                                         chosenHost = HostEdit(dialog)->text().toStdString();
                                         chosenPort = Control<QLineEdit>(dialog, "1001")->text().toStdString();
                                         chosenSecure = Control<QCheckBox>(dialog, "1002")->isChecked();
                                         // With nothing to type, the host stays as the choice left
                                         // it. Otherwise the old text is selected first, so that
                                         // the keys replace it instead of adding to it.
                                         if (*c.typed) {
                                             HostEdit(dialog)->selectAll();
                                             QTest::keyClicks(HostEdit(dialog), QString::fromLatin1(c.typed));
                                         }
                                         QTest::keyClick(combo, Qt::Key_Return);
                                     });
        EXPECT_TRUE(shown);
        EXPECT_EQ(items, (QStringList{"myhost:2323", "[::1]:992 (TLS)"}));
        EXPECT_EQ(chosenHost, "::1");
        EXPECT_EQ(chosenPort, "992");
        EXPECT_TRUE(chosenSecure);
        EXPECT_EQ(result, 1);
        // The dialog hands back the host as typed, port and all: in the third case it stays
        // "[::1]:2323" while the port is still the chosen entry's 992. Taking the two apart is
        // left to the Connect command, as the localhost test below shows.
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, "992");
        EXPECT_TRUE(secure);
    }
}

// The host field opens selected: typed keys replace it, at every opening.
TEST(ConnectDialog, TypingReplacesTheHostItOpensWith) {
    std::string host = "127.0.0.1";
    std::string port = "23";
    bool secure = false;
    for (const char* typed : {"10.0.0.2", "10.0.0.3"}) {
        int result = -1;
        bool shown = WithModal([&] { result = plat::RunConnectDialog(nullptr, host, port, secure, {}); },
                               [&](QWidget* dialog) {
                                   QLineEdit* field = HostEdit(dialog);
                                   // Nothing is selected or focused by the test here: were the
                                   // field not selected at opening, the typed text would join the
                                   // old host and the comparison after OK would fail.
                                   QTest::keyClicks(field, QString::fromLatin1(typed));
                                   QTest::keyClick(field, Qt::Key_Return);
                               });
        EXPECT_TRUE(shown);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(host, typed);
    }
}

// A missing host, a port that is not 1 to 65535 in the port field or after the host: OK shows a box
// that says so, titled as the dialog, and the dialog stays open with the field that holds it selected;
// good fields then close it.
TEST(ConnectDialog, AFieldItCannotTakeKeepsItOpenWithTheFieldSelected) {
    struct Case {
        const char* host;
        const char* port;
        // The object name of the field that must end up focused and selected: "1001" for the port
        // field, "1000" for the host field.
        const char* field;
        const char* said;
    };
    const char* range = "Port must be a number from 1 to 65535";
    const char* missing = "Enter a host name or address";
    // A port after the host is held against the host field: myhost:70000 is refused there although
    // the port field has a good 23. "00" counts as the number 0, and a host of spaces alone counts
    // as missing.
    const Case cases[] = {{"myhost", "99999", "1001", range}, {"myhost:70000", "23", "1000", range},
                          {"myhost", "0", "1001", range},     {"myhost", "00", "1001", range},
                          {"myhost", "abc", "1001", range},   {"", "23", "1000", missing},
                          {"   ", "23", "1000", missing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        std::string host = "oldhost";
        std::string port = "23";
        bool secure = false;
        // The first press of OK must not end the dialog, so this is set only after the second,
        // with the good fields.
        int result = -1;
        QString said, title;
        bool openAfter = false;
        bool selected = false;
        WithModal([&] { result = plat::RunConnectDialog(nullptr, host, port, secure, {}); },
                  [&](QWidget* dialog) {
                      HostEdit(dialog)->setText(QString::fromLatin1(c.host));
                      // As typed or pasted: the field's check of typed digits is not what refuses it.
                      Control<QLineEdit>(dialog, "1001")->setText(QString::fromLatin1(c.port));
                      // click() does not return until the message box has closed, so a second
                      // WithModal inside the first deals with the box. If OK raised no box, said
                      // and title would stay empty and fail the checks at the end.
                      WithModal([&] { Control<QPushButton>(dialog, "1")->click(); },
                                [&](QWidget* box) {
                                    auto* message = qobject_cast<QMessageBox*>(box);
                                    // Any other kind of widget leaves said empty, which fails the
                                    // comparison below, and is closed all the same so that the
                                    // test can go on.
                                    if (message) said = message->text();
                                    title = box->windowTitle();
                                    box->close();
                                });
                      // Looked at before the good fields are entered, since the second OK closes
                      // the dialog.
                      openAfter = dialog->isVisible();
                      // The host field's combo box has the focus for its line.
                      const bool onHost = std::string(c.field) == "1000";
                      QLineEdit* field = onHost ? HostEdit(dialog) : Control<QLineEdit>(dialog, c.field);
                      QWidget* focused = onHost ? static_cast<QWidget*>(Control<QComboBox>(dialog, "1000")) : field;
                      // The dialog's own focusWidget() is asked, not the application's, so the
                      // answer does not depend on the window being active. For the empty host both
                      // texts are empty and the focus alone decides.
                      selected = dialog->focusWidget() == focused && field->selectedText() == field->text();
                      // Both fields are replaced, so the same lines serve whichever of them was
                      // refused.
                      HostEdit(dialog)->setText("newhost");
                      Control<QLineEdit>(dialog, "1001")->setText("2323");
                      Control<QPushButton>(dialog, "1")->click();
                  });
        EXPECT_EQ(said.toStdString(), c.said);
        EXPECT_EQ(title.toStdString(), "pelorin - connect");
        EXPECT_TRUE(openAfter);
        EXPECT_TRUE(selected);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(host, "newhost");
        EXPECT_EQ(port, "2323");
    }
}

// Fills the open connect dialog and presses OK.
void Answer(QWidget* dialog, const char* host, const char* port) {
    HostEdit(dialog)->setText(QString::fromLatin1(host));
    Control<QLineEdit>(dialog, "1001")->setText(QString::fromLatin1(port));
    Control<QPushButton>(dialog, "1")->click();
}

TEST(ConnectCommand, ShowsTheDefaultConnectionAndSavesWhatOkChose) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    QAction* connect = window.ActionFor(CMD_CONNECT);
    WithModal([&] { connect->trigger(); },
              [&](QWidget* dialog) {
                  EXPECT_EQ(HostEdit(dialog)->text(), "");
                  EXPECT_EQ(Control<QLineEdit>(dialog, "1001")->text(), "23");
                  // The port is left empty on purpose: the connection must then get port 23, as
                  // checked below.
                  Answer(dialog, "127.0.0.1", "");
              });
    EXPECT_EQ(pApp->connection.hostName, "127.0.0.1");
    EXPECT_EQ(pApp->connection.hostPort, 23);
    // The settings file lies in the test's own fresh folder, so the address can have come there
    // only from this OK.
    EXPECT_NE(home.ReadFile(home.config + "/pelorin.ini").find("127.0.0.1"), std::string::npos);

    WithModal([&] { connect->trigger(); },
              [&](QWidget* dialog) {
                  EXPECT_EQ(HostEdit(dialog)->text(), "127.0.0.1");
                  EXPECT_EQ(Control<QLineEdit>(dialog, "1001")->text(), "23");
                  // Cancel at the second opening must leave the connection that the first one
                  // chose.
                  Control<QPushButton>(dialog, "2")->click();
              });
    EXPECT_EQ(pApp->connection.hostName, "127.0.0.1");
}

// A name with the port after it, looked up on the worker thread while the window goes on: the answer
// comes back to the window, the host that listens on 127.0.0.1 is reached, and a reset is told in the
// title in words.
TEST(ConnectCommand, ANameWithItsPortConnectsAndAResetIsShownInTheTitle) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    int port = 0;
    const int listener = ListenLoopback(port);
    // The port is typed after the host while the port field says 23; the one after the host must
    // win, and the name must be stored without it.
    const std::string typed = "localhost:" + std::to_string(port);
    WithModal([&] { window.ActionFor(CMD_CONNECT)->trigger(); },
              [&](QWidget* dialog) { Answer(dialog, typed.c_str(), "23"); });
    EXPECT_EQ(pApp->connection.hostName, "localhost");
    EXPECT_EQ(pApp->connection.hostPort, port);
    // The answer of the lookup is delivered by the event loop, which WaitFor keeps running; a
    // plain sleep would never see the connection made.
    ASSERT_TRUE(WaitFor([] { return pApp->connection.connected == 1; }));
    // The system completes a connection for a listening socket by itself, so connected can be 1
    // before the host accepts it here.
    const int host = AcceptConnection(listener);
    ASSERT_NE(host, NO_SOCKET);
    EXPECT_EQ(window.windowTitle().toStdString(), "pelorin - " + typed);
    ResetSocket(host);
    ASSERT_TRUE(WaitFor([] { return pApp->connection.connected == 0; }));
    EXPECT_EQ(window.windowTitle().toStdString(), "pelorin - " + typed + " (reset)");
    CloseSocket(listener);
}

// A connection made from the command line is offered by the dialog afterwards; File > Reconnect is
// offered once it has ended and connects to it again.
TEST(ReconnectCommand, TheCommandLinesConnectionIsOfferedAndReconnectConnectsToIt) {
    DesktopHome home;
    int port = 0;
    const int listener = ListenLoopback(port);
    const std::string made = "127.0.0.1:" + std::to_string(port);
    // The command line has the host and the port with a space between, whereas the list and the
    // title join them with a colon. No command is triggered: the connection comes from the
    // start-up alone.
    qtui::MainWindow& window = home.Start("127.0.0.1 " + std::to_string(port));
    ASSERT_TRUE(WaitFor([] { return pApp->connection.connected == 1; }));
    int peer = AcceptConnection(listener);
    // Reconnect is off while a connection stands, on after Disconnect, and off again from the
    // moment it is triggered, as the checks below follow it.
    EXPECT_FALSE(Offered(window, CMD_RECONNECT));
    WithModal([&] { window.ActionFor(CMD_CONNECT)->trigger(); },
              [&](QWidget* dialog) {
                  auto* combo = Control<QComboBox>(dialog, "1000");
                  // A failed ASSERT leaves only this function, not the test; the dialog would then
                  // stay open until WithModal's deadline closes it.
                  ASSERT_EQ(combo->count(), 1);
                  EXPECT_EQ(combo->itemText(0).toStdString(), made);
                  EXPECT_EQ(HostEdit(dialog)->text(), "127.0.0.1");
                  EXPECT_EQ(Control<QLineEdit>(dialog, "1001")->text().toStdString(), std::to_string(port));
                  Control<QPushButton>(dialog, "2")->click();
              });
    window.ActionFor(CMD_DISCONNECT)->trigger();
    CloseSocket(peer);
    ASSERT_TRUE(Offered(window, CMD_RECONNECT));
    window.ActionFor(CMD_RECONNECT)->trigger();
    // No event loop has run since the trigger, so this sees the attempt under way and not yet the
    // finished connection.
    EXPECT_FALSE(Offered(window, CMD_RECONNECT));
    ASSERT_TRUE(WaitFor([] { return pApp->connection.connected == 1; }));
    // The listener has stayed open throughout, so the second connection is accepted from the same
    // port as the first.
    peer = AcceptConnection(listener);
    EXPECT_NE(peer, NO_SOCKET);
    EXPECT_EQ(window.windowTitle().toStdString(), "pelorin - " + made);
    CloseSocket(peer);
    CloseSocket(listener);
}

// An empty host is refused in the dialog, which Cancel then closes: nothing is saved and no connection
// is tried; a refused port in between, over and over, and the window goes on.
TEST(ConnectCommand, PressedOverAndOverWithoutAHost) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    for (int round = 0; round < 6; ++round) {
        // Even rounds have no host, odd rounds a good host with port 0, so each of the six rounds
        // is refused, for one reason or the other in turn.
        const char* host = round % 2 ? "127.0.0.1" : "";
        WithModal([&] { window.ActionFor(CMD_CONNECT)->trigger(); },
                  [&](QWidget* dialog) {
                      HostEdit(dialog)->setText(QString::fromLatin1(host));
                      Control<QLineEdit>(dialog, "1001")->setText("0");
                      // The message box has to be closed first: click() returns only then, and
                      // Cancel can be pressed after it.
                      WithModal([&] { Control<QPushButton>(dialog, "1")->click(); }, [](QWidget* box) { box->close(); });
                      Control<QPushButton>(dialog, "2")->click();
                  });
        EXPECT_EQ(window.windowTitle().toStdString(), "pelorin") << round;
    }
    EXPECT_EQ(pApp->connection.connected, 0);
    // None means more than not connected: no attempt has left its mark on the link either.
    EXPECT_EQ(pApp->connection.link.state, LinkState::None);
    // OK never got through in any round, so the settings file must not even have been made.
    EXPECT_FALSE(std::filesystem::exists(home.config + "/pelorin.ini"));
    EXPECT_TRUE(window.isVisible());
}

}  // namespace

namespace {

// The certificate box: its caption, the sentence and the details, the buttons of each question with
// Cancel the default and Escape's, and the choice of each button.
TEST(CertificateBox, ShowsItsButtonsAndAnswersTheChoice) {
    struct Case {
        // Which question is asked: false for a certificate that could not be verified, true for
        // one that differs from the stored one. The buttons expected depend on it.
        bool changed;
        const char* press;  // a button's text; empty: Escape
        int choice;
        std::vector<std::string> buttons;
    };
    // The ampersands mark the access keys and are part of what text() returns, so they belong in
    // the expected texts and in press.
    const std::vector<std::string> unverified{"Connect &once", "&Always trust this certificate", "Cancel"};
    const std::vector<std::string> changed{"&Replace the stored certificate", "Cancel"};
    const Case cases[] = {{false, "Connect &once", plat::CERT_ONCE, unverified},
                          {false, "&Always trust this certificate", plat::CERT_ALWAYS, unverified},
                          {false, "", plat::CERT_CANCEL, unverified},
                          {true, "&Replace the stored certificate", plat::CERT_REPLACE, changed},
                          {true, "Cancel", plat::CERT_CANCEL, changed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        int result = -1;
        const bool shown = WithModal([&] { result = plat::AskCertificate(nullptr, c.changed, "No trusted authority", "Subject: a"); },
                                     [&](QWidget* widget) {
                                         auto* box = qobject_cast<QMessageBox*>(widget);
                                         ASSERT_NE(box, nullptr);
                                         EXPECT_EQ(box->windowTitle(), "pelorin - certificate");
                                         EXPECT_EQ(box->text(), "No trusted authority");
                                         EXPECT_EQ(box->informativeText(), "Subject: a");
                                         std::vector<std::string> texts;
                                         for (QAbstractButton* b : box->buttons()) texts.push_back(b->text().toStdString());
                                         // The order of a message box's buttons follows the
                                         // platform's style, so both lists are sorted and only the
                                         // set of texts is compared.
                                         std::sort(texts.begin(), texts.end());
                                         std::vector<std::string> want = c.buttons;
                                         std::sort(want.begin(), want.end());
                                         EXPECT_EQ(texts, want);
                                         EXPECT_EQ(box->defaultButton()->text(), "Cancel");
                                         // Escape goes to the box itself and must give the same
                                         // choice as Cancel; the return keeps the search for a
                                         // button from running with an empty text.
                                         if (*c.press == 0) {
                                             QTest::keyClick(box, Qt::Key_Escape);
                                             return;
                                         }
                                         for (QAbstractButton* b : box->buttons())
                                             if (b->text() == QString::fromLatin1(c.press)) b->click();
                                     });
        EXPECT_TRUE(shown);
        EXPECT_EQ(result, c.choice);
    }
}

}  // namespace
