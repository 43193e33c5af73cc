/*
 * Builds the selection formula of the error-log report from the operator's ranges over AUX_ERR,
 * then runs the report through the shared clsReporte. When the destination is a file, it hands the
 * file named in gArchivoInformeMail to the send dialog and deletes it afterwards. Both the
 * invalid-range return and the normal end set CodigoFinal to 20.
 */
#include "report/generainforme.h"

#include "core/config.h"
#include "core/errordialog.h"
#include "core/globals.h"
#include "platform/ui/operator.h"
#include "platform/vb/steps.h"
#include "platform/vendrix/clsreporte.h"
#include "report/serviciosenvio.h"
#include "report/reportes.h"

#include <QFile>
#include <QFileInfo>

namespace ModGlobal {

// Set by the form before a "MENSAJE" run; read here to check the written file, send it and remove
// it.
QString gArchivoInformeMail;

}  // namespace ModGlobal

namespace report {

namespace {

// ADO type codes. They choose how each range is written into the formula: adChar as quoted,
// trimmed text; adDate as a date value; adDouble through tonumber.
constexpr std::int16_t adDouble = 5;
constexpr std::int16_t adDate = 7;
constexpr std::int16_t adChar = 129;

FiltroRango rango(const QString& campo, std::int16_t tipo, const QString& desde,
                  const QString& hasta) {
    FiltroRango f;
    f.Campo = campo;
    f.Tipo = tipo;
    f.Desde = desde;
    f.Hasta = hasta;
    return f;
}

}  // namespace

// ArmaFormulaSeleccion reports only the first invalid range, in this order: user, date,
// workstation, error number.
QList<FiltroRango> FiltrosInforme(const RangosInforme& r) {
    return {
        rango(QStringLiteral("{AUX_ERR.USUARIO}"), adChar, r.UsuarioDesde, r.UsuarioHasta),
        rango(QStringLiteral("{AUX_ERR.fecha}"), adDate, r.FechaDesde, r.FechaHasta),
        rango(QStringLiteral("{AUX_ERR.PC}"), adChar, r.PcDesde, r.PcHasta),
        rango(QStringLiteral("{AUX_ERR.ERROR}"), adDouble, r.ErrorDesde, r.ErrorHasta),
    };
}

void GeneraInforme(const RangosInforme& rangos, const QString& asunto) {
    clsReporte& reporte = gReporte();
    QString formula;
    QString mensaje;
    // On a fault, formula is left as it was and only mensaje is filled, so mensaje alone decides.
    ModGlobal::ArmaFormulaSeleccion(FiltrosInforme(rangos), formula, &mensaje);
    if (!mensaje.isEmpty()) {
        ui::op().msgBox(mensaje, vb::vbOKOnly, QStringLiteral("Atención"));
        reporte.CodigoFinal = 20;
        return;
    }

    vb::Steps paso(ModGlobal::manejaError(QStringLiteral("GeneraInforme")));
    QString empresa;
    QString archivo;
    // Becomes true only after EjecutaReporte returns inside its step; a failed run leaves it
    // false.
    bool corrio = false;
    paso([&] {
        empresa = QStringLiteral("Nombreempresa = '") + ModGlobal::Cfg(QStringLiteral("NOMBRE")) +
                  QStringLiteral("'");
    });
    paso([&] {
        reporte.Opcion3 = true;
        reporte.Opcion1 = false;
        reporte.Opcion2 = true;
    });
    paso([&] { archivo = ModGlobal::NombreReporte(QStringLiteral("AUX_ERR")); });
    paso([&] {
        reporte.EjecutaReporte(archivo, {QString()}, formula, ModGlobal::gConexionReporte,
                               {empresa, QString(), QString(), QString(), QString()});
        corrio = true;
    });
    const bool aArchivo = reporte.Destino == reporte.DestinoArchivo();
    // A run that failed has already been told; no send dialog follows it.
    if (corrio && aArchivo) {
        paso([&] {
            const QFileInfo escrito(ModGlobal::gArchivoInformeMail);
            // A missing or empty file is reported and the send dialog skipped; the file is still
            // removed below.
            if (!escrito.isFile() || escrito.size() == 0) {
                ui::op().msgBox(QStringLiteral("No se generó el archivo del informe ") +
                                    ModGlobal::gArchivoInformeMail,
                                vb::vbExclamation, QStringLiteral("Atención"));
                return;
            }
            MuestraEnviar(ModGlobal::gArchivoInformeMail, asunto);
        });
    }
    // The temporary report file is of no use once the dialog is closed.
    if (aArchivo && !ModGlobal::gArchivoInformeMail.isEmpty())
        QFile::remove(ModGlobal::gArchivoInformeMail);
    reporte.CodigoFinal = 20;
}

}  // namespace report
