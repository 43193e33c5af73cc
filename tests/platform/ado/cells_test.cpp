// The compact store of a result's values: each value reads back as the value it was given,
// whatever its size, whether it was stored in its cell or apart, copied, moved, emptied and
// filled again.
#include "platform/ado/cells.h"
#include "platform/vb/currency.h"
#include "platform/vb/datetime.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vb::Variant;

// A text of `n` characters, each its position's digit, so that no two lengths share a prefix.
QByteArray digits(int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i) out.append(static_cast<char>('0' + i % 10));
    return out;
}

struct TextCase {
    const char* name;
    QByteArray utf8;
    bool dateText;
    Variant expected;
};

std::vector<TextCase> textCases() {
    const QByteArray ene = QStringLiteral("Año ñandú").toUtf8();  // 11 bytes
    const QByteArray longUtf8 = QStringLiteral(
                                    "Descripción del error número 44 en el depósito "
                                    "de la sucursal ñ")
                                    .toUtf8();
    std::vector<TextCase> cases = {
        {"Empty", "", false, Variant(QString())},
        {"OneCharacter", "a", false, Variant(QStringLiteral("a"))},
        {"ShortUtf8", ene, false, Variant(QString::fromUtf8(ene))},
        {"LongUtf8", longUtf8, false, Variant(QString::fromUtf8(longUtf8))},
        {"DateOnly", "2025-03-01", true, Variant(vb::wallClock(QDate(2025, 3, 1)))},
        {"DateAndTime", "2025-03-01 10:20:30", true,
         Variant(vb::wallClock(QDate(2025, 3, 1), QTime(10, 20, 30)))},
        {"DateWithThousandths", "2025-03-01 10:20:30.997", true,
         Variant(vb::wallClock(QDate(2025, 3, 1), QTime(10, 20, 30, 997)))},
        {"ShortTextThatIsNoDate", "mañana", true, Variant(QStringLiteral("mañana"))},
        {"LongTextThatIsNoDate", "2025-13-45 99:99:99 y algo más", true,
         Variant(QStringLiteral("2025-13-45 99:99:99 y algo más"))},
        {"EmptyDateText", "", true, Variant(vb::wallClock(QDate(1900, 1, 1)))},
        {"ShortAsciiThatIsNoDate", "ayer", true, Variant(QStringLiteral("ayer"))},
        {"LongAsciiThatIsNoDate", "sin fecha, pendiente de carga", true,
         Variant(QStringLiteral("sin fecha, pendiente de carga"))},
    };
    // Every length about the ones a store may treat apart.
    for (int n : {7, 8, 9, 14, 15, 16, 17, 31, 32, 33, 64, 300}) {
        cases.push_back({"Digits", digits(n), false, Variant(QString::fromLatin1(digits(n)))});
    }
    return cases;
}

void appendText(ado::Cells& cells, const TextCase& c) {
    cells.appendText(c.utf8.constData(), static_cast<int>(c.utf8.size()), c.dateText);
}

TEST(Cells, EachTextReadsBackAsItWasGivenWhateverItsLength) {
    ado::Cells cells;
    const std::vector<TextCase> cases = textCases();
    for (const TextCase& c : cases) appendText(cells, c);
    ASSERT_EQ(cells.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].name) + " of " + std::to_string(cases[i].utf8.size()));
        EXPECT_EQ(cells.value(i), cases[i].expected);
        // Read again, as a report reads a field twice: the same value.
        EXPECT_EQ(cells.value(i), cases[i].expected);
    }
}

// A letter that is not ASCII anywhere in a text, whatever its length, reads back as itself: the
// text is not taken for ASCII by the part of it looked at last.
TEST(Cells, ALetterPastAsciiReadsBackWhereverItStands) {
    ado::Cells cells;
    std::vector<QString> expected;
    for (int n = 2; n <= 40; ++n) {
        for (int at = 0; at + 2 <= n; ++at) {
            QByteArray utf8 = digits(n);
            utf8.replace(at, 2, "\xc3\xb1");  // ñ
            cells.appendText(utf8.constData(), static_cast<int>(utf8.size()));
            expected.push_back(QString::fromUtf8(utf8));
        }
    }
    ASSERT_EQ(cells.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].toStdString());
        EXPECT_EQ(cells.value(i), Variant(expected[i]));
    }
}

TEST(Cells, NumbersBytesAndValuesReadBackAsTheyWereGiven) {
    const QByteArray bytes("\x00\x01\xff\x7f", 4);
    const QByteArray longBytes(100, '\x80');
    const vb::DateTime when = vb::wallClock(QDate(2024, 2, 29), QTime(23, 59, 59, 3));
    ado::Cells cells;
    cells.appendNull();
    cells.appendInt16(-32768);
    cells.appendInt32(2147483647);
    cells.appendInt64(-9000000000LL);
    cells.appendDouble(2.5);
    cells.appendCurrency(vb::Currency::fromScaled(123456789));
    cells.appendBytes(bytes.constData(), static_cast<int>(bytes.size()));
    cells.appendBytes(longBytes.constData(), static_cast<int>(longBytes.size()));
    cells.append(Variant(when));
    cells.append(Variant(true));
    cells.append(Variant(QStringLiteral("un texto dado como valor")));
    const Variant expected[] = {Variant::null(),
                                Variant(static_cast<std::int16_t>(-32768)),
                                Variant(2147483647),
                                Variant(-9000000000LL),
                                Variant(2.5),
                                Variant(vb::Currency::fromScaled(123456789)),
                                Variant(bytes),
                                Variant(longBytes),
                                Variant(when),
                                Variant(true),
                                Variant(QStringLiteral("un texto dado como valor"))};
    ASSERT_EQ(cells.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells.value(i), expected[i]);
    }
}

