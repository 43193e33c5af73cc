#pragma once

#include "platform/ado/ado.h"

#include <QHash>
#include <QString>

class DB_Dll;

// What the database declares of the columns of the tables the program writes its own rows into
// (error, access and send logs, work tables): the writer of those rows (db/row_writer.h) makes
// each value the column's type and cuts each text to the column's defined size by it.
namespace columnfit {

struct Columna {
    long tipo = 0;    // the ADO type code
    long tamano = 0;  // a text's defined size in UTF-16 code units; 0 when it has no limit
};

// The columns of one connection's tables, kept by the database class with its connection and
// read once per table for each generation of the connection: a connection opened again, or on
// another database, may find its tables defined otherwise.
class Columnas {
public:
    explicit Columnas(ado::Connection& cnn) : cnn_(cnn) {}

    // The columns of `tabla`, by name in capitals, as the database declares them: its column
    // list (adSchemaColumns), or, when the engine has none, the columns of an empty read of the
    // table. Empty when neither can be read (and read again when asked again). The
    // connection's error list is left as it was.
    QHash<QString, Columna> de(const QString& tabla);

private:
    ado::Connection& cnn_;
    unsigned long generacion_ = 0;                    // the connection's, when tablas_ was read
    QHash<QString, QHash<QString, Columna>> tablas_;  // by table in capitals
};

// The defined sizes of the text columns of `tabla` on `db`'s connection, by column name in
// capitals; a column without a limit is left out.
QHash<QString, long> tamanos(DB_Dll& db, const QString& tabla);

}  // namespace columnfit
