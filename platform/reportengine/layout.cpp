#include "platform/reportengine/layout.h"

#include "platform/reportengine/bandcontent.h"
#include "platform/reportengine/errors.h"
#include "platform/ui/operator.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace reportengine {

namespace {

// Where a page begins: the band it starts with (detail i is band i, the report footer comes
// after the last detail, band -1 is a report header too tall to stand above the page header)
// and how far into it the earlier pages went.
struct PageStart {
    qsizetype band = 0;
    double slice = 0;
};

// What counting takes of a detail measured elsewhere: its height, and the top and bottom of each
// of its pieces, where it may be cut. A small part of the detail's image, so that a count keeps
// many rows measured ahead of it.
struct Measure {
    double height = 0;
    std::vector<std::pair<double, double>> pieces;
};

Measure measureOf(const BandImage& image) {
    Measure out{image.height, {}};
    out.pieces.reserve(static_cast<size_t>(image.atoms.size()));
    for (const Atom& a : image.atoms) out.pieces.emplace_back(a.top, a.bottom);
    return out;
}

// The detail as counting places it: its height and its pieces, which show nothing.
BandImage imageOf(const Measure& measure) {
    BandImage out;
    out.height = measure.height;
    out.atoms.resize(static_cast<qsizetype>(measure.pieces.size()));
    for (size_t i = 0; i < measure.pieces.size(); ++i) {
        out.atoms[static_cast<qsizetype>(i)].top = measure.pieces[i].first;
        out.atoms[static_cast<qsizetype>(i)].bottom = measure.pieces[i].second;
    }
    return out;
}

// The paging of a report: where its bands go on its pages, one code path for both passes, so
// that the pages drawn are exactly the pages counted. What each band shows is its content's.
class Layout {
public:
    explicit Layout(const ReportDocument& doc) : doc_(doc), content_(doc) {
        const ReportForm& f = doc.form;
        footerTop_ = f.pageHeight - f.marginBottom - f.band(Band::PageFooter).height;
    }

    // Lays out page `index` from `start` into `out` (counting only when null), with `pages`
    // as the page count (0 when not known). Returns where the next page begins, nothing when
    // the report ends on this page.
    std::optional<PageStart> layPage(int index, PageStart start, Page* out, int pages) {
        const ReportForm& f = doc_.form;
        out_ = out;
        if (out) out->items.reserve(itemsHint_);
        const qsizetype rows = doc_.data.rows.size();
        // Band -1 is a report header that flows as a detail does (it shows the first row).
        const auto rowOf = [rows](qsizetype band) {
            return std::min(std::max<qsizetype>(band, 0), rows - 1);
        };
        const auto show = [&](Band::Kind band, qsizetype row) {
            if (band == Band::Detail) {
                if (!out && row >= measuredFrom_ && row - measuredFrom_ < measuredCount_)
                    return imageOf(measured_[row - measuredFrom_]);
                if (!out && keeps(row)) return drawAndKeep(row, index + 1, pages);
                // A detail cut over two pages is drawn again for the second.
                if (out && row >= keptFrom_ &&
                    row - keptFrom_ < static_cast<qsizetype>(kept_.size()) &&
                    kept_[static_cast<size_t>(row - keptFrom_)]) {
                    BandImage image = std::move(*kept_[static_cast<size_t>(row - keptFrom_)]);
                    kept_[static_cast<size_t>(row - keptFrom_)].reset();
                    return image;
                }
            }
            return content_.show(band, row, index + 1, pages, out != nullptr);
        };

        // The page header shows the first row of its page and grows with it, but always leaves
        // the body room for a detail.
        const qsizetype firstRow = rowOf(start.band);
        const Band& headerBand = f.band(Band::PageHeader);
        BandImage header = show(Band::PageHeader, firstRow);
        const auto headerHeightAt = [&](double top) {
            const double room = footerTop_ - top - std::max(f.band(Band::Detail).height, 1.0);
            return std::min(header.height, std::max(headerBand.height, room));
        };

        double cursor = f.marginTop;
        // The report header stands above the first page header; one that leaves no room for
        // the page header and a detail goes into the body instead and runs on over the pages.
        BandImage reportHeader;
        if (index == 0) {
            reportHeader = show(Band::ReportHeader, rowOf(0));
            const double below = cursor + reportHeader.height;
            if (below + headerHeightAt(below) < footerTop_) {
                cursor = below;
            } else {
                reportHeader = {};
                start = PageStart{-1, 0};
            }
        }
        const double headerTop = cursor;
        const double headerHeight = headerHeightAt(cursor);
        cursor += headerHeight;
        if (cursor >= footerTop_) {
            fail(err::FormInvalid,
                 QStringLiteral("Las secciones del formulario no dejan lugar en la página"));
        }
        cursor_ = bodyTop_ = cursor;

        // The page footer shows the last row placed on its page.
        qsizetype lastRow = firstRow;
        std::optional<PageStart> next;
        for (qsizetype band = start.band; band <= rows; ++band) {
            const Band::Kind kind = band < 0      ? Band::ReportHeader
                                    : band < rows ? Band::Detail
                                                  : Band::ReportFooter;
            BandImage image = show(kind, rowOf(band));
            const double slice = band == start.band ? start.slice : 0;
            const std::optional<double> cut = place(image, slice);
            if (!cut || *cut > slice) lastRow = rowOf(band);
            if (cut) {
                next = PageStart{band, *cut};
                break;
            }
        }

        if (out) {
            if (index == 0) putBand(reportHeader, f.marginTop, std::numeric_limits<double>::max());
            putBand(header, headerTop, headerHeight);
            BandImage footer = show(Band::PageFooter, lastRow);
            putBand(footer, footerTop_, f.band(Band::PageFooter).height);
            itemsHint_ = out->items.size();
        }
        out_ = nullptr;
        return next;
    }

