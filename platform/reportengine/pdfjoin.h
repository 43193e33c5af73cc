#pragma once

#include <QString>

#include <functional>
#include <memory>

class QIODevice;

// The pages of several PDF files, drawn apart (each part a range of a report's pages), joined
// into one file. libqpdf reads the parts; the joined file is written as it goes, each part's
// objects renumbered and written as soon as they are read, so that only one part is held at a
// time whatever the pages.
namespace reportengine {

// A part read with libqpdf, every object of it parsed: read on whichever thread drew it, so
// that joining it is writing it out. Raises what libqpdf raises (a std::exception) for a file
// that cannot be read as a PDF.
class PdfPart {
public:
    explicit PdfPart(const QString& path);
    ~PdfPart();
    PdfPart(PdfPart&&) noexcept;
    PdfPart& operator=(PdfPart&&) noexcept;

private:
    friend class PdfJoin;
    struct Read;
    std::unique_ptr<Read> read_;
};

class PdfJoin {
public:
    // The joined file goes to `out` (the file `path` being written). `stop`, asked now and then,
    // ends the join early with err::Cancelled; any failure to read a part or to write raises
    // err::WriteFailed.
    PdfJoin(QIODevice* out, const QString& path, std::function<bool()> stop = {});
    ~PdfJoin();
    PdfJoin(const PdfJoin&) = delete;
    PdfJoin& operator=(const PdfJoin&) = delete;

    // The pages of `part`, after those appended before. The document information (title,
    // creator, producer, dates) and metadata are the first part's.
    void append(const QString& part);
    // The same, of a part read already.
    void append(PdfPart part);
    // The page tree, the catalog and the cross-reference table: the file is whole.
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace reportengine
