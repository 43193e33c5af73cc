#include "tests/support/print_dialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>

namespace zxtest {

QAbstractButton* printOptionsButton(const QDialog& chooser) {
    const auto* buttons = chooser.findChild<QDialogButtonBox*>();
    if (!buttons) return nullptr;
    for (QAbstractButton* b : buttons->buttons()) {
        if (buttons->buttonRole(b) == QDialogButtonBox::ResetRole) return b;
    }
    return nullptr;
}

}  // namespace zxtest