    // The measures of the details of rows [from, from + count), taken elsewhere (`measures`
    // stays the caller's): a detail's height and cuts depend on its row alone, never on its
    // page.
    void useMeasured(qsizetype from, const Measure* measures, qsizetype count) {
        measuredFrom_ = from;
        measured_ = measures;
        measuredCount_ = count;
    }

    // Whether the form's details show the same on any page (no page number, subreport or
    // picture), so that one drawn while counting can be drawn on its page.
    bool detailsKeep() const {
        for (const ReportObject& o : doc_.form.band(Band::Detail).objects) {
            if (o.kind == ReportObject::Kind::PageNumber ||
                o.kind == ReportObject::Kind::Subreport || o.kind == ReportObject::Kind::Picture ||
                o.isFieldPicture())
                return false;
        }
        return true;
    }

    // From now on the details of rows from `from` on are drawn as they are measured, and kept,
    // up to `bytes` of them, for the pages laid out next in order to take. Only for a form
    // whose details keep.
    void keepDrawnDetails(qsizetype bytes, qsizetype from = 0) {
        if (!detailsKeep()) return;
        keepBytes_ = bytes;
        keptFrom_ = from;
        kept_.clear();
    }

    // Detail `row` as counting shows it, for another layout's count: drawn and kept for this
    // one's pages while the budget lasts. Rows are asked for in order.
    BandImage measureDetail(qsizetype row) {
        if (keeps(row)) return drawAndKeep(row, 1, 0);
        return content_.show(Band::Detail, row, 0, 0, false);
    }

private:
    // Whether detail `row`, the next in order, is to be drawn and kept as it is measured.
    bool keeps(qsizetype row) const {
        return keepBytes_ > 0 && row == keptFrom_ + static_cast<qsizetype>(kept_.size());
    }

    // Detail `row` drawn, kept, and shown to the count (the two share the drawing).
    BandImage drawAndKeep(qsizetype row, int page, int pages) {
        BandImage image = content_.show(Band::Detail, row, page, pages, true);
        keepBytes_ -= bytesOf(image);
        kept_.emplace_back(image);
        return image;
    }

    // About the memory a drawn band holds.
    static qsizetype bytesOf(const BandImage& image) {
        qsizetype bytes = sizeof(BandImage);
        for (const Atom& a : image.atoms) {
            bytes += sizeof(Atom) + a.item.text.size() * 2;
            for (const QGlyphRun& run : a.item.glyphs)
                bytes += 128 + run.glyphIndexes().size() * (sizeof(quint32) + sizeof(QPointF));
        }
        return bytes;
    }

