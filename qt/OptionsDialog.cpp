// The options dialog on Qt, built from the options' table, and the seam's RunOptionsDialog that shows it.
#include "qt/OptionsDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "qt/MainWindow.h"
#include "shell/Options.h"

namespace qtui {

namespace {

// These are the codes passed to done() and so returned by exec(). Cancel is 2 rather than Qt's own
// Rejected, which is 0; RunOptionsDialog reads only RESULT_OK as consent.
constexpr int RESULT_OK = 1;
constexpr int RESULT_CANCEL = 2;
constexpr int NUMBER_CHARS = 9;  // as many digits as a range's check reads

QString Text(const char* text) { return QString::fromUtf8(text); }

// The system's fixed-pitch faces, sorted, with the face in force among them even where the system
// lacks it (the font then made is the closest fixed-pitch one).
QStringList FixedFaces() {
    // Only faces the system has are gathered here. A face in force that is missing from them is
    // added later, by SetFields.
    QStringList faces;
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family)) faces << family;
    faces.removeDuplicates();
    faces.sort(Qt::CaseInsensitive);
    return faces;
}

// The unit beside a number, with its note: "textblocks, from the next start".
QString UnitText(const OptionRow& option) {
    QString text = Text(option.unit);
    // The note must point to a string, empty when there is none, as its first character is read.
    // With an empty unit the note stands alone, without the comma.
    if (*option.note) text += (text.isEmpty() ? "" : ", ") + Text(option.note);
    return text;
}

}  // namespace

// Each table row becomes one widget, stored in widgets under the option's field number. SetFields,
// Fields and Accept reach the controls through that number, so the order of the table affects only
// the layout and the tab order.
OptionsDialog::OptionsDialog(QWidget* owner, const plat::OptionsCheck& checkFields) : QDialog(owner), check(checkFields) {
    setWindowTitle(Text(OPTIONS_CAPTION));
    std::array<QGroupBox*, GROUP_COUNT> groups{};
    std::array<QGridLayout*, GROUP_COUNT> grids{};
    for (int g = 0; g < GROUP_COUNT; ++g) {
        groups[static_cast<std::size_t>(g)] = new QGroupBox(Text(OPTION_GROUP_TITLES[g]), this);
        grids[static_cast<std::size_t>(g)] = new QGridLayout(groups[static_cast<std::size_t>(g)]);
        // The field column takes the spare width, so the labels keep to their own.
        grids[static_cast<std::size_t>(g)]->setColumnStretch(1, 1);
    }
    // A row is its label, then the field with what stands beside it (a unit, the chooser) on the left.
    QList<QWidget*> tabOrder;
    for (const OptionRow& option : OptionRows()) {
        QGroupBox* group = groups[option.group];
        QGridLayout* grid = grids[option.group];
        // Read before anything is added, the row count is the first free row: once an option
        // stands in row 3, the count is 4 and the next one goes below it.
        const int row = grid->rowCount();
        QWidget* field = nullptr;
        if (option.kind == OptionKind::Check) {
            field = new QCheckBox(Text(option.label), group);
            // A check box carries its own label, so it spans both columns and needs no buddy.
            grid->addWidget(field, row, 0, 1, 2);
        } else {
            auto* label = new QLabel(Text(option.label), group);
            grid->addWidget(label, row, 0);
            auto* line = new QHBoxLayout;
            if (option.kind == OptionKind::Number) {
                auto* edit = new QLineEdit(group);
                edit->setMaxLength(NUMBER_CHARS);
                // The validator keeps out everything but digits yet lets the field be empty;
                // whether the number can be taken is decided by the check when OK is pressed.
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
                // Room for seven digits and a margin; longer entries, up to NUMBER_CHARS, scroll
                // inside the field.
                edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
                field = edit;
                line->addWidget(field);
                line->addWidget(new QLabel(UnitText(option), group));
                line->addStretch(1);
            } else if (option.kind == OptionKind::File) {
                field = new QLineEdit(group);
                line->addWidget(field, 1);
                browse = new QPushButton(Text(OPTIONS_BROWSE_TEXT), group);
                browse->setObjectName(QStringLiteral("Browse"));
                // A push button in a dialog is auto-default unless told otherwise, and could then
                // take Enter from OK.
                browse->setAutoDefault(false);
                line->addWidget(browse);
                connect(browse, &QPushButton::clicked, this, [this] { BrowseCaFile(); });
            } else {
                auto* combo = new QComboBox(group);
                if (option.kind == OptionKind::Face) {
                    combo->addItems(FixedFaces());
                    line->addWidget(combo, 1);
                } else {
                    // Null entries in choices are skipped, so an option may have fewer words than
                    // the array has places.
                    for (const char* word : option.choices)
                        if (word) combo->addItem(Text(word));
                    line->addWidget(combo);
                    line->addStretch(1);
                }
                field = combo;
            }
            grid->addLayout(line, row, 1);
            label->setBuddy(field);
        }
        field->setObjectName(Text(option.key));
        // This index must be the one that OptionTexts uses, as Fields copies widgets[i] straight
        // into fields[i].
        widgets[static_cast<std::size_t>(option.field)] = field;
        tabOrder << field;
        // The chooser has no field number of its own, so it enters the tab order here, right after
        // its line.
        if (option.kind == OptionKind::File) tabOrder << browse;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ok->setText(QStringLiteral("OK"));
    cancel->setText(QStringLiteral("Cancel"));
    // The object names of the two buttons are the digits of RESULT_OK and RESULT_CANCEL.
    ok->setObjectName(QStringLiteral("1"));
    cancel->setObjectName(QStringLiteral("2"));
    ok->setDefault(true);
    // OK goes to Accept, not straight to done(), so that a refused field can keep the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { Accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(RESULT_CANCEL); });
    tabOrder << ok << cancel;

    // Screen and Connection on the left; Paste and sending, Session log and Screen reader on the right.
    auto* left = new QVBoxLayout;
    left->addWidget(groups[GROUP_SCREEN]);
    left->addWidget(groups[GROUP_CONNECTION]);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(groups[GROUP_PASTE]);
    right->addWidget(groups[GROUP_SESSION_LOG]);
    right->addWidget(groups[GROUP_SCREEN_READER]);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(columns);
    whole->addWidget(buttons);
    // The dialog stays at the size its layout asks for; the user cannot resize it.
    whole->setSizeConstraint(QLayout::SetFixedSize);
    // Each call links one neighbouring pair, so the pairs must be set from first to last to form a
    // single chain across both columns.
    for (qsizetype i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
    widgets[plat::OPTION_FONT_FACE]->setFocus();
}

void OptionsDialog::SetFields(const plat::OptionTexts& fields) {
    for (const OptionRow& option : OptionRows()) {
        const QString text = QString::fromStdString(fields[static_cast<std::size_t>(option.field)]);
        QWidget* w = widgets[static_cast<std::size_t>(option.field)];
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            // Only the text "1" ticks the box; any other text, an empty one included, clears it.
            box->setChecked(text == "1");
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(text);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A value missing from the list goes in at the top. Without this the index would be
            // -1, nothing would be selected, and Fields would give back an empty text in place of
            // the stored value.
            if (combo->findText(text) < 0) combo->insertItem(0, text);
            combo->setCurrentIndex(combo->findText(text));
        }
    }
}

// The reverse of SetFields: every control is read back as text, a check box as "1" or "0". Accept
// uses it for the check and RunOptionsDialog for the result.
plat::OptionTexts OptionsDialog::Fields() const {
    plat::OptionTexts fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        QWidget* w = widgets[i];
        QString text;
        if (auto* box = qobject_cast<QCheckBox*>(w)) text = box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        else if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text();
        else if (auto* combo = qobject_cast<QComboBox*>(w)) text = combo->currentText();
        fields[i] = text.toStdString();
    }
    return fields;
}

