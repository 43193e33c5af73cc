#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// The pages of several PDF files, drawn apart (each part a range of a report's pages), joined
// into one file with libqpdf.
namespace reportengine {

// Writes the pages of `parts`, in order, to `out` (the file `path` being written), with the
// document information (title, creator, producer, dates) and metadata of the first part.
// `stop`, asked now and then, ends the join early with err::Cancelled; any failure to read a
// part or to write raises err::WriteFailed.
void joinPdfParts(const QStringList& parts, QIODevice* out, const QString& path,
                  const std::function<bool()>& stop = {});

}  // namespace reportengine