    // Places a band from `slice` on: nothing when the rest of it fits on this page, else where
    // the next page takes it up (0 when the whole band moves there). The pieces placed are
    // taken out of the band.
    std::optional<double> place(BandImage& image, double slice) {
        if (slice <= 0) {
            if (image.height <= footerTop_ - cursor_ + 1e-9) {
                // A band that fits may still hold a text reaching below it: it is cut at the
                // body.
                putSlice(image, 0, std::numeric_limits<double>::infinity());
                cursor_ += image.height;
                return std::nullopt;
            }
            if (cursor_ > bodyTop_ + 1e-9) return 0.0;
        }
        const double room = footerTop_ - cursor_;
        if (image.height - slice <= room + 1e-9) {
            putSlice(image, slice, std::numeric_limits<double>::infinity());
            cursor_ += image.height - slice;
            return std::nullopt;
        }
        double cut = slice + room;
        for (const Atom& a : std::as_const(image.atoms)) {
            if (inSlice(a, slice, cut) && a.bottom > cut + 1e-9) cut = std::min(cut, a.top);
        }
        // A piece taller than a whole page is cut at the page's end.
        if (cut <= slice + 1e-9) cut = slice + room;
        putSlice(image, slice, cut);
        return cut;
    }

    // The atoms of the slice [from, to) of a band: the first slice also takes any atom above
    // the band's top.
    static bool inSlice(const Atom& a, double from, double to) {
        return (from <= 0 || a.top >= from) && a.top < to;
    }

    void putSlice(BandImage& image, double from, double to) {
        if (!out_) return;
        const double dy = cursor_ - from;
        const QRectF body(0, bodyTop_, doc_.form.pageWidth, footerTop_ - bodyTop_);
        for (Atom& a : image.atoms)
            if (inSlice(a, from, to)) out_->items.append(inArea(a, dy, body));
    }

    // A page band in its place: what lies below its height is left out, and a text crossing
    // that edge is cut there. Its pieces are taken out of it.
    void putBand(BandImage& image, double top, double height) {
        const QRectF area(0, top, doc_.form.pageWidth, height);
        for (Atom& a : image.atoms) {
            if (a.top >= height - 1e-9) continue;
            out_->items.append(inArea(a, top, area));
        }
    }

    // An atom's piece, taken out of it, moved `dy` down and in from the left margin; a text
    // whose ink would reach outside `area` is clipped to it.
    PageItem inArea(Atom& a, double dy, const QRectF& area) const {
        PageItem item = shifted(std::move(a.item), doc_.form.marginLeft, dy);
        if (item.kind == PageItem::Kind::Text) {
            // What the line may paint: its box when it is clipped to it, else its box and
            // its whole height, which a font taller than the box takes below it.
            QRectF paints = item.clip;
            if (!item.clipped)
                paints |=
                    QRectF(item.clip.left(), a.top + dy, item.clip.width(), a.bottom - a.top);
            if (!area.contains(paints)) {
                item.clip = paints.intersected(area);
                item.clipped = true;
            }
        }
        return item;
    }

    const ReportDocument& doc_;
    BandContent content_;
    double footerTop_ = 0;
    double cursor_ = 0, bodyTop_ = 0;
    Page* out_ = nullptr;
    qsizetype itemsHint_ = 0;  // the pieces of the last page laid out, to make room for
    qsizetype measuredFrom_ = 0, measuredCount_ = 0;
    const Measure* measured_ = nullptr;
    // Details drawn as they were measured, of rows [keptFrom_, keptFrom_ + kept_.size()), each
    // until a page takes it; and the memory left for more.
    qsizetype keptFrom_ = 0;
    std::vector<std::optional<BandImage>> kept_;
    qsizetype keepBytes_ = 0;
};

}  // namespace

// The memory the details drawn while counting may take until the pages take them.
constexpr qsizetype kDrawnDetailsBudget = 32 * 1024 * 1024;

struct PagedReport::Flow {
    explicit Flow(ReportDocument d) : doc(std::move(d)), layout(doc) {}

    // Counts on from the last page found, at most `limit` pages. Nothing else runs meanwhile:
    // whoever counts lets the windows in between such slices, never inside one, so a count
    // begun anywhere (a nested one included) goes on from where the last one stopped.
    void count(int limit) {
        for (int i = 0; i < limit && !done; ++i) {
            const int index = static_cast<int>(starts.size() - 1);
            found(layout.layPage(index, starts.back(), nullptr, 0));
        }
    }

