#include "voucherdata/work_table_build.h"

#include "db/db_dll.h"
#include "db/sql_text.h"
#include "platform/qr/pyqr.h"
#include "platform/ui/operator.h"
#include "platform/vb/app.h"
#include "platform/vb/strings.h"
#include "platform/vendrix/clssistema.h"
#include "platform/vendrix/clsutil.h"

namespace voucherdata {

QString WorkTableBuild::station() {
    return gSistema().NombreMaquina() + u'|' + gSistema().NombreUsuario();
}

bool WorkTableBuild::typeIs(const char* tipo) const {
    return vb::Trim(TC).compare(QLatin1String(tipo), Qt::CaseInsensitive) == 0;
}

void WorkTableBuild::openRead(const QString& sql, ado::Recordset& rs) {
    gDB().AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
}

bool WorkTableBuild::atEnd(const ado::Recordset& rs) {
    try {
        return rs.Eof();
    } catch (const vb::VbError&) {
        return true;
    }
}

QString WorkTableBuild::field(const ado::Recordset& rs, const char* name) {
    return gUtil().NuloAVacio(rs[QString::fromLatin1(name)]);
}

QString WorkTableBuild::quoted(const QString& text) {
    return u'\'' + sqltext::comillas(text) + u'\'';
}

vb::ErrorHandler WorkTableBuild::stageHandler() {
    return [](const vb::VbError& e) -> int {
        return e.Number == qr::Fail ? vb::vbAbort : vb::vbIgnore;
    };
}

filas::Fila WorkTableBuild::stationRows() const {
    return {{QStringLiteral("USUARIO"), vb::Trim(station())},
            {QStringLiteral("TC"), gUtil().Rellena(TC, 4)},
            {QStringLiteral("IDCOMPROBANTE"), idComprobante()},
            {QStringLiteral("IDCOMPLEMENTO"), IdComplemento}};
}

void WorkTableBuild::execute(const QString& sql) {
    gDB().EjecutaConsultaSQL(sql);
}

void WorkTableBuild::execute(const filas::Sentencia& sentencia) {
    try {
        filas::ejecuta(gDB(), sentencia);
    } catch (const vb::VbError&) {
        // As the statement runner does: the errors stay on the connection for the caller.
    }
}

filas::Fila WorkTableBuild::keyRow(const QString& tipo) const {
    return {{QStringLiteral("Usuario"), station()},
            {QStringLiteral("TC"), TC},
            {QStringLiteral("IdComprobante"), idComprobante()},
            {QStringLiteral("IdComplemento"), IdComplemento},
            {QStringLiteral("Tipo"), tipo}};
}

void WorkTableBuild::startRow(const QString& tipo) {
    fila_ = keyRow(tipo);
}

void WorkTableBuild::pair(const QString& campo, const vb::Variant& valor) {
    fila_.pon(campo, valor);
}

void WorkTableBuild::pair(vb::Steps& paso, const QString& campo,
                          const std::function<vb::Variant()>& valor) {
    paso([&] { pair(campo, valor()); });
}

void WorkTableBuild::insertRow() {
    execute(filas::inserta(gDB(), QStringLiteral("AUX_MV_CPTE"), fila_));
}

void WorkTableBuild::showInsertError() {
    const ado::Errors& errores = gDB().gCnn.errors();
    if (errores.Count() > 0)
        ui::op().msgBox(errores.Item(0).Description, vb::vbOKOnly, vb::App().Title);
}

void WorkTableBuild::amountInWords() {
    vb::Steps paso(stageHandler());
    // The stored text begins with one blank.
    paso([&] {
        execute(filas::actualiza(gDB(), QStringLiteral("AUX_MV_CPTE"),
                                 {{QStringLiteral("IMPORTEENLETRAS"), u' ' + ImporteLetras}},
                                 stationRows()));
    });
}

void WorkTableBuild::headerStamp() {
    if (!IdTarea.isEmpty()) return;
    vb::Steps paso(stageHandler());
    QString texto = QStringLiteral(".");
    paso([&] { observation(QStringLiteral(" AND Tipo_Obs = 'EN' "), texto); });
    paso([&] {
        execute(filas::actualiza(gDB(), QStringLiteral("Aux_MV_Cpte"),
                                 {{QStringLiteral("Encabezado"), texto}}, stationRows()));
    });
}

}  // namespace voucherdata
