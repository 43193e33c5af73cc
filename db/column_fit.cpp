#include "db/column_fit.h"

#include "db/db_dll.h"
#include "platform/ado/datatype.h"
#include "platform/vb/conversions.h"
#include "platform/vb/vberror.h"

namespace columnfit {

namespace {

// A size that limits nothing: SQL Server lists varchar(max) as -1, the embedded engine as
// the largest 32-bit number.
bool limita(long tamano) {
    return tamano > 0 && tamano < 2147483647;
}

// A column in the list. A column that appears twice (tables of the same name under two owners)
// keeps the smaller size: whatever fits it fits both.
void anota(QHash<QString, Columna>& lista, const QString& columna, long tipo, long tamano) {
    const QString clave = columna.toUpper();
    const long limite = limita(tamano) ? tamano : 0;
    const auto hay = lista.find(clave);
    if (hay == lista.end()) {
        lista.insert(clave, Columna{tipo, limite});
    } else if (limite > 0 && (hay->tamano == 0 || limite < hay->tamano)) {
        hay->tamano = limite;
    }
}

QHash<QString, Columna> delEsquema(ado::Connection& cnn, const QString& tabla) {
    QHash<QString, Columna> lista;
    ado::Recordset rs =
        cnn.OpenSchema(ado::adSchemaColumns, {vb::Variant(), vb::Variant(), vb::Variant(tabla)});
    while (!rs.Eof()) {
        const vb::Variant tipo = rs[QStringLiteral("DATA_TYPE")];
        const vb::Variant tamano = rs[QStringLiteral("CHARACTER_MAXIMUM_LENGTH")];
        anota(lista, vb::CStr(rs[QStringLiteral("COLUMN_NAME")]),
              tipo.isNull() || tipo.isEmpty() ? 0 : vb::CLng(tipo),
              tamano.isNull() || tamano.isEmpty() ? 0 : vb::CLng(tamano));
        rs.MoveNext();
    }
    return lista;
}

// What a read of no rows tells of the table's columns, for an engine whose column list
// cannot be had.
QHash<QString, Columna> deUnaLectura(ado::Connection& cnn, const QString& tabla) {
    QHash<QString, Columna> lista;
    ado::Recordset rs =
        cnn.Execute(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE 1 = 0"));
    for (long i = 0; i < rs.FieldCount(); ++i) {
        const ado::Field campo = rs.Fields(i);
        anota(lista, campo.Name(), campo.Type(),
              ado::isTextType(campo.Type()) ? campo.DefinedSize() : 0);
    }
    return lista;
}

}  // namespace

QHash<QString, Columna> Columnas::de(const QString& tabla) {
    if (cnn_.State() != ado::adStateOpen) return {};
    if (generacion_ != cnn_.generation()) {
        tablas_.clear();
        generacion_ = cnn_.generation();
    }
    const QString clave = tabla.toUpper();
    const auto hay = tablas_.constFind(clave);
    if (hay != tablas_.constEnd()) return *hay;

    const QList<ado::Error> previos = cnn_.errors().items();
    QHash<QString, Columna> lista;
    bool leida = false;
    try {
        lista = delEsquema(cnn_, tabla);
        leida = true;
    } catch (const vb::VbError&) {
    }
    if (!leida) {
        try {
            lista = deUnaLectura(cnn_, tabla);
            leida = true;
        } catch (const vb::VbError&) {
        }
    }
    // What failed in here is no error of the caller's.
    cnn_.errors().replace(previos);
    if (leida) tablas_.insert(clave, lista);
    return lista;
}

QHash<QString, long> tamanos(DB_Dll& db, const QString& tabla) {
    QHash<QString, long> lista;
    const QHash<QString, Columna> columnas = db.ColumnasDeTablas().de(tabla);
    for (auto it = columnas.constBegin(); it != columnas.constEnd(); ++it)
        if (it->tamano > 0) lista.insert(it.key(), it->tamano);
    return lista;
}

}  // namespace columnfit