    // Between slices of a count: the windows repaint (whatever runs then finds the count as far
    // as it went, with no details measured elsewhere in use), and `meanwhile` is told the pages
    // found so far.
    void between(const std::function<void(int)>& meanwhile) {
        layout.useMeasured(0, nullptr, 0);
        ui::repaintNowAndThen();
        if (meanwhile) meanwhile(static_cast<int>(starts.size()));
    }

    // What laying out the last page found told: where the next one begins, or that it was the
    // last.
    void found(const std::optional<PageStart>& next) {
        if (next)
            starts.append(*next);
        else
            done = true;
    }

    // Counts to the end, the details measured on `threads` threads a window of rows at a time
    // while this one walks the pages through the window measured before.
    void countOnThreads(int threads, const std::function<void(int)>& meanwhile) {
        const qsizetype rows = doc.data.rows.size();
        constexpr qsizetype kWindow = 1024;
        // The window being measured, and where each thread puts its share of it: two sets,
        // one measured while the other is walked.
        qsizetype from = 0, to = 0;
        int set = 0;
        std::vector<std::vector<Measure>> images[2];
        images[0].resize(static_cast<size_t>(threads));
        images[1].resize(static_cast<size_t>(threads));
        std::vector<std::exception_ptr> failures(static_cast<size_t>(threads));
        bool finished = false;
        std::barrier sync(threads + 1);
        const auto measure = [&](int k) {
            // Made on this thread: the fonts it measures with are this thread's.
            std::optional<BandContent> content;
            try {
                content.emplace(doc);
            } catch (...) {
                failures[static_cast<size_t>(k)] = std::current_exception();
            }
            for (;;) {
                sync.arrive_and_wait();
                if (finished) return;
                std::vector<Measure>& out = images[set][static_cast<size_t>(k)];
                out.clear();
                const qsizetype a = from + (to - from) * k / threads;
                const qsizetype b = from + (to - from) * (k + 1) / threads;
                if (content && !failures[static_cast<size_t>(k)]) {
                    try {
                        for (qsizetype row = a; row < b; ++row)
                            out.push_back(
                                measureOf(content->show(Band::Detail, row, 0, 0, false)));
                    } catch (...) {
                        failures[static_cast<size_t>(k)] = std::current_exception();
                    }
                }
                sync.arrive_and_wait();
            }
        };
        std::vector<std::jthread> measuring;
        for (int k = 0; k < threads; ++k) measuring.emplace_back(measure, k);
        bool inFlight = false;
        const auto start = [&](qsizetype first) {
            from = first;
            to = std::min(rows, first + kWindow);
            set = 1 - set;
            sync.arrive_and_wait();
            inFlight = true;
        };
        // The window measured, whole; raises what a thread met measuring it.
        const auto measured = [&] {
            sync.arrive_and_wait();
            inFlight = false;
            for (const std::exception_ptr& e : failures)
                if (e) std::rethrow_exception(e);
            std::vector<Measure> window;
            window.reserve(static_cast<size_t>(to - from));
            for (std::vector<Measure>& part : images[set])
                std::move(part.begin(), part.end(), std::back_inserter(window));
            return window;
        };
        const auto stop = [&] {
            if (inFlight) sync.arrive_and_wait();
            finished = true;
            sync.arrive_and_wait();
        };
        try {
            qsizetype first = std::max<qsizetype>(0, starts.back().band);
            if (first < rows) start(first);
            while (!done && inFlight) {
                const qsizetype windowFrom = from, windowTo = to;
                const std::vector<Measure> window = measured();
                layout.useMeasured(windowFrom, window.data(), std::ssize(window));
                if (windowTo < rows) start(windowTo);
                // Pages that begin in the window; one reaching past it measures the rest itself.
                while (!done && starts.back().band < windowTo) count(1);
                between(meanwhile);
            }
            count(std::numeric_limits<int>::max());
        } catch (...) {
            layout.useMeasured(0, nullptr, 0);
            stop();
            throw;
        }
        stop();
    }

    ReportDocument doc;  // the rows are shared with the caller's document, not copied
    Layout layout;
    QList<PageStart> starts{PageStart{}};  // of every page found; the last one's end is unknown
    bool done = false;
};

PagedReport::PagedReport(ReportDocument document)
    : flow_(std::make_unique<Flow>(std::move(document))) {}

PagedReport::~PagedReport() = default;

std::unique_ptr<PagedReport> PagedReport::forAnotherThread() const {
    auto other = std::make_unique<PagedReport>(flow_->doc);
    other->flow_->starts = flow_->starts;
    other->flow_->done = flow_->done;
    return other;
}

