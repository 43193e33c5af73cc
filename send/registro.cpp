#include "send/registro.h"

#include "core/errordialog.h"
#include "core/globals.h"
#include "db/db_dll.h"
#include "db/row_writer.h"
#include "db/sql_builders.h"
#include "platform/vb/conversions.h"
#include "platform/vb/steps.h"
#include "platform/vb/strings.h"
#include "send/enviocorreo.h"
#include "send/whatsapp.h"

namespace send {

QStringList gSeleccionMultiple{QString()};

void Registra(const FilaEnvio& f) {
    vb::Steps paso([](const vb::VbError& e) { return ModGlobal::ManejaError(e); });
    // The columns in the order the log has always been written.
    filas::Fila fila = {{QStringLiteral("De"), f.De},
                        {QStringLiteral("Para"), f.Para},
                        {QStringLiteral("Asunto"), f.Asunto},
                        {QStringLiteral("Mensaje"), f.Mensaje},
                        {QStringLiteral("adjunto"), f.adjunto},
                        {QStringLiteral("CodigoActivador"), f.CodigoActivador}};
    paso([&] { fila.pon(QStringLiteral("FechaHora"), ModGlobal::FechaServidor()); });
    fila.pon(QStringLiteral("Usuario"), ModGlobal::gUsuarioLogeado)
        .pon(QStringLiteral("TC"), f.TC)
        .pon(QStringLiteral("IdComprobante"), f.IdComprobante)
        .pon(QStringLiteral("Status"), f.Status)
        .pon(QStringLiteral("Cuenta"), f.Cuenta)
        .pon(QStringLiteral("CuentaEmail"), f.CuentaEmail)
        .pon(QStringLiteral("Tipo"), QStringLiteral("E"));
    // Each text cut to its column as the database defines it: a long list of recipients, a
    // long subject or a server's long error text must not cost the record of the send.
    paso([&] { filas::graba(gDB(), QStringLiteral("v_ma_emailmov"), fila); });
}

void RegistrarEnvio(const DialogoEnvio& d, bool HayError, const QString& TextoError,
                    const QString& CodigoActivador, bool esWhatsapp) {
    FilaEnvio fila = esWhatsapp ? FilaDeWhatsapp(d) : FilaDeCorreo(d);
    fila.CodigoActivador = CodigoActivador;
    if (HayError) fila.Status = TextoError;
    Registra(fila);
}

void ActualizaContestado(const QString& Usuario, const QString& UIDL, const QString&) {
    if (vb::Trim(UIDL).isEmpty()) return;
    gDB().EjecutaConsultaSQL(
        QStringLiteral("Update V_MA_EMAILMOV set STATUS='HTML',contestadopor=") +
        vb::CStr(gDB().SQLValue(vb::Trim(Usuario), QStringLiteral("'"))) +
        QStringLiteral(" where uidl=") + vb::CStr(gDB().SQLValue(UIDL, QStringLiteral("'"))));
}

}  // namespace send