// Empty bytes (a zero-length blob, for which SQLite gives no pointer) read as empty bytes, not
// as null ones, in a store that holds nothing else yet.
TEST(Cells, EmptyBytesReadAsEmptyNotNull) {
    ado::Cells cells;
    cells.appendBytes(nullptr, 0);
    cells.appendText(nullptr, 0);
    const Variant bytes = cells.value(0);
    ASSERT_TRUE(bytes.isBytes());
    EXPECT_TRUE(bytes.bytes().isEmpty());
    EXPECT_FALSE(bytes.bytes().isNull());
    EXPECT_EQ(cells.value(1), Variant(QString()));
}

// A cell set again (a row updated through the recordset) reads as its new value, and the
// cells about it keep theirs.
TEST(Cells, ACellSetAgainReadsItsNewValueAndLeavesTheOthers) {
    const std::vector<TextCase> cases = textCases();
    ado::Cells cells;
    for (const TextCase& c : cases) appendText(cells, c);
    for (size_t i = 0; i < cases.size(); i += 2) cells.set(i, Variant(static_cast<int>(i)));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cells.value(i), i % 2 == 0 ? Variant(static_cast<int>(i)) : cases[i].expected);
    }
}

// Many rows, as a recordset holds them: the store grows with them and every value stays.
TEST(Cells, ManyRowsKeepEveryValueAsTheStoreGrows) {
    constexpr int kRows = 20000;
    ado::Cells cells;
    for (int r = 0; r < kRows; ++r) {
        cells.appendInt32(r);
        const QByteArray user = "usuario" + QByteArray::number(r % 20);
        cells.appendText(user.constData(), static_cast<int>(user.size()));
        const QByteArray text = "Descripcion del error numero " + QByteArray::number(r);
        cells.appendText(text.constData(), static_cast<int>(text.size()));
    }
    ASSERT_EQ(cells.size(), static_cast<size_t>(3 * kRows));
    for (int r = 0; r < kRows; r += 997) {
        SCOPED_TRACE(r);
        EXPECT_EQ(cells.value(3 * r), Variant(r));
        EXPECT_EQ(cells.value(3 * r + 1), Variant(QStringLiteral("usuario%1").arg(r % 20)));
        EXPECT_EQ(cells.value(3 * r + 2),
                  Variant(QStringLiteral("Descripcion del error numero %1").arg(r)));
    }
}

// Copies keep their own values; a moved store reads as the one it came from; an emptied
// store filled again (the next row of a cursor, the next result) holds only the new values.
TEST(Cells, CopiesMovesAndRefillsReadTheirOwnValues) {
    const std::vector<TextCase> cases = textCases();
    ado::Cells first;
    for (const TextCase& c : cases) appendText(first, c);
    ado::Cells copy = first;
    first.clear();
    ASSERT_EQ(first.size(), 0u);
    const QByteArray other = "otro texto, más largo que los que caben juntos";
    first.appendText(other.constData(), static_cast<int>(other.size()));
    first.appendText("corto", 5);
    ado::Cells moved = std::move(copy);
    ado::Cells assigned;
    assigned.appendInt32(1);
    assigned = moved;
    ASSERT_EQ(moved.size(), cases.size());
    ASSERT_EQ(assigned.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(moved.value(i), cases[i].expected);
        EXPECT_EQ(assigned.value(i), cases[i].expected);
    }
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first.value(0), Variant(QString::fromUtf8(other)));
    EXPECT_EQ(first.value(1), Variant(QStringLiteral("corto")));
}

// One result let go and the next filled: the next reads its own values, not the storage's
// old ones, short texts read before included.
TEST(Cells, AResultFilledAfterAnotherWasLetGoReadsOnlyItsOwnValues) {
    {
        ado::Cells gone;
        for (int r = 0; r < 1000; ++r) {
            const QByteArray text = "viejo" + QByteArray::number(r % 7);
            gone.appendText(text.constData(), static_cast<int>(text.size()));
            EXPECT_EQ(gone.value(static_cast<size_t>(r)), Variant(QString::fromLatin1(text)));
        }
    }
    ado::Cells next;
    for (int r = 0; r < 1000; ++r) {
        const QByteArray text = "nuevo" + QByteArray::number(r % 7);
        next.appendText(text.constData(), static_cast<int>(text.size()));
    }
    for (int r = 0; r < 1000; r += 37) {
        SCOPED_TRACE(r);
        EXPECT_EQ(next.value(static_cast<size_t>(r)),
                  Variant(QStringLiteral("nuevo%1").arg(r % 7)));
    }
}

}  // namespace
