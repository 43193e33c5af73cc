#pragma once

#include "platform/reportengine/layout.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

#include <functional>

class QPainter;

// The one renderer of reports: a laid-out page painted with QPainter, on a PDF, a printer or
// an image for the preview.
namespace reportengine {

// Paints a page on a painter whose device has `dotsPerInch`, with the page's top left corner
// at the painter's origin.
void paintPage(QPainter& painter, const Page& page, double dotsPerInch);

// A page as an image, white background, at the given resolution; `width` and `height` are the
// page's size in millimetres.
QImage pageImage(const Page& page, double width, double height, double dotsPerInch);

// The page of a report (size, orientation, no margins: the form places everything itself).
QPageLayout pageLayout(double width, double height);

// What the writer of a PDF is told and asked while it writes, on the thread that called it.
struct PdfWriting {
    // The threads that count and draw the pages; 0: the cores up to 8, and for the drawing
    // of a report counted apart from them, pdfThreads() of its page count.
    int threads = 0;
    // The most pages of one of the parts the threads draw and the join puts together, one at
    // a time; 0: the writer's own bound (some hundreds).
    int pagesAPart = 0;
    // Now and then while the pages are counted, before any is drawn: the pages found so far.
    std::function<void(int found)> counting;
    // Now and then: the pages drawn so far, of the total.
    std::function<void(int drawn, int total)> progress;
    // Now and then: true stops the writing (err::Cancelled), and nothing is written.
    std::function<bool()> cancelled;
    // After each page is drawn (0-based), on the thread that drew it. What it raises stops the
    // writing as a failure of that thread's own does.
    std::function<void(int page)> pageDrawn;
};

// Whether a PDF of `pages` pages is written at once: no wait worth showing the operator.
bool pdfOfFewPages(int pages);

// What a wait tells the operator while a PDF is written: `drawn` pages of `total`.
QString pdfProgressText(int drawn, int total);
// What it tells while the pages are counted, before any is drawn: `found` so far.
QString pdfCountingText(int found);

// The threads a PDF of `pages` pages is drawn on: the machine's cores, at most 8; one for a
// report of few pages, where joining the parts would cost more than drawing them apart saves.
int pdfThreads(int pages);

// Sets the C library's allocator up for the PDF writer's page buffers, once a process;
// writePdf does it itself. A caller that times a bare writer beside it calls it first.
void settleAllocatorForPdf();

// Writes the report as a PDF. The page count is found first; then the threads lay out and
// draw ranges of the pages, one page at a time, each range to a part of its own beside `path`,
// and the parts are joined into the file. Where the report suits it (PagesOnThreads), each
// thread measures a block of the rows for the count and draws the pages that begin in it. The file
// appears whole or not at all, and no part is left behind. Raises err::WriteFailed (the first
// failure of any thread, the others then stopped), err::Cancelled when `writing.cancelled` said
// so, and what the layout raises.
void writePdf(PagedReport& report, const QString& path, const PdfWriting& writing = {});

}  // namespace reportengine
