// The options dialog on Qt: its groups, labels with their access letters, the fixed-pitch faces, the
// Tab order, and Edit > Options... that keeps it open for a field it cannot take, then applies and saves.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "qt/OptionsDialog.h"
#include "shell/Options.h"
#include "shell/PelorinApp.h"
#include "tests/qt/DesktopHome.h"

namespace {

plat::OptionTexts Defaults() { return OptionsInForce(AppSettings()); }

plat::OptionProblem TakeAll(const plat::OptionTexts&) { return {}; }

// The groups in order; every field in the group the table gives, named by its label with an access
// letter (a label whose buddy is the field, or the check box's own text), no letter twice.
TEST(OptionsDialog, GroupsAndLabelsWithTheirAccessLetters) {
    qtui::OptionsDialog dialog(nullptr, TakeAll);
    EXPECT_EQ(dialog.windowTitle(), "pelorin - options");
    QList<QGroupBox*> groups = dialog.findChildren<QGroupBox*>();
    ASSERT_EQ(groups.size(), GROUP_COUNT);
    QString letters;
    for (const OptionRow& row : OptionRows()) {
        SCOPED_TRACE(row.key);
        QWidget* field = dialog.FieldWidget(row.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->objectName(), row.key);
        EXPECT_EQ(qobject_cast<QGroupBox*>(field->parentWidget())->title(), OPTION_GROUP_TITLES[row.group]);
        QString text;
        if (auto* box = qobject_cast<QCheckBox*>(field)) {
            text = box->text();
        } else {
            for (QLabel* label : dialog.findChildren<QLabel*>())
                if (label->buddy() == field) text = label->text();
        }
        EXPECT_EQ(text.toStdString(), row.label);
        const qsizetype amp = text.indexOf('&');
        ASSERT_GE(amp, 0);
        const QChar letter = text.at(amp + 1).toLower();
        EXPECT_FALSE(letters.contains(letter)) << letter.toLatin1();
        letters += letter;
    }
    auto* browse = Control<QPushButton>(&dialog, "Browse");
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->text(), "Brow&se...");
    EXPECT_FALSE(letters.contains('s'));
    // The units and the note beside the fields.
    QStringList statics;
    for (QLabel* label : dialog.findChildren<QLabel*>()) statics << label->text();
    EXPECT_TRUE(statics.contains("textblocks, from the next start"));
    EXPECT_TRUE(statics.contains("ms"));
}

// The face list holds the fixed-pitch faces alone, and the face in force even where the system lacks it;
// the choices are the words the file takes.
TEST(OptionsDialog, FacesAreFixedPitchAndTheChoicesAreTheFilesWords) {
    qtui::OptionsDialog dialog(nullptr, TakeAll);
    plat::OptionTexts fields = Defaults();
    fields[plat::OPTION_FONT_FACE] = "No Such Face";
    dialog.SetFields(fields);
    auto* faces = qobject_cast<QComboBox*>(dialog.FieldWidget(plat::OPTION_FONT_FACE));
    ASSERT_NE(faces, nullptr);
    EXPECT_EQ(faces->currentText(), "No Such Face");
    ASSERT_GT(faces->count(), 1);
    for (int i = 0; i < faces->count(); ++i)
        if (faces->itemText(i) != "No Such Face") {
            EXPECT_TRUE(QFontDatabase::isFixedPitch(faces->itemText(i))) << i;
        }
    auto* mode = qobject_cast<QComboBox*>(dialog.FieldWidget(plat::OPTION_PASTE_MODE));
    ASSERT_EQ(mode->count(), 3);
    EXPECT_EQ(mode->itemText(0), "prompt");
    EXPECT_EQ(mode->itemText(2), "none");
    EXPECT_EQ(dialog.Fields(), fields);
}

