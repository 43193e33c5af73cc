#pragma once

#include "platform/reportengine/document.h"

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

// Pagination of a report: bands placed on pages, texts broken into lines. Positions are
// millimetres from the page's top left corner. Needs a QGuiApplication (font metrics).
namespace reportengine {

struct PageItem {
    enum class Kind { Text, Line, Picture };
    Kind kind = Kind::Text;
    QPointF baseline;      // Text: start of its baseline
    QString text;          // Text: one line
    FontChoice font;       // Text
    QRectF clip;           // Text: the object's box (a line never paints outside it); Picture: box
    bool clipped = false;  // Text: the line reaches outside its box and must be clipped
    QLineF line;           // Line
    double lineWidth = 0;
    QImage picture;  // Picture, decoded (null while counting, or when it cannot be decoded)
    // Text: the line's glyphs as the layout shaped them to break or measure it (baseline at y 0,
    // layout units); empty when the line is to be shaped as it is drawn (a text measured before,
    // but not yet shown twice).
    QList<QGlyphRun> glyphs;
};

struct Page {
    QList<PageItem> items;
};

// A report laid out one page at a time, as banded report engines do, in two passes over one
// layout: the first finds where each page begins (its row, and how far into a band taller
// than a page), and so the page count; the second lays out a page from where it begins when
// it is asked for, to be drawn and let go. No more than one page is ever held. The widths of
// the texts it measured and the pictures it decoded are its own and go with it.
class PagedReport {
public:
    explicit PagedReport(ReportDocument document);
    ~PagedReport();
    PagedReport(const PagedReport&) = delete;
    PagedReport& operator=(const PagedReport&) = delete;

    // The same report, with the pages this one has found so far, laid out by a layout of its
    // own (its fonts, measured widths and pictures): for another thread to lay out pages with.
    // The rows are shared, and may be read from several threads at once.
    std::unique_ptr<PagedReport> forAnotherThread() const;

    const ReportDocument& document() const;
    QString title() const;
    double width() const;  // page size
    double height() const;

    // The first pass goes on for at most `pages` more pages, a bounded slice of work that
    // lets nothing else run; true once it has found the report's end. Raises
    // err::FormInvalid when the page leaves no room for details.
    bool countMore(int pages);
    bool counted() const;
    // The pages whose beginning the first pass has found so far (all of them once counted).
    int pagesFound() const;
    // The page count, found first when it is not known yet: slice after slice, the windows
    // repainting between them (ui::repaintNowAndThen), so that whatever runs then (a count
    // begun there included) finds the count as far as it went and goes on from there.
    int pageCount();
    // The same, the details' heights measured on `threads` threads meanwhile, for pages to be
    // drawn next in order (a PDF). On one thread, the details it lays out are drawn then, and
    // up to 32 MB of them kept for those pages to take, so that their texts are not shaped
    // again; a form whose details show a page number, a subreport or a picture keeps none.
    // `meanwhile`, between slices, is told the pages found so far; what it raises stops the
    // count, which goes on from there when asked again.
    int pageCountOnThreads(int threads, const std::function<void(int found)>& meanwhile = {});

    // Page `index` (0-based) laid out; the first pass goes as far as it needs, letting nothing
    // else run. "{pages}" shows "…" until the count is known. An empty page past the end.
    Page page(int index);

private:
    friend class PagesOnThreads;
    struct Flow;
    std::unique_ptr<Flow> flow_;
};

// A report's pages counted and laid out on threads of the caller's: its rows in one block a
// thread, each measured for the count by its thread, which then lays out the pages that begin
// in it from the details it drew while measuring them, so that their texts are shaped once
// (up to a memory budget a thread; past it, as they are laid out). Only for a report of at
// most some thousands of rows whose details keep (suits()): each thread measures its whole
// block before the count reaches it.
class PagesOnThreads {
public:
    static bool suits(const PagedReport& report, int threads);

    // The memory the threads' drawn details may take, shared out among them.
    static constexpr qsizetype kDrawnDetailsBudget = 64 * 1024 * 1024;

    PagesOnThreads(PagedReport& report, int threads, qsizetype budget = kDrawnDetailsBudget);
    ~PagesOnThreads();
    PagesOnThreads(const PagesOnThreads&) = delete;
    PagesOnThreads& operator=(const PagesOnThreads&) = delete;

    int threads() const;
    // On thread `k`, the one that lays out its pages after: measures its block, to the end or
    // until stopped. What it meets is raised by count().
    void measure(int k);
    // From any thread: measure() returns soon.
    void stop();
    // On the calling thread: the report's page count, from the details the threads measure;
    // `meanwhile` as for PagedReport::pageCountOnThreads. Raises what a thread met measuring.
    int count(const std::function<void(int found)>& meanwhile = {});
    // After count(): the pages [first, end) thread `k` lays out, those that begin in its block.
    std::pair<int, int> pagesOf(int k) const;
    // On thread `k`, after count(): page `index` of its pages, laid out by its own layout.
    Page page(int k, int index);

private:
    struct Crew;
    std::unique_ptr<Crew> crew_;
};

// Layout units: texts are measured and painted with fonts sized in 1/1200 inch, so that every
// device breaks lines the same way.
constexpr double kUnitsPerInch = 1200;
constexpr double kUnitsPerMm = kUnitsPerInch / 25.4;
// The QFont that texts in the form's chosen font are measured and painted with.
QFont layoutFont(const FontChoice& fontChoice);

}  // namespace reportengine
