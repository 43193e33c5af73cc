#include "platform/reportengine/errors.h"
#include "platform/reportengine/pdfjoin.h"
#include "tests/platform/reportengine/pdf_text.h"
#include "tests/support/fixtures.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace reportengine {
namespace {

// The parts joined into the file `path`.
void join(const QStringList& parts, const QString& path) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    PdfJoin joining(&out, path);
    for (const QString& part : parts) joining.append(part);
    joining.finish();
}

// A part of `pages` pages, each showing its number in the whole ("hoja N"), the first `first`.
QString writePart(const QTemporaryDir& dir, int index, int first, int pages) {
    const QString path = dir.filePath(QStringLiteral("parte%1.pdf").arg(index));
    QPdfWriter writer(path);
    writer.setTitle(QStringLiteral("Informe de Errores"));
    writer.setCreator(QStringLiteral("Zentrik"));
    QPainter painter(&writer);
    for (int p = 0; p < pages; ++p) {
        if (p > 0) writer.newPage();
        painter.drawText(200, 400, QStringLiteral("hoja %1").arg(first + p));
    }
    return path;
}

// Thousands of pages make a page tree of several levels: every page where it goes, the file
// valid, the first part's title kept.
TEST(PdfJoinTest, ThousandsOfPagesAreJoinedInOrderIntoAValidFile) {
    QTemporaryDir dir;
    QStringList parts;
    // Parts of uneven sizes, one of a single page, past 128 x 128 pages in all.
    const int sizes[] = {1, 4000, 127, 129, 7000, 5500, 1};
    int total = 0;
    for (int size : sizes) {
        parts.append(writePart(dir, static_cast<int>(parts.size()), total + 1, size));
        total += size;
    }
    ASSERT_GT(total, 128 * 128);
    const QString joined = dir.filePath(QStringLiteral("informe.pdf"));
    join(parts, joined);
    EXPECT_EQ(zxtest::qpdfProblems(joined), QString());
    const QMap<QString, QString> info = zxtest::pdfInfo(joined);
    EXPECT_EQ(info.value(QStringLiteral("Pages")).toInt(), total);
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("Informe de Errores"));
    EXPECT_EQ(info.value(QStringLiteral("Creator")), QStringLiteral("Zentrik"));
    for (int page : {1, 2, 128, 129, 4001, 4129, 16384, 16385, total - 1, total}) {
        EXPECT_EQ(zxtest::pdfPageText(joined, page).trimmed(),
                  QStringLiteral("hoja %1").arg(page));
    }
}

// A part that is no PDF is told as a file that cannot be written, naming it.
TEST(PdfJoinTest, APartThatIsNoPdfIsAWriteFailure) {
    QTemporaryDir dir;
    const QString good = writePart(dir, 0, 1, 3);
    const QString bad = dir.filePath(QStringLiteral("parte1.pdf"));
    QFile broken(bad);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("%PDF-1.4\nno es un PDF\n");
    broken.close();
    const QString joined = dir.filePath(QStringLiteral("informe.pdf"));
    const std::optional<vb::VbError> error = zxtest::raised([&] { join({good, bad}, joined); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Number, err::WriteFailed);
    EXPECT_TRUE(
        error->Description.startsWith(QStringLiteral("No se puede escribir %1: ").arg(joined)))
        << error->Description.toStdString();
}

// A disk that fills while the parts are joined is told as a file that cannot be written.
TEST(PdfJoinTest, ADiskThatFillsWhileJoiningIsAWriteFailure) {
    QTemporaryDir dir;
    const QStringList parts{writePart(dir, 0, 1, 40), writePart(dir, 1, 41, 40)};
    const auto run = zxtest::onFullDisk(
        "informe.pdf", "anterior",
        [&](const QString& path) {
            const std::optional<vb::VbError> error = zxtest::raised([&] { join(parts, path); });
            return error && error->Number == err::WriteFailed &&
                   error->Description.startsWith(
                       QStringLiteral("No se puede escribir %1: ").arg(path));
        },
        8 * 1024);
    ASSERT_TRUE(run.has_value());
    EXPECT_TRUE(run->answer);
}

}  // namespace
}  // namespace reportengine
