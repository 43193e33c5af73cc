#include "tests/send/report_file.h"

#include "platform/reportengine/document.h"
#include "platform/reportengine/engine.h"
#include "platform/reportengine/reportform.h"

namespace sendtest {

namespace {

void writeReport(const QString& path, reportengine::Rows rows) {
    using namespace reportengine;
    ReportDocument doc;
    doc.form = parseForm(R"(<report version="1" title="Informe de Errores">
        <page size="A4" left="10" top="10" right="10" bottom="10"/>
        <data table="AUX_ERR"/>
        <reportHeader height="10">
          <text x="0" y="0" width="190" height="8">Informe de Errores</text>
        </reportHeader>
        <detail height="5">
          <field x="0" y="0" width="190" height="5" source="{AUX_ERR.Proceso}"/>
        </detail>
        </report>)");
    doc.data.columns = {{"Proceso", ColumnKind::Text}};
    doc.data.rows = std::move(rows);
    writeReportFile(doc, path, kReportFileType);
}

}  // namespace

void writeSavedReport(const QString& path) {
    writeReport(path, {{vb::Variant(QStringLiteral("Facturacion"))},
                       {vb::Variant(QStringLiteral("Cobranzas"))}});
}

void writeSavedReport(const QString& path, int rows) {
    reportengine::Rows many;
    for (int i = 1; i <= rows; ++i)
        many.append({vb::Variant(QStringLiteral("Proceso %1").arg(i))});
    writeReport(path, std::move(many));
}

}  // namespace sendtest
