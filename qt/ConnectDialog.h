// The connect dialog: the host field with its list of connections, the port field, the TLS check
// box, OK and Cancel, laid out on the dialog-unit grid.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "base/Platform.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace qtui {

// Results: 1 OK (also Enter), 2 Cancel (also Escape), 0 the close box.
class ConnectDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectDialog(QWidget* owner);

    // The host field's list; choosing one of them fills the fields.
    void SetChoices(const std::vector<plat::ConnectChoice>& list);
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

    QComboBox* host;
    QLineEdit* port;
    QCheckBox* secure;
    QPushButton* ok;
    QPushButton* cancel;
    std::vector<plat::ConnectChoice> choices;
};

}  // namespace qtui
