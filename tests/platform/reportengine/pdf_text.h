#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace zxtest {

// The text of a PDF as pdftotext (poppler-utils) lays it out, pages ended by form feeds.
// Fails the test when pdftotext is missing or refuses the file.
QString pdfText(const QString& pdf);
// The text of one page (1-based).
QString pdfPageText(const QString& pdf, int page);

// One page of a PDF (1-based) as pdftoppm renders it, as PNG bytes at that resolution; empty,
// with a test failure, when pdftoppm is missing or refuses the file.
QByteArray pdfPageImage(const QString& pdf, int page, int dotsPerInch);

// The document information pdfinfo (poppler-utils) reads, by its name ("Title", "Creator",
// "Pages", ...).
QMap<QString, QString> pdfInfo(const QString& pdf);

// What `qpdf --check` finds wrong in a PDF: empty when it is clean, else its output.
QString qpdfProblems(const QString& pdf);

}  // namespace zxtest
