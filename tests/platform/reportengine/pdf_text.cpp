/*
 * Test helpers that run the poppler-utils tools and qpdf on a PDF file and return what they print.
 * Each helper starts the tool, waits up to a timeout, and records a non-fatal test failure if the
 * tool does not finish or exits non-zero, yet still returns whatever output it read.
 */
#include "tests/platform/reportengine/pdf_text.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zxtest {

namespace {

QString pdfToText(QStringList arguments) {
    QProcess p;
    // Passing "-" as the output file makes pdftotext write to standard output. It is appended to
    // the by-value copy, so callers' lists stay unchanged.
    p.start(QStringLiteral("pdftotext"), arguments << QStringLiteral("-"));
    EXPECT_TRUE(p.waitForFinished(30000)) << "pdftotext (poppler-utils) must be installed";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

QString pdfText(const QString& pdf) {
    return pdfToText({QStringLiteral("-layout"), pdf});
}

QString pdfPageText(const QString& pdf, int page) {
    // Giving the same number to -f and -l limits the output to that single page.
    return pdfToText({QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                      QStringLiteral("-l"), QString::number(page), pdf});
}

QByteArray pdfPageImage(const QString& pdf, int page, int dotsPerInch) {
    QTemporaryDir dir;
    // With -singlefile, pdftoppm adds only ".png" to this prefix. The image is read before the
    // temporary directory is removed.
    const QString prefix = dir.filePath(QStringLiteral("page"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
             QString::number(dotsPerInch), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, prefix});
    EXPECT_TRUE(p.waitForFinished(30000)) << "pdftoppm (poppler-utils) must be installed";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile image(prefix + QStringLiteral(".png"));
    if (!image.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "pdftoppm wrote no image";
        return {};
    }
    return image.readAll();
}

QMap<QString, QString> pdfInfo(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(p.waitForFinished(30000)) << "pdfinfo (poppler-utils) must be installed";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QMap<QString, QString> info;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        // The line is split at its first colon, so "Title: a: b" gives "a: b". Lines with no
        // colon, or one at the start, are skipped.
        if (colon > 0) info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

QString qpdfProblems(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    EXPECT_TRUE(p.waitForFinished(60000)) << "qpdf must be installed";
    // A crash or a non-zero exit returns standard output followed by standard error.
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

}  // namespace zxtest
