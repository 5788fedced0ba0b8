// The find field under the status row: a line of text, the keys that step through the matches, and the
// word beside it.
#pragma once

#include <QLineEdit>
#include <QWidget>

class QLabel;

namespace qtui {

// Enter finds the next older match, Shift+Enter the next newer one, Escape closes the field; while it
// has the focus, no key reaches the terminal.
class FindField : public QLineEdit {
    Q_OBJECT
public:
    explicit FindField(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent);

    void Open();  // shown, its text selected and focused
    void SetStatus(const QString& text);
    FindField* Field() const;
    QLabel* Status() const;

private:
    FindField* field;
    QLabel* status;
};

}  // namespace qtui
