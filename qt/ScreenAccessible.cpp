// The terminal view's accessible object (terminal role, text interface), its factory, the status row's
// label and the notices each paint sends.
#include "qt/ScreenAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "qt/MainWindow.h"
#include "shell/PelorinApp.h"

namespace qtui {

namespace {

// Presents the terminal view to assistive technology as read-only text and reports what each paint
// changed. After a paint, Painted has the notices take a new copy of the screen's text, refreshes
// the status label and sends the events. ScreenAccessible, which ScreenFactory makes for a view,
// answers questions from the view's last painted text through Shown. Offsets count bytes, and as
// Latin-1 turns each byte into one character, they serve as Qt's character positions unchanged.
QString Text(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// The status row's label: read, never drawn (the logic draws the row beneath it), and never in the
// way of the mouse.
class StatusLabel : public QLabel {
public:
    explicit StatusLabel(QWidget* parent) : QLabel(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keyboard focus stays with the terminal view, which handles the keys.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

class ScreenAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ScreenAccessible(ScreenView* view) : QAccessibleWidget(view, QAccessible::Terminal) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes the text interface lies at its own address
        // within the object, and a void pointer can no longer be adjusted.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QString::fromLatin1(SCREEN_NAME) : QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.readOnly = true;  // what is typed goes to the host, not into this text
        return s;
    }

    // The text interface, on the text of the last paint.
    void selection(int index, int* start, int* end) const override {
        const bool any = index == 0 && selectionCount() == 1;
        *start = any ? Shown().selectionStart : 0;
        *end = any ? Shown().selectionEnd : 0;
    }
    int selectionCount() const override { return Shown().selectionEnd > Shown().selectionStart ? 1 : 0; }
    int cursorPosition() const override { return Shown().caret; }
    QString text(int start, int end) const override {
        const std::string& all = Shown().text;
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = std::clamp(end < 0 ? static_cast<int>(all.size()) : end, start, static_cast<int>(all.size()));
        return Text(all.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    }
    int characterCount() const override { return static_cast<int>(Shown().text.size()); }
    QRect characterRect(int offset) const override {
        const PixelRect cell = pApp->Geometry().CellsRect(CellAt(Shown(), offset));
        return QRect(widget()->mapToGlobal(QPoint(cell.x, cell.y)), QSize(cell.width, cell.height));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint at = widget()->mapFromGlobal(point);
        Cell cell{};
        if (!pApp->Geometry().CellAt(at.x(), at.y(), cell)) return -1;
        return OffsetOf(Shown(), cell);
    }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;  // one run of one format: the whole text
        *end = characterCount();
        return QString();
    }
    // The cursor and the selection are moved by the keys and the mouse only; a reader cannot set them.
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}

private:
    // The cast holds because the constructor accepts nothing but a ScreenView.
    const ScreenText& Shown() const { return static_cast<ScreenView*>(widget())->Reading().Shown(); }
};

// Qt asks the factory about objects of other classes too; null leaves those to other factories.
QAccessibleInterface* ScreenFactory(const QString&, QObject* object) {
    auto* view = qobject_cast<ScreenView*>(object);
    return view ? new ScreenAccessible(view) : nullptr;
}

void Tell(QAccessibleEvent&& event) { QAccessible::updateAccessibility(&event); }

}  // namespace

void InstallScreenAccessible() { QAccessible::installFactory(ScreenFactory); }

// The label is a child of the view, which deletes it.
ScreenReading::ScreenReading(ScreenView* v) : view(v), status(new StatusLabel(v)) {}

ScreenReading::~ScreenReading() = default;

const ScreenText& ScreenReading::Shown() const { return notices.Shown(); }

void ScreenReading::Painted() {
    const ScreenNotices::Notice notice = notices.Painted(*pApp, QAccessible::isActive());
    const QString statusText = QString::fromStdString(StatusRowReading(*pApp));  // its file names are UTF-8
    const ScreenGeometry& geometry = pApp->Geometry();
    status->setGeometry(0, geometry.StatusRowY(), view->width(), geometry.RowHeight());
    if (status->text() != statusText) status->setText(statusText);
    const TextChange& output = notice.output;
    const ScreenText& shown = notices.Shown();
    if (!output.scrolled.empty()) Tell(QAccessibleTextRemoveEvent(view, 0, Text(output.scrolled)));
    if (!output.removed.empty()) Tell(QAccessibleTextRemoveEvent(view, output.at, Text(output.removed)));
    if (!output.inserted.empty()) Tell(QAccessibleTextInsertEvent(view, output.at, Text(output.inserted)));
    if (notice.caretMoved) Tell(QAccessibleTextCursorEvent(view, shown.caret));
    if (notice.selectionMoved) Tell(QAccessibleTextSelectionEvent(view, shown.selectionStart, shown.selectionEnd));
}

}  // namespace qtui
