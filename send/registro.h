#pragma once

#include "send/dialogoenvio.h"

#include <QString>

// The send log (v_ma_emailmov): one row for every message the send dialog sends.
namespace send {

// The row of one send, filled by the road that sent (the mail and the WhatsApp paths each know
// what they sent).
struct FilaEnvio {
    QString De;
    QString Para;
    QString Asunto;
    QString Mensaje;
    QString adjunto;
    QString CodigoActivador;
    QString TC;
    QString IdComprobante;
    QString Status;  // "OK", or the failure's text
    QString Cuenta;
    QString CuentaEmail;
};

// Writes a send's row through the row writer, each text cut to its column: with the database
// server's time, the logged user and the kind "E". A failure goes to the central error dialog;
// it never undoes the send.
void Registra(const FilaEnvio& fila);

// The dialog's method of the same name: writes the row of the mail the dialog holds now, or of
// its WhatsApp message when `esWhatsapp`, as each road fills it; Status "OK", or `TextoError`
// when `HayError`.
void RegistrarEnvio(const DialogoEnvio& dialogo, bool HayError, const QString& TextoError,
                    const QString& CodigoActivador, bool esWhatsapp);

// Marks the logged mail with that UIDL as answered by `Usuario`; nothing for a blank UIDL.
void ActualizaContestado(const QString& Usuario, const QString& UIDL, const QString& CuentaEmail);

}  // namespace send
