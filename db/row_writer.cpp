#include "db/row_writer.h"

#include "db/column_fit.h"
#include "db/connection_string.h"
#include "db/db_dll.h"
#include "db/sql_text.h"
#include "platform/ado/datatype.h"
#include "platform/vb/strings.h"

#include <QStringList>

namespace filas {

namespace {

// A value as its column takes it, as a recordset's field would take it: made the column's type,
// a text cut to the column's defined size. A column the database did not describe takes the
// value as it is.
vb::Variant paraLaColumna(const QHash<QString, columnfit::Columna>& columnas,
                          const QString& columna, const vb::Variant& valor) {
    const auto c = columnas.constFind(columna.toUpper());
    if (c == columnas.constEnd()) return valor;
    vb::Variant v = c->tipo != 0 ? ado::convertForColumn(valor, c->tipo) : valor;
    if (v.isString() && c->tamano > 0 && v.string().size() > c->tamano)
        v = vb::Variant(vb::LeftWhole(v.string(), c->tamano));
    return v;
}

// The columns' names and their values as `tabla` takes them.
void prepara(DB_Dll& db, const QString& tabla, const Fila& fila, QStringList& nombres,
             QList<vb::Variant>& valores) {
    const QHash<QString, columnfit::Columna> columnas = db.ColumnasDeTablas().de(tabla);
    for (const auto& [columna, valor] : fila.columnas()) {
        nombres << columna;
        valores << paraLaColumna(columnas, columna, valor);
    }
}

QString marcas(qsizetype n) {
    QStringList lista;
    for (qsizetype i = 0; i < n; ++i) lista << QStringLiteral("?");
    return lista.join(QStringLiteral(", "));
}

// "a = ?" for each name, joined.
QString asignaciones(const QStringList& nombres, const QString& union_) {
    QStringList lista;
    for (const QString& n : nombres) lista << n + QStringLiteral(" = ?");
    return lista.join(union_);
}

QString literal(const vb::Variant& v) {
    if (v.isNull() || v.isEmpty()) return QStringLiteral("NULL");
    if (v.isString()) return u'\'' + sqltext::comillas(v.string()) + u'\'';
    if (v.isDate())
        return u'\'' + v.date().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\'';
    if (v.isBoolean()) return v.boolean() ? QStringLiteral("1") : QStringLiteral("0");
    if (v.isBytes()) return QStringLiteral("0x") + QString::fromLatin1(v.bytes().toHex());
    switch (v.type()) {
        case vb::Variant::Type::Currency:
            return v.currency().toPlainString();
        case vb::Variant::Type::Integer:
        case vb::Variant::Type::Long:
        case vb::Variant::Type::LongLong:
            return QString::number(v.wholeNumber());
        default:
            return sqltext::numero(v.number());
    }
}

// Where a statement was built and how to build it again.
Sentencia origen(DB_Dll& db, std::function<Sentencia(DB_Dll&)> rehecha) {
    Sentencia s;
    s.generacion = db.gCnn.generation();
    s.rehecha = std::move(rehecha);
    return s;
}

}  // namespace

Fila::Fila(std::initializer_list<std::pair<QString, vb::Variant>> valores) {
    for (const auto& [columna, valor] : valores) pon(columna, valor);
}

Fila& Fila::pon(const QString& columna, const vb::Variant& valor) {
    for (auto& par : valores_) {
        if (par.first.compare(columna, Qt::CaseInsensitive) == 0) {
            par.second = valor;
            return *this;
        }
    }
    valores_.append({columna, valor});
    return *this;
}

vb::Variant Fila::valor(const QString& columna) const {
    for (const auto& par : valores_)
        if (par.first.compare(columna, Qt::CaseInsensitive) == 0) return par.second;
    return {};
}

QString Sentencia::comoTexto() const {
    QString out;
    qsizetype siguiente = 0;
    for (const QChar c : texto) {
        if (c == u'?' && siguiente < valores.size())
            out += literal(valores.at(siguiente++));
        else
            out += c;
    }
    return out;
}

Sentencia inserta(DB_Dll& db, const QString& tabla, const Fila& fila) {
    Sentencia s = origen(db, [tabla, fila](DB_Dll& d) { return inserta(d, tabla, fila); });
    QStringList nombres;
    prepara(db, tabla, fila, nombres, s.valores);
    s.texto = nombres.isEmpty()
                  ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tabla)
                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(tabla, nombres.join(QStringLiteral(", ")), marcas(nombres.size()));
    return s;
}

Sentencia insertaSiFalta(DB_Dll& db, const QString& tabla, const Fila& fila) {
    Sentencia s = origen(db, [tabla, fila](DB_Dll& d) { return insertaSiFalta(d, tabla, fila); });
    QStringList nombres;
    QList<vb::Variant> valores;
    prepara(db, tabla, fila, nombres, valores);
    // Oracle selects a row of values from its one-row table.
    const QString deUnaFila =
        connstr::isOracle(db.gCnn.ConnectionString()) ? QStringLiteral(" FROM DUAL") : QString();
    s.texto = QStringLiteral(
                  "INSERT INTO %1 (%2) SELECT %3%4 WHERE NOT EXISTS (SELECT 1 FROM %1 "
                  "WHERE %5)")
                  .arg(tabla, nombres.join(QStringLiteral(", ")), marcas(nombres.size()),
                       deUnaFila, asignaciones(nombres, QStringLiteral(" AND ")));
    s.valores = valores + valores;
    return s;
}

Sentencia actualiza(DB_Dll& db, const QString& tabla, const Fila& valores, const Fila& clave) {
    Sentencia s = origen(
        db, [tabla, valores, clave](DB_Dll& d) { return actualiza(d, tabla, valores, clave); });
    QStringList nombres, claves;
    QList<vb::Variant> deLaClave;
    prepara(db, tabla, valores, nombres, s.valores);
    prepara(db, tabla, clave, claves, deLaClave);
    s.texto =
        QStringLiteral("UPDATE %1 SET %2").arg(tabla, asignaciones(nombres, QStringLiteral(", ")));
    if (!claves.isEmpty())
        s.texto += QStringLiteral(" WHERE ") + asignaciones(claves, QStringLiteral(" AND "));
    s.valores += deLaClave;
    return s;
}

void ejecuta(DB_Dll& db, const Sentencia& sentencia) {
    Sentencia s = sentencia;
    db.EjecutaEscritura([&] {
        if (s.rehecha && s.generacion != db.gCnn.generation()) s = s.rehecha(db);
        long filas = 0;
        db.gCnn.Execute(s.texto, s.valores, &filas);
    });
}

void graba(DB_Dll& db, const QString& tabla, const Fila& fila) {
    ejecuta(db, inserta(db, tabla, fila));
}

}  // namespace filas
