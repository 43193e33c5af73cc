/*
 * Adds the receipt's trailing rows to AUX_MV_CPTE for the current user (gSeccionIni): the other
 * applications printed with this voucher, blank padding rows up to a page's item count, and extra
 * copies of the rows. Rows are keyed by TC, the Sucursal+Numero+Letra id and the user. Each
 * statement runs through the shared step runner, and every loop also stops once step.left() is
 * true, so work after a failed step is skipped. Copias duplicates only rows of TIPO "1", so rows
 * written after it are not copied; OtrasAplicaciones also adds its amounts to TotalMediosPago.
 */
#include "receipts/recibo.h"

#include "core/formats.h"
#include "core/globals.h"
#include "db/db_dll.h"
#include "db/sql_text.h"
#include "platform/vb/conversions.h"
#include "platform/vb/strings.h"
#include "platform/vendrix/clsutil.h"

namespace IMP_Recibos {

using ModGlobal::gSeccionIni;

// Lists the MV_APLICACION rows printed under this receipt (TC_PRINT is the four-character type
// from TC4, IDCOMPROBANTE_PRINT the id) whose own type is admitted for the receipt's type. Each
// becomes a TIPO "1" row: its type in COLUMNA4, type and id in COLUMNA6, formatted amount in
// COLUMNA8. CB, CBCT and CBFP admit four types; PG, OPG and PGFP admit the nine in the second
// list.
void ReciboPagoCobranza::OtrasAplicaciones() {
    const QString ID = IdComprobante();
    // Keeps the receipt's own application rows out. Type and number are compared apart: the
    // server's comparison of texts ignores the blanks a stored type is padded with, which a
    // joined text would keep.
    const QString X = QStringLiteral(" AND NOT (TC = '") + sqltext::comillas(vb::Trim(TC)) +
                      QStringLiteral("' AND IDCOMPROBANTE = '") + sqltext::comillas(ID) +
                      QStringLiteral("')");
    const QString F = CondicionCuenta();
    QString K;
    const QString tipo = vb::Trim(TC);
    if (vb::IsOneOf(tipo, {"CB", "CBCT", "CBFP"})) {
        // K begins with a quote because it closes the IDCOMPROBANTE_PRINT text of the query; the
        // account condition F and the exclusion X follow it.
        K = QStringLiteral("' AND (TC = 'NC' OR TC = 'CB' OR TC = 'CBCT' OR TC = 'CBFP') ");
    } else if (vb::IsOneOf(tipo, {"PG", "OPG", "PGFP"})) {
        K = QStringLiteral(
            "' AND (TC = 'NCC' OR TC = 'NCCP' OR TC = 'ND' OR TC = 'FC'  OR TC = 'PG' OR "
            "TC = 'OPG' OR TC = 'CJA' OR TC = 'CC' OR TC = 'RC') ");
    }
    // An empty K means the receipt's type is none of the six, so no query runs and only the close
    // below is reached.
    if (!K.isEmpty()) {
        step([&] {
            gDB().AbrirRecordset(QStringLiteral("SELECT * FROM MV_APLICACION WHERE TC_PRINT = '") +
                                     sqltext::comillas(TC4()) +
                                     QStringLiteral("' AND IDCOMPROBANTE_PRINT = '") +
                                     sqltext::comillas(ID) + K + F + X +
                                     QStringLiteral(" ORDER BY IDCOMPROBANTE_PRINT"),
                                 rsOtrasAplicaciones, nullptr, ado::adOpenForwardOnly,
                                 ado::adLockReadOnly, -1, true);
        });
        // bof starts true so that, if the Bof step fails, the loop is never entered.
        bool bof = true;
        step([&] { bof = rsOtrasAplicaciones.Bof(); });
        if (!bof) step([&] { rsOtrasAplicaciones.MoveFirst(); });
        // Three exits: an empty list, any failed step (so a failing MoveNext cannot loop forever),
        // or the end of the rows, or a failed EOF test, through hayFila.
        while (!bof && !step.left() && hayFila(rsOtrasAplicaciones)) {
            // Each row starts from an empty filaAux so that no column of the previous row carries
            // over.
            step([&] { filaAux = {}; });
            asigna(QStringLiteral("USUARIO"), gSeccionIni);
            asigna(QStringLiteral("TC"), TC);
            asigna(QStringLiteral("IDCOMPROBANTE"), ID);
            asigna(QStringLiteral("IDCOMPLEMENTO"), QStringLiteral("0"));
            asigna(QStringLiteral("TIPO"), QStringLiteral("1"));
            step([&] {
                asigna(QStringLiteral("COLUMNA4"), rsOtrasAplicaciones[QStringLiteral("TC")]);
            });
            step([&] {
                asigna(
                    QStringLiteral("COLUMNA6"),
                    gUtil().NuloAVacio(rsOtrasAplicaciones[QStringLiteral("TC")]) + u' ' +
                        gUtil().NuloAVacio(rsOtrasAplicaciones[QStringLiteral("IdComprobante")]));
            });
            step([&] {
                // The stored amount, so a Null amount is an error here.
                const vb::Currency importe = gUtil().ValorNumerico(
                    vb::CStr(rsOtrasAplicaciones[QStringLiteral("Importe")]));
                asigna(QStringLiteral("COLUMNA8"),
                       ModGlobal::FmtMoneda(vb::CStr(importe), -1, false));
            });
            // Here a Null amount is read as empty text before ValorNumerico, unlike the COLUMNA8
            // step above.
            step([&] {
                TotalMediosPago =
                    TotalMediosPago + gUtil().ValorNumerico(gUtil().NuloAVacio(
                                          rsOtrasAplicaciones[QStringLiteral("Importe")]));
            });
            asigna(QStringLiteral("COLUMNA10"), QStringLiteral("   1"));
            GrabaFilaAux();
            step([&] { rsOtrasAplicaciones.MoveNext(); });
        }
    }
    // Reached on every path, including when no query was opened.
    gDB().CierraRecordset(rsOtrasAplicaciones);
}

// Counts this receipt's rows for the user in AUX_MV_CPTE and, when there are fewer than
// ItemsPorPagina, inserts blank TIPO "1" rows (COLUMNA4 of two blanks) up to that count. Example:
// ItemsPorPagina 10 and 7 rows give 3 inserts; 10 or more rows give none. ItemsPorPagina of -1
// skips padding.
void ReciboPagoCobranza::FilasDeRelleno() {
    if (ItemsPorPagina == -1 || step.left()) return;
    const QString ID = IdComprobante();
    std::int32_t R = 0;
    step([&] {
        gDB().AbrirRecordset(
            QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TC = '") +
                sqltext::comillas(TC) + QStringLiteral("' AND IDCOMPROBANTE = '") +
                sqltext::comillas(ID) + QStringLiteral("' AND USUARIO = '") +
                sqltext::comillas(gSeccionIni) + u'\'',
            rsCantidad, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
    });
    // If the count step fails, R stays 0, and the next line then treats the receipt as having
    // nothing to pad.
    step([&] { R = vb::CLng(rsCantidad.Fields(0L).Value()); });
    gDB().CierraRecordset(rsCantidad);
    // A receipt with no rows at all gets no padding rows.
    if (R >= ItemsPorPagina || R == 0) return;
    const QString fila = QStringLiteral(
                             " INSERT INTO AUX_MV_CPTE (TC,IDCOMPROBANTE,IDCOMPLEMENTO, "
                             "USUARIO,COLUMNA4,TIPO) VALUES ('") +
                         sqltext::comillas(TC) + QStringLiteral("','") + sqltext::comillas(ID) +
                         QStringLiteral("',0,'") + sqltext::comillas(gSeccionIni) +
                         QStringLiteral("','  ','1')");
    // A lost connection is restored as for the receipt's other rows.
    for (std::int32_t i = 1; i <= ItemsPorPagina - R && !step.left(); ++i)
        step([&] { gDB().EjecutaEscritura([&] { gDB().gCnn.Execute(fila, nullptr, -1); }); });
}

// For copy numbers 2 through CopiasPorPagina, one INSERT ... SELECT per copy duplicates the
// receipt's TIPO "1" rows for this user. Example: CopiasPorPagina 3 adds one set with TIPO "2" and
// one with TIPO "3"; a value of 1 or less adds nothing.
void ReciboPagoCobranza::Copias() {
    if (CopiasPorPagina <= 1 || step.left()) return;
    // The copy number goes into TIPO; the first copy's rows are the ones of TIPO "1", so a
    // later copy never repeats an earlier copy's rows.
    const QString desde = QStringLiteral(" FROM AUX_MV_CPTE WHERE IDCOMPROBANTE = '") +
                          sqltext::comillas(IdComprobante()) + QStringLiteral("' AND TC = '") +
                          sqltext::comillas(TC) + QStringLiteral("' AND USUARIO = '") +
                          sqltext::comillas(gSeccionIni) + QStringLiteral("' AND TIPO = '1' ");
    // The loop stops at the first failed step, so no copy is written after a failed insert.
    for (std::int32_t n = 2; n <= CopiasPorPagina && !step.left(); ++n) {
        step([&] {
            const QString copia =
                QStringLiteral(
                    " INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, SECCION, IDCOMPROBANTE, "
                    "IDCOMPLEMENTO, COLUMNA1, COLUMNA2, COLUMNA3, COLUMNA4, COLUMNA5, COLUMNA6, "
                    "COLUMNA7, COLUMNA8, ENCABEZADO, PIEDEPAGINA, COLUMNA9, COLUMNA10, COLUMNA11)"
                    " SELECT TC, USUARIO, '") +
                QString::number(n) +
                QStringLiteral(
                    "', Seccion, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1, COLUMNA2, "
                    "COLUMNA3,  COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7,  COLUMNA8, "
                    "Encabezado, PieDePagina, COLUMNA9,  COLUMNA10, COLUMNA11") +
                desde;
            gDB().EjecutaEscritura([&] { gDB().gCnn.Execute(copia, nullptr, -1); });
        });
    }
}

}  // namespace IMP_Recibos
