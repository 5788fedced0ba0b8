// The connect dialog: host and port fields, the TLS check box, OK and Cancel, laid out on the
// dialog-unit grid.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qtui {

// Results: 1 OK (also Enter), 2 Cancel (also Escape), 0 the close box.
class ConnectDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectDialog(QWidget* owner);

    void SetFields(const std::string& host, const std::string& port, bool secure);
    std::string Host() const;
    std::string Port() const;
    bool Secure() const;

    static constexpr int MAX_FIELD = 255;

protected:
    void closeEvent(QCloseEvent* event) override;

public slots:
    void reject() override;

private:
    void Accept();

    QLineEdit* host;
    QLineEdit* port;
    QCheckBox* secure;
    QPushButton* ok;
    QPushButton* cancel;
};

}  // namespace qtui