// OK closes the dialog only when every field can be taken; else the box names the first one that
// cannot, which is selected.
void OptionsDialog::Accept() {
    // The check gets all the fields at once, as they stand in the controls, before anything is
    // handed to the caller.
    const plat::OptionProblem problem = check(Fields());
    if (problem.field == plat::OPTION_NONE) {
        done(RESULT_OK);
        return;
    }
    QMessageBox::critical(this, windowTitle(), QString::fromStdString(problem.text));
    QWidget* field = FieldWidget(problem.field);
    field->setFocus();
    // Only a line of text has something to select; a check box or a list just gets the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

void OptionsDialog::BrowseCaFile() {
    auto* field = static_cast<QLineEdit*>(widgets[plat::OPTION_CA_FILE]);
    QFileDialog dialog(this, Text(OPTIONS_CA_FILE_TITLE), field->text());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("PEM certificates (*.pem *.crt *.cer)"), QStringLiteral("All files (*)")});
    // When the chooser is cancelled, the path already in the field stays.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    field->setText(dialog.selectedFiles().first());
    field->setFocus();
}

// Escape, like Cancel.
void OptionsDialog::reject() { done(RESULT_CANCEL); }

// The close box, like Cancel.
void OptionsDialog::closeEvent(QCloseEvent* event) {
    // The result is set here because this override does not call QDialog's handler, which would go
    // through reject().
    done(RESULT_CANCEL);
    event->accept();
}

}  // namespace qtui

int plat::RunOptionsDialog(WindowHandle owner, OptionTexts& fields, const OptionsCheck& check) {
    qtui::OptionsDialog dialog(owner && owner->main ? owner->main : nullptr, check);
    dialog.SetFields(fields);
    const int result = dialog.exec();
    // The caller's texts are replaced only after OK. The dialog can still be read at this point,
    // since done() hides it and it lives until this function returns.
    if (result == qtui::RESULT_OK) fields = dialog.Fields();
    return result == qtui::RESULT_OK ? 1 : 2;
}
