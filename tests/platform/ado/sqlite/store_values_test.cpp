// Values written into a column (the storing pass): what SQL Server stores in the column's
// declared type, a datetime rounded to its precision, and SQL Server's error for what it refuses.
#include "tests/support/sqlserver_answers.h"

#include <gtest/gtest.h>

namespace {

using zxtest::answer;
using zxtest::Case;
using zxtest::SqlServerAnswers;

TEST_F(SqlServerAnswers, DatetimeColumnsStoreTheRoundedValue) {
    cn.Execute(QStringLiteral(
        "INSERT INTO AUX_ERR (fecha, Error) VALUES ('2026-03-29 10:30:15.999', 1)"));
    cn.Execute(QStringLiteral(
        "INSERT INTO AUX_ERR (fecha, Error) VALUES ('2026-03-29 10:30:15.998', 2)"));
    ado::Recordset rs = cn.Execute(QStringLiteral("SELECT fecha FROM AUX_ERR ORDER BY Error"));
    EXPECT_EQ(answer(rs.Fields(0L).Value()), QStringLiteral("date 2026-03-29 10:30:16.000"));
    rs.MoveNext();
    EXPECT_EQ(answer(rs.Fields(0L).Value()), QStringLiteral("date 2026-03-29 10:30:15.997"));
}

// A column built from the schema takes what SQL Server would store in it and refuses the rest
// with SQL Server's error, writing nothing: a sum then adds only numbers.
TEST_F(SqlServerAnswers, ColumnsRefuseTheValuesSqlServerRefuses) {
    const struct {
        const char* values;  // TC, IDCOMPROBANTE, CodCpteAfip, Importe
        const char* answer;
    } inserts[] = {
        {"'FA', '1', 1, '12,50'", "error Error converting data type varchar to numeric."},
        {"'FA', '2', 1, 'abc'", "error Error converting data type varchar to numeric."},
        {"'FA', '3', 'x', 1",
         "error Conversion failed when converting the varchar value 'x' "
         "to data type int."},
        {"'12345', '4', 1, 1", "error String or binary data would be truncated."},
        {"'FA', '5', 1, '12.50'", "ok"},
        {"12, '6', '7', ' 3 '", "ok"},
    };
    for (const auto& c : inserts) {
        SCOPED_TRACE(c.values);
        QString got = QStringLiteral("ok");
        try {
            cn.Execute(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, CodCpteAfip, "
                                      "Importe) VALUES (%1)")
                           .arg(QLatin1String(c.values)));
        } catch (const vb::VbError& e) {
            got = QStringLiteral("error ") + e.Description;
        }
        EXPECT_EQ(got, QString::fromUtf8(c.answer));
    }
    const Case cases[] = {
        {"COUNT(*) FROM V_MV_CPTE", "number 2"},
        {"SUM(Importe) FROM V_MV_CPTE", "number 15.5"},
        {"TC FROM V_MV_CPTE WHERE IDCOMPROBANTE = '6'", "text 12"},
        {"CodCpteAfip FROM V_MV_CPTE WHERE IDCOMPROBANTE = '6'", "number 7"},
    };
    check(cases);
}

}  // namespace
