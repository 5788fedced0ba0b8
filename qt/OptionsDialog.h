// The options dialog on Qt: its groups and fields built from the options' table, OK checked before it
// closes, and the CA file's chooser.
#pragma once

#include <QDialog>
#include <array>

#include "base/Platform.h"

class QPushButton;

namespace qtui {

// Results: 1 OK (also Enter), 2 Cancel, Escape and the close box.
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(QWidget* owner, const plat::OptionsCheck& check);

    void SetFields(const plat::OptionTexts& fields);
    plat::OptionTexts Fields() const;
    QWidget* FieldWidget(int field) const { return widgets[static_cast<std::size_t>(field)]; }

protected:
    void closeEvent(QCloseEvent* event) override;

public slots:
    void reject() override;

private:
    void Accept();
    void BrowseCaFile();

    plat::OptionsCheck check;
    std::array<QWidget*, plat::OPTION_COUNT> widgets{};
    QPushButton* browse = nullptr;
};

}  // namespace qtui