const ReportDocument& PagedReport::document() const {
    return flow_->doc;
}

QString PagedReport::title() const {
    return flow_->doc.form.title;
}

double PagedReport::width() const {
    return flow_->doc.form.pageWidth;
}

double PagedReport::height() const {
    return flow_->doc.form.pageHeight;
}

bool PagedReport::countMore(int pages) {
    flow_->count(pages);
    return flow_->done;
}

bool PagedReport::counted() const {
    return flow_->done;
}

int PagedReport::pagesFound() const {
    return static_cast<int>(flow_->starts.size());
}

int PagedReport::pageCount() {
    // Slices of a few milliseconds, between which the windows repaint.
    while (!countMore(50)) ui::repaintNowAndThen();
    return pagesFound();
}

int PagedReport::pageCountOnThreads(int threads, const std::function<void(int found)>& meanwhile) {
    if (!flow_->done && threads > 1) flow_->countOnThreads(threads, meanwhile);
    // On one thread, the pages drawn next in order take the details counting drew.
    if (!flow_->done && flow_->starts.size() == 1)
        flow_->layout.keepDrawnDetails(kDrawnDetailsBudget);
    while (!countMore(50)) flow_->between(meanwhile);
    return pagesFound();
}

Page PagedReport::page(int index) {
    if (index >= pagesFound()) flow_->count(index - pagesFound() + 1);
    Page out;
    if (index < 0 || index >= pagesFound()) return out;
    const std::optional<PageStart> next =
        // Read through at(): the starts a report for another thread shares stay shared.
        flow_->layout.layPage(index, flow_->starts.at(index), &out,
                              flow_->done ? pagesFound() : 0);
    // The last page found, laid out, tells where the next one begins as counting would.
    if (!flow_->done && index == pagesFound() - 1) flow_->found(next);
    return out;
}

namespace {

// A report of more rows is counted a window at a time: each thread measuring its whole block
// before the count reaches it would hold every row's measure at once.
constexpr qsizetype kMostRowsMeasuredWhereDrawn = 8192;
// How many rows past a page's first the count waits to have measured before laying it out;
// a page reaching past them measures the rest itself.
constexpr qsizetype kRowsAhead = 256;
// A thread tells the count every so many rows it measured.
constexpr qsizetype kRowsTold = 16;

}  // namespace

struct PagesOnThreads::Crew {
    Crew(PagedReport& r, int t, qsizetype b)
        : report(r), threads(t), rows(r.document().data.rows.size()), budget(b) {
        measured.resize(static_cast<size_t>(threads));
        told.assign(static_cast<size_t>(threads), 0);
        failures.resize(static_cast<size_t>(threads));
        own.resize(static_cast<size_t>(threads));
        for (int k = 0; k < threads; ++k)
            measured[static_cast<size_t>(k)].reserve(static_cast<size_t>(from(k + 1) - from(k)));
    }

    // The first row of block `k`; the rows' end for k == threads.
    qsizetype from(int k) const { return rows * k / threads; }

    // Waits until thread `k` has measured `count` rows of its block; raises what it met.
    qsizetype waitFor(int k, qsizetype count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
            return told[static_cast<size_t>(k)] >= count || failures[static_cast<size_t>(k)];
        });
        if (const std::exception_ptr e = failures[static_cast<size_t>(k)])
            std::rethrow_exception(e);
        return told[static_cast<size_t>(k)];
    }

    PagedReport& report;
    const int threads;
    const qsizetype rows;
    const qsizetype budget;  // of the drawn details kept, all threads'
    // Of each thread: the measures of its block's details so far, as the count takes them (each
    // reserved whole, so that the count reads what was told while the thread adds more); how
    // many it has told; what stopped it; and its own report, made on it, which keeps the
    // details drawn.
    std::vector<std::vector<Measure>> measured;
    std::vector<qsizetype> told;
    std::vector<std::exception_ptr> failures;
    std::vector<std::unique_ptr<PagedReport>> own;
    std::vector<int> firstPages;  // of each block, and the page count, once counted
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::condition_variable changed;
};

bool PagesOnThreads::suits(const PagedReport& report, int threads) {
    const qsizetype rows = report.document().data.rows.size();
    return threads > 1 && rows >= threads && rows <= kMostRowsMeasuredWhereDrawn &&
           report.flow_->layout.detailsKeep();
}

