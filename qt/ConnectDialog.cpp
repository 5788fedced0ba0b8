// The connect dialog on Qt, and the seam's RunConnectDialog that shows it modally.
#include "qt/ConnectDialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>

#include "qt/MainWindow.h"
#include "shell/ConnectDialog.h"

namespace qtui {

namespace {

// These codes travel through done() to exec() and out of RunConnectDialog unchanged, and only
// RESULT_OK makes that function write the fields back to its caller.
constexpr int RESULT_CLOSE = 0;
constexpr int RESULT_OK = 1;
constexpr int RESULT_CANCEL = 2;

// Dialog units: a quarter of the average letter width across, an eighth of the text height down.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        QFontMetrics metrics(font);
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // Adding 26, half of 52, rounds the average to the nearest pixel instead of down: a width
        // of 390 gives 416 / 52 = 8, where plain division would give 7.
        baseX = (metrics.horizontalAdvance(letters) + 26) / 52;
        baseY = metrics.height();
    }
    QRect Rect(int x, int y, int w, int h) const {
        // Each product is formed before its division, so the fraction is lost only once: with
        // baseX 7, x = 7 gives 49 / 4 = 12, while 7 * (7 / 4) would give 7.
        return QRect(x * baseX / 4, y * baseY / 8, w * baseX / 4, h * baseY / 8);
    }

private:
    int baseX;
    int baseY;
};

QLabel* Label(QWidget* parent, const char* text, Qt::Alignment align, const QRect& where) {
    // The parent widget owns and deletes the label, as it does the fields and buttons made below.
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setAlignment(align | Qt::AlignTop);
    label->setGeometry(where);
    return label;
}

QLineEdit* Field(QWidget* parent, const char* name, const QRect& where) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setMaxLength(ConnectDialog::MAX_FIELD);
    field->setGeometry(where);
    return field;
}

QPushButton* Button(QWidget* parent, const char* text, const char* name, const QRect& where) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(where);
    return button;
}

std::string FieldText(const QLineEdit* field) {
    // setMaxLength counts UTF-16 units, but this string is UTF-8, so the limit is applied again in
    // bytes: 200 two-byte letters pass the field as 400 bytes and are cut to 255 here.
    return field->text().toStdString().substr(0, ConnectDialog::MAX_FIELD);
}

// The host field: typed as a line, or chosen from the list. Nothing typed goes into the list, and
// nothing typed is completed from it; Enter in it reaches the dialog, which takes it as OK.
QComboBox* HostField(QWidget* parent, const QRect& where) {
    auto* field = new QComboBox(parent);
    field->setObjectName(QStringLiteral("1000"));
    field->setEditable(true);
    field->setInsertPolicy(QComboBox::NoInsert);
    field->setCompleter(nullptr);
    field->lineEdit()->setMaxLength(ConnectDialog::MAX_FIELD);
    field->setGeometry(where);
    return field;
}

}  // namespace

ConnectDialog::ConnectDialog(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("pelorin - connect"));
    DialogUnits du(font());
    Label(this, "Enter telnet server to which I should connect.", Qt::AlignLeft, du.Rect(7, 7, 173, 14));
    Label(this, "Hostname:", Qt::AlignRight, du.Rect(11, 31, 65, 8));
    host = HostField(this, du.Rect(82, 30, 87, 12));
    // Choosing a connection fills the fields; the check box first, as its port follows it.
    connect(host, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(choices.size())) return;
        const plat::ConnectChoice& choice = choices[static_cast<std::size_t>(index)];
        host->setEditText(QString::fromStdString(choice.host));
        secure->setChecked(choice.secure);
        port->setText(QString::fromStdString(choice.port));
    });
    Label(this, "Port:", Qt::AlignRight, du.Rect(35, 45, 41, 9));
    port = Field(this, "1001", du.Rect(82, 44, 26, 12));
    port->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), port));
    secure = new QCheckBox(QString::fromLatin1(SECURE_TEXT), this);
    secure->setObjectName(QStringLiteral("1002"));
    secure->setGeometry(du.Rect(114, 45, 66, 10));
    connect(secure, &QCheckBox::toggled, this,
            [this](bool on) { port->setText(QString::fromStdString(PortForTls(FieldText(port), on))); });
    ok = Button(this, "OK", "1", du.Rect(34, 74, 50, 14));
    cancel = Button(this, "Cancel", "2", du.Rect(107, 74, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { Accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(RESULT_CANCEL); });
    setTabOrder(host, port);
    setTabOrder(port, secure);
    setTabOrder(secure, ok);
    setTabOrder(ok, cancel);
    setFixedSize(du.Rect(0, 0, 187, 95).size());
    host->setFocus();
}

void ConnectDialog::SetChoices(const std::vector<plat::ConnectChoice>& list) {
    choices = list;
    host->clear();
    for (const plat::ConnectChoice& choice : choices) host->addItem(QString::fromStdString(choice.text));
    // The open list as wide as its widest connection where the field is narrower.
    QAbstractItemView* view = host->view();
    view->setMinimumWidth(view->sizeHintForColumn(0) + 2 * view->frameWidth() +
                          view->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// The current connection of the list first, as it puts its own text into the field.
void ConnectDialog::SetFields(const std::string& hostText, const std::string& portText, bool tls) {
    host->setCurrentIndex(ChoiceOfFields(choices, hostText, portText, tls));
    host->setEditText(QString::fromStdString(hostText));
    secure->setChecked(tls);
    port->setText(QString::fromStdString(portText));
    host->lineEdit()->selectAll();  // what is typed replaces the host
}

std::string ConnectDialog::Host() const { return FieldText(host->lineEdit()); }

std::string ConnectDialog::Port() const { return FieldText(port); }

bool ConnectDialog::Secure() const { return secure->isChecked(); }

// OK closes the dialog unless the host is missing or a port lies outside its range: then the box says
// so and the field that holds it is selected.
void ConnectDialog::Accept() {
    const ConnectProblem problem = ConnectFieldsProblem(Host(), Port());
    if (problem.field == ConnectField::None) {
        done(RESULT_OK);
        return;
    }
    QMessageBox::critical(this, windowTitle(), QString::fromLatin1(problem.text));
    QLineEdit* field = problem.field == ConnectField::Host ? host->lineEdit() : port;
    field->setFocus();
    field->selectAll();
}

// Escape, like Cancel.
void ConnectDialog::reject() { done(RESULT_CANCEL); }

// The close box.
void ConnectDialog::closeEvent(QCloseEvent* event) {
    // The base class would turn a close into reject(), which here reports Cancel; ending the
    // dialog directly keeps the close box's own result.
    done(RESULT_CLOSE);
    event->accept();
}

}  // namespace qtui

int plat::RunConnectDialog(WindowHandle owner, std::string& host, std::string& port, bool& secure,
                           const std::vector<ConnectChoice>& choices) {
    qtui::ConnectDialog dialog(owner && owner->main ? owner->main : nullptr);
    dialog.SetChoices(choices);
    dialog.SetFields(host, port, secure);
    int result = dialog.exec();
    if (result == qtui::RESULT_OK) {
        host = dialog.Host();
        port = dialog.Port();
        secure = dialog.Secure();
    }
    return result;
}
