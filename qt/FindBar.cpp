// The find field on Qt: its text, Enter, Shift+Enter and Escape go to the logic's find.
#include "qt/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "shell/PelorinApp.h"

namespace qtui {

FindField::FindField(QWidget* parent) : QLineEdit(parent) {
    // textEdited fires for the user's edits only, so text put in with setText starts no search.
    connect(this, &QLineEdit::textEdited, this, [](const QString& text) { pApp->OnFindText(text.toStdString()); });
}

void FindField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape: pApp->OnFindClose(); break;
    case Qt::Key_Return:
    // Enter passes true, Shift+Enter false.
    case Qt::Key_Enter: pApp->OnFindNext(!event->modifiers().testFlag(Qt::ShiftModifier)); break;
    // Returns before the accept below, since QLineEdit decides for itself whether it takes the
    // key.
    default: QLineEdit::keyPressEvent(event); return;
    }
    event->accept();
}

FindBar::FindBar(QWidget* parent) : QWidget(parent), field(new FindField(this)), status(new QLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(QStringLiteral("Find:"), this);
    label->setBuddy(field);  // the field's name to assistive technology
    row->addWidget(label);
    // Stretch 1 gives the field the spare width; the status takes what its text needs.
    row->addWidget(field, 1);
    row->addWidget(status);
    hide();
}

void FindBar::Open() {
    show();
    field->setFocus();
    // Text left from an earlier search stays in the field, selected, so that typing replaces it.
    field->selectAll();
}

void FindBar::SetStatus(const QString& text) { status->setText(text); }

FindField* FindBar::Field() const { return field; }

QLabel* FindBar::Status() const { return status; }

}  // namespace qtui
