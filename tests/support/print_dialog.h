#pragma once

class QAbstractButton;
class QDialog;

namespace zxtest {

// The button of Qt's print dialog that opens and closes its options ("Opciones >>"), the one
// of its button box that resets; none when the dialog has no such button.
QAbstractButton* printOptionsButton(const QDialog& chooser);

}  // namespace zxtest
