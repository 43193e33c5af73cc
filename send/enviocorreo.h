#pragma once

#include "send/dialogoenvio.h"
#include "send/registro.h"

// The e-mail send of the send dialog.
namespace send {

// Sends the dialog's message: remembers it for next time, connects once with the dialog's
// account, sends one mail per recipient of "Para" (or of the multi-select list) with the
// attached files, logs each mail, tells the operator, and unloads the dialog when it was
// opened for the operator and every mail went; a failed mail leaves it open and not done.
// A login goes only over an encrypted connection. However it ends, the send button is
// enabled again and the pointer is the default one. While a send runs (the interface keeps
// its events meanwhile, and those that waited are taken before it ends), another one is
// refused. The result is false (nothing reads it).
bool EnviarPyMail(DialogoEnvio& dialogo);

// The send log's row of the mail the dialog holds now, as the mail goes: its sender, the
// recipient or recipients of "Para", the subject, the message and the attachments, the
// dialog's voucher and account, the sending account's login; Status "OK".
FilaEnvio FilaDeCorreo(const DialogoEnvio& dialogo);

// One send at a time on a dialog, by e-mail or WhatsApp: while it lives the dialog counts a send
// as running (DialogoEnvio::EnvioEnCurso), unless one ran already, and then `obtenido()` is
// false and it marks nothing.
class UnEnvioALaVez {
public:
    explicit UnEnvioALaVez(DialogoEnvio& dialogo);
    ~UnEnvioALaVez();
    UnEnvioALaVez(const UnEnvioALaVez&) = delete;
    UnEnvioALaVez& operator=(const UnEnvioALaVez&) = delete;

    bool obtenido() const { return obtenido_; }
    // The operator's input that waited for the interface during the send (a press made while
    // the program was busy) reaches the dialog now, while the send still runs: a press of the
    // send key or button does nothing, where it would start the same send again afterwards.
    void atiendeEntradaPendiente();

private:
    DialogoEnvio& dialogo_;
    bool obtenido_ = false;
};

// Asks the send running on the dialog to stop: no further mail goes, the one on its way is
// abandoned at whatever stage it is, and the log says the mail whose acceptance the server
// never confirmed was cancelled.
// False when no send runs.
bool CancelaEnvio(DialogoEnvio& dialogo);

}  // namespace send
