// The Qt window's menus and command keys are the command table's: its items in order, and each key of
// the table, pressed, triggers its command's action and no other.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <map>
#include <string>

#include "editor/InputCodes.h"
#include "qt/KeyTranslation.h"
#include "shell/PelorinApp.h"
#include "tests/qt/DesktopHome.h"

namespace {

TEST(QtCommands, TheMenusHoldTheTablesItemsInOrder) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    const QList<QAction*> bar = window.menuBar()->actions();
    ASSERT_EQ(bar.size(), MENU_COUNT);
    int position[MENU_COUNT] = {};
    for (const Command& c : Commands()) {
        SCOPED_TRACE(c.id);
        QAction* action = window.ActionFor(c.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->data().toInt(), c.id);
        if (c.menu == MENU_NONE) {
            EXPECT_TRUE(window.QWidget::actions().contains(action)) << "a command of keys alone is the window's";
            continue;
        }
        EXPECT_EQ(bar[c.menu]->text().toStdString(), MENU_CAPTIONS[c.menu]);
        const QList<QAction*> items = bar[c.menu]->menu()->actions();
        ASSERT_LT(position[c.menu], items.size());
        EXPECT_EQ(items[position[c.menu]++], action);
        EXPECT_EQ(action->text().toStdString(), c.caption);
    }
    for (int m = 0; m < MENU_COUNT; ++m) EXPECT_EQ(bar[m]->menu()->actions().size(), position[m]) << m;
}

// Every key of a virtual-key code, pressed as a US keyboard reports it, runs its command's action once
// and nothing else; no action has a shortcut the table does not give. The actions are cut off from
// the commands, so that what the keys would do (a zoom, the find field) changes nothing here.
TEST(QtCommands, EachKeyOfTheTableTriggersItsCommandAlone) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    std::map<int, int> triggered;
    int shortcuts = 0, keys = 0;
    for (const Command& c : Commands()) {
        QAction* action = window.ActionFor(c.id);
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, [&triggered, id = c.id] { ++triggered[id]; });
        shortcuts += static_cast<int>(action->shortcuts().size());
    }
    pApp->selection.shown = true;  // so that Copy is offered
    pApp->sending.pacer.Start({"a\r", "b\r"}, PaceTimes{});  // and Stop sending
    for (char c : std::string("one\r\ntwo\r\n")) pApp->editor.OnHostChar(static_cast<unsigned char>(c));
    pApp->OnKeyDown(0, 0, 0, VK_UP);
    pApp->SelectLines(true);  // and Send selected lines
    pApp->settings.recent.Remember({"127.0.0.1", 23, false});  // and Reconnect
    for (const Command& c : Commands()) {
        for (const CommandKey& key : c.keys) {
            if (key.code == 0 || (key.mods & KEY_CHAR)) continue;
            ++keys;
            SCOPED_TRACE(KeyText(key));
            triggered.clear();
            const QKeyCombination combination = qtui::ShortcutKey(key);
            QTest::keyClick(window.View(), combination.key(), combination.keyboardModifiers());
            EXPECT_EQ(triggered, (std::map<int, int>{{c.id, 1}}));
        }
    }
    pApp->selection.shown = false;
    pApp->sending.pacer.Stop();
    EXPECT_EQ(shortcuts, keys);
}

}  // namespace