PagesOnThreads::PagesOnThreads(PagedReport& report, int threads, qsizetype budget)
    : crew_(std::make_unique<Crew>(report, threads, budget)) {}

PagesOnThreads::~PagesOnThreads() = default;

int PagesOnThreads::threads() const {
    return crew_->threads;
}

void PagesOnThreads::measure(int k) {
    Crew& c = *crew_;
    const size_t slot = static_cast<size_t>(k);
    try {
        // Made on this thread: the fonts it measures and later draws with are this thread's.
        c.own[slot] = std::make_unique<PagedReport>(c.report.document());
        Layout& layout = c.own[slot]->flow_->layout;
        const qsizetype from = c.from(k), to = c.from(k + 1);
        layout.keepDrawnDetails(c.budget / c.threads, from);
        std::vector<Measure>& out = c.measured[slot];
        for (qsizetype row = from; row < to && !c.stopped; ++row) {
            out.push_back(measureOf(layout.measureDetail(row)));
            if (std::ssize(out) % kRowsTold == 0 || row + 1 == to) {
                const std::lock_guard lock(c.mutex);
                c.told[slot] = std::ssize(out);
                c.changed.notify_all();
            }
        }
    } catch (...) {
        const std::lock_guard lock(c.mutex);
        c.failures[slot] = std::current_exception();
        c.changed.notify_all();
    }
}

void PagesOnThreads::stop() {
    crew_->stopped = true;
}

int PagesOnThreads::count(const std::function<void(int found)>& meanwhile) {
    Crew& c = *crew_;
    PagedReport::Flow& flow = *c.report.flow_;
    Layout& layout = flow.layout;
    try {
        // Between slices of 50 pages, and after each block.
        for (int k = 0; k < c.threads && !flow.done; ++k) {
            const qsizetype from = c.from(k), to = c.from(k + 1);
            for (int pages = 1; !flow.done && flow.starts.back().band < to; ++pages) {
                const qsizetype first = std::max(from, flow.starts.back().band);
                const qsizetype have = c.waitFor(k, std::min(to, first + kRowsAhead) - from);
                layout.useMeasured(from, c.measured[static_cast<size_t>(k)].data(), have);
                flow.count(1);
                if (pages % 50 == 0) flow.between(meanwhile);
            }
            flow.between(meanwhile);
        }
        layout.useMeasured(0, nullptr, 0);
        flow.count(std::numeric_limits<int>::max());
        // Each thread measures its block to the end, for the pages it lays out after.
        for (int k = 0; k < c.threads; ++k) c.waitFor(k, c.from(k + 1) - c.from(k));
    } catch (...) {
        layout.useMeasured(0, nullptr, 0);
        throw;
    }
    // What the threads measured for the count goes; each lays out its pages where they were
    // counted to begin (they measure no more, so their reports are this thread's to set).
    for (std::vector<Measure>& measures : c.measured) std::vector<Measure>().swap(measures);
    for (const std::unique_ptr<PagedReport>& own : c.own) {
        own->flow_->starts = flow.starts;
        own->flow_->done = true;
    }
    // The pages of each block: those whose first band is in it (the report header's with the
    // first block's, the report footer's with the last's).
    c.firstPages.assign(static_cast<size_t>(c.threads) + 1, 0);
    int page = 0;
    const int pages = static_cast<int>(flow.starts.size());
    for (int k = 1; k <= c.threads; ++k) {
        const qsizetype to = k == c.threads ? std::numeric_limits<qsizetype>::max() : c.from(k);
        while (page < pages && flow.starts.at(page).band < to) ++page;
        c.firstPages[static_cast<size_t>(k)] = page;
    }
    return pages;
}

std::pair<int, int> PagesOnThreads::pagesOf(int k) const {
    return {crew_->firstPages.at(static_cast<size_t>(k)),
            crew_->firstPages.at(static_cast<size_t>(k) + 1)};
}

Page PagesOnThreads::page(int k, int index) {
    return crew_->own.at(static_cast<size_t>(k))->page(index);
}

QFont layoutFont(const FontChoice& fontChoice) {
    QFont font(fontChoice.family);
    font.setPixelSize(
        std::max(1, static_cast<int>(std::lround(fontChoice.size / 72.0 * kUnitsPerInch))));
    font.setBold(fontChoice.bold);
    font.setItalic(fontChoice.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

}  // namespace reportengine