// The focus starts on the face; Tab goes through the fields in the groups' order, the chooser after
// the CA file, then OK and Cancel.
TEST(OptionsDialog, TabFollowsTheGroups) {
    qtui::OptionsDialog dialog(nullptr, TakeAll);
    dialog.SetFields(Defaults());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    std::vector<QWidget*> order;
    for (int f = 0; f < plat::OPTION_COUNT; ++f) {
        order.push_back(dialog.FieldWidget(f));
        if (f == plat::OPTION_CA_FILE) order.push_back(Control<QPushButton>(&dialog, "Browse"));
    }
    order.push_back(Control<QPushButton>(&dialog, "1"));
    order.push_back(Control<QPushButton>(&dialog, "2"));
    EXPECT_EQ(QApplication::focusWidget(), order[0]);
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after tab " << i << ": "
                                                          << QApplication::focusWidget()->objectName().toStdString();
    }
}

QLineEdit* Field(QWidget* dialog, const char* key) { return Control<QLineEdit>(dialog, key); }

// Edit > Options... opens with the values in force. A paste wait of 0 keeps it open with the box's
// sentence and the field selected; a good one closes it: the font and the window follow at once, the
// changed keys are written, every other line stays.
TEST(OptionsCommand, ARefusedFieldStaysSelectedThenOkAppliesAndSaves) {
    DesktopHome home;
    const std::string before = "[Options]\nFontFace=DejaVu Sans Mono\nFontSize=12\nPasteWait=1500\n[Macros]\nm=x\n";
    home.WriteSettings(before);
    qtui::MainWindow& window = home.Start();
    const int heightBefore = window.height();
    QAction* options = window.ActionFor(CMD_OPTIONS);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->text(), "&Options...");
    QString said, title;
    bool openAfter = false, selected = false;
    WithModal([&] { options->trigger(); },
              [&](QWidget* dialog) {
                  EXPECT_EQ(Field(dialog, "PasteWait")->text(), "1500");
                  EXPECT_EQ(Field(dialog, "FontSize")->text(), "12");
                  Field(dialog, "PasteWait")->setText("0");
                  WithModal([&] { Control<QPushButton>(dialog, "1")->click(); },
                            [&](QWidget* box) {
                                if (auto* message = qobject_cast<QMessageBox*>(box)) said = message->text();
                                title = box->windowTitle();
                                box->close();
                            });
                  openAfter = dialog->isVisible();
                  QLineEdit* wait = Field(dialog, "PasteWait");
                  selected = dialog->focusWidget() == wait && wait->selectedText() == "0";
                  wait->setText("2000");
                  Field(dialog, "FontSize")->setText("16");
                  QTest::keyClick(wait, Qt::Key_Return);
              });
    EXPECT_EQ(said.toStdString(), "Paste wait must be a number from 1 to 60000 ms");
    EXPECT_EQ(title.toStdString(), "pelorin - options");
    EXPECT_TRUE(openAfter);
    EXPECT_TRUE(selected);
    EXPECT_EQ(pApp->settings.pasteWait, 2000);
    EXPECT_EQ(pApp->settings.fontSize, 16);
    EXPECT_TRUE(WaitFor([&] { return window.height() > heightBefore; }));
    EXPECT_EQ(home.ReadFile(home.config + "/pelorin.ini"),
              "[Options]\nFontFace=DejaVu Sans Mono\nFontSize=16\nPasteWait=2000\n[Macros]\nm=x\n");

    // Escape after a change: nothing changes.
    WithModal([&] { options->trigger(); },
              [&](QWidget* dialog) {
                  EXPECT_EQ(Field(dialog, "PasteWait")->text(), "2000");
                  Field(dialog, "PasteWait")->setText("3000");
                  QTest::keyClick(Field(dialog, "PasteWait"), Qt::Key_Escape);
              });
    EXPECT_EQ(pApp->settings.pasteWait, 2000);
    EXPECT_EQ(home.ReadFile(home.config + "/pelorin.ini"),
              "[Options]\nFontFace=DejaVu Sans Mono\nFontSize=16\nPasteWait=2000\n[Macros]\nm=x\n");
}

}  // namespace
