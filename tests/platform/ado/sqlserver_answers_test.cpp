// Statements whose answers SQL Server documents (LIKE ranges, numbers with an exponent), run
// through the layer on the embedded engine: each value must come back as SQL Server gives it,
// of the same kind. The date rewrites' answers are beside their passes, in
// tests/platform/ado/sqlite/.
#include "tests/support/sqlserver_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zxtest::Case;
using zxtest::SqlServerAnswers;

// Ranges of a class follow the collation's order of letters, as every other comparison does;
// blanks at the end of the value do not keep it from matching.
TEST_F(SqlServerAnswers, LikeRangesFollowTheOrderOfText) {
    const struct {
        const char* text;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"árbol", "[a-c]%", true},
        {"Árbol", "[a-c]%", true},
        {"Banco", "[a-c]%", true},
        {"cero", "[a-c]%", true},
        {"dedo", "[a-c]%", false},
        {"0123", "[0-9]%", true},
        {"9", "[0-9]", true},
        {"x9", "[0-9]%", false},
        {"ñandú", "[n-o]%", true},
        {"ñandú", "[a-n]%", false},
        {"Ñu", "[m-ñ]%", true},
        {"oso", "[a-ñ]%", false},
        {"é", "[d-f]", true},
        {"b", "[^a-c]", false},
        {"á", "[A-C]%", true},
        {"Á", "[^a-c]%", false},
        {"á", "[^A-C]", false},
        {"z", "[^A-C]", true},
        {"á", "[a]", false},
        {"Á", "[á]", true},
        {"Ñandú", "[N-O]%", true},
        {"Ñ", "[a-n]", false},
        {"ñ", "[^n-o]", false},
        {"Ö", "[n-p]", true},
        {"C", "[A-B]", false},
        {"4", "[0-4]", true},
        {"5", "[0-4]", false},
        {"0", "[1-9]", false},
        {"[x", "[[]x", true},
        // The value's trailing blanks are ignored; the pattern's count.
        {"abc ", "abc", true},
        {"abc   ", "[a-c]bc", true},
        {"abc ", "%c", true},
        {"abc", "abc ", false},
        {"abc ", "abc ", true},
        {" abc", "abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);
        const QString sql = QStringLiteral("SELECT CASE WHEN '%1' LIKE '%2' THEN 1 ELSE 0 END")
                                .arg(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern));
        EXPECT_EQ(cn.Execute(sql).Fields(0L).Value(), vb::Variant(c.matches ? 1 : 0));
    }
}

// A number with an exponent is one token: what follows it is still read and translated.
TEST_F(SqlServerAnswers, NumbersWithAnExponentEndWhereTheNumberEnds) {
    const Case cases[] = {
        {"1e5 FROM TA_CONFIGURACION WITH (NOLOCK) UNION ALL SELECT 1e5", "number 100000"},
        {"1E-05 + ISNULL(NULL, 2)", "number 2.00001"},
        {"ISNULL(NULL, 1E-05) * 1e+2", "number 0.001"},
        {"2.5E3+ISNULL(NULL,1)", "number 2501"},
        {"CASE WHEN 1e2 = 100 THEN ISNULL(NULL, 1) ELSE 0 END", "number 1"},
        {"CASE WHEN 1e0 IN (1E0, 2e0) THEN ISNULL(NULL, 7) END", "number 7"},
        {"-1.5e-1 * ISNULL(NULL, 2)", "number -0.3"},
        {".5e1 + ISNULL(NULL, 0)", "number 5"},
        {"5.e1 + ISNULL(NULL, 0)", "number 50"},
        {"ISNULL(NULL, 1)+1e1", "number 11"},
        {"TOP 1 1E2 FROM TA_CONFIGURACION WITH (NOLOCK) UNION ALL SELECT ISNULL(NULL, 1E2)",
         "number 100"},
        {"DATEADD(day, 1e0, '2026-03-29') - ISNULL(NULL, 1E0)", "date 2026-03-29 00:00:00.000"},
    };
    check(cases);
}

}  // namespace
