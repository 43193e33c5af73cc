#include "send/registro.h"

#include "core/errordialog.h"
#include "core/globals.h"
#include "db/db_dll.h"
#include "db/row_writer.h"
#include "db/sql_builders.h"
#include "platform/vb/conversions.h"
#include "platform/vb/steps.h"
#include "platform/vb/strings.h"
#include "platform/vendrix/clsutil.h"

#include <QPair>

namespace send {

QStringList gSeleccionMultiple{QString()};

void RegistrarEnvio(const DialogoEnvio& d, bool HayError, const QString& TextoError,
                    const QString& CodigoActivador, bool esWhatsapp) {
    const auto texto = [&](const char* campo) { return d.Texto(QString::fromLatin1(campo)); };
    QString para;
    if (esWhatsapp) {
        para = d.ParaWhatsapp();
        for (const char* signo : {" ", "-", "/"}) para.remove(QString::fromLatin1(signo));
        para = gUtil().LimpiaTexto(para);
    }
    const QString usuario = ModGlobal::gUsuarioLogeado;
    // The columns in the order the log has always been written.
    const QList<QPair<QString, std::function<vb::Variant()>>> columnas = {
        {"De", [&] { return vb::Variant(esWhatsapp ? usuario : texto("De")); }},
        {"Para", [&] { return vb::Variant(esWhatsapp ? para : texto("Para")); }},
        {"Asunto",
         [&] {
             return vb::Variant(esWhatsapp ? QStringLiteral("Enviado Via Whatsapp")
                                           : texto("Asunto"));
         }},
        {"Mensaje",
         [&] { return vb::Variant(esWhatsapp ? d.MensajeWhatsapp() : texto("Mensaje")); }},
        {"adjunto", [&] { return vb::Variant(esWhatsapp ? QString() : d.Adjuntos()); }},
        {"CodigoActivador", [&] { return vb::Variant(CodigoActivador); }},
        {"FechaHora", [&] { return vb::Variant(ModGlobal::FechaServidor()); }},
        {"Usuario", [&] { return vb::Variant(usuario); }},
        {"TC", [&] { return vb::Variant(d.TC); }},
        {"IdComprobante", [&] { return vb::Variant(d.IdComprobante); }},
        {"Status", [&] { return vb::Variant(HayError ? TextoError : QStringLiteral("OK")); }},
        {"Cuenta", [&] { return vb::Variant(d.Cuenta); }},
        {"CuentaEmail",
         [&] {
             return vb::Variant(esWhatsapp ? QStringLiteral("Whatsapp") : d.CuentaEnvio.Usuario);
         }},
        {"Tipo", [&] { return vb::Variant(QStringLiteral("E")); }},
    };

    vb::Steps paso([](const vb::VbError& e) { return ModGlobal::ManejaError(e); });
    filas::Fila fila;
    for (const auto& [nombre, valor] : columnas)
        paso([&, nombre = nombre, valor = valor] { fila.pon(nombre, valor()); });
    // Each text cut to its column as the database defines it: a long list of recipients, a
    // long subject or a server's long error text must not cost the record of the send.
    paso([&] { filas::graba(gDB(), QStringLiteral("v_ma_emailmov"), fila); });
}

void ActualizaContestado(const QString& Usuario, const QString& UIDL, const QString&) {
    if (vb::Trim(UIDL).isEmpty()) return;
    gDB().EjecutaConsultaSQL(
        QStringLiteral("Update V_MA_EMAILMOV set STATUS='HTML',contestadopor=") +
        vb::CStr(gDB().SQLValue(vb::Trim(Usuario), QStringLiteral("'"))) +
        QStringLiteral(" where uidl=") + vb::CStr(gDB().SQLValue(UIDL, QStringLiteral("'"))));
}

}  // namespace send
