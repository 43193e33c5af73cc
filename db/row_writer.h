#pragma once

#include "platform/vb/variant.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

class DB_Dll;

// The one writer of the rows the program writes about itself: the error table, the access and
// send logs, the task and daily-log rows and the other rows of the voucher work tables. It is
// given a plain row (column -> value) and writes it with its values bound; each value is made
// its column's type and each text cut to its column's defined size without splitting a
// character, so that no row is ever lost for the length of a text.
namespace filas {

// A row to write: its columns in the order they are written, with their values.
class Fila {
public:
    Fila() = default;
    Fila(std::initializer_list<std::pair<QString, vb::Variant>> valores);

    // Sets a column; one already in the row keeps its place and takes the new value (the
    // column's name is compared without regard to case).
    Fila& pon(const QString& columna, const vb::Variant& valor);
    // The value of a column; Empty when the row has none.
    vb::Variant valor(const QString& columna) const;
    const QList<std::pair<QString, vb::Variant>>& columnas() const { return valores_; }
    bool vacia() const { return valores_.isEmpty(); }

private:
    QList<std::pair<QString, vb::Variant>> valores_;
};

// A statement the writer built: its text, with a "?" for each value, and the values in order.
struct Sentencia {
    Sentencia() = default;  // made by the writer, never from a bare text

    QString texto;
    QList<vb::Variant> valores;
    // The connection's generation it was built on, and how to build it again from its row: one
    // built on a connection since lost may lack its columns' sizes.
    unsigned long generacion = 0;
    std::function<Sentencia(DB_Dll&)> rehecha;

    // The text with each value in its place as a SQL literal, for a log to show what ran.
    QString comoTexto() const;
};

// The insert of `fila` into `tabla` on `db`'s connection.
Sentencia inserta(DB_Dll& db, const QString& tabla, const Fila& fila);
// The same, writing the row only when `tabla` has none with these very values: the test and the
// insert are one statement.
Sentencia insertaSiFalta(DB_Dll& db, const QString& tabla, const Fila& fila);
// The update that sets `valores` in the rows of `tabla` whose columns hold `clave`'s values.
Sentencia actualiza(DB_Dll& db, const QString& tabla, const Fila& valores, const Fila& clave);

// Runs a statement on `db`'s connection. A lost connection is restored as the database class
// does for a query, and the operator's Retry runs the statement again (built anew on the
// restored connection). Any other failure is raised, its errors left in the connection's error
// list: the caller's handler decides (Retry runs it again, Ignore goes on).
void ejecuta(DB_Dll& db, const Sentencia& sentencia);

// Writes `fila` into `tabla`: inserta, then ejecuta.
void graba(DB_Dll& db, const QString& tabla, const Fila& fila);

}  // namespace filas
