#include "platform/reportengine/pdfjoin.h"

#include "platform/reportengine/errors.h"

#include <QFile>
#include <QIODevice>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <vector>

namespace reportengine {

namespace {

// The joined file's bytes go to the replacement file, which tells a full disk at its commit
// if not before.
class DevicePipeline : public Pipeline {
public:
    DevicePipeline(QIODevice* device, const std::function<bool()>& stop)
        : Pipeline("zentrik", nullptr), device_(device), stop_(stop) {}
    void write(unsigned char const* data, size_t len) override {
        if (stop_ && (++writes_ & 1023) == 0 && stop_()) throw Stopped{};
        const auto size = static_cast<qint64>(len);
        if (device_->write(reinterpret_cast<const char*>(data), size) != size) throw Failed{};
    }
    void finish() override {}

    struct Stopped {};
    struct Failed {};

private:
    QIODevice* device_;
    const std::function<bool()>& stop_;
    unsigned writes_ = 0;
};

[[noreturn]] void cannotWrite(const QString& path, const QString& why) {
    fail(err::WriteFailed, QStringLiteral("No se puede escribir %1: %2").arg(path, why));
}

}  // namespace

void joinPdfParts(const QStringList& parts, QIODevice* out, const QString& path,
                  const std::function<bool()>& stop) {
    try {
        // Each part is read as its pages are copied, and stays open until the file is
        // written: the pages' contents are read from it then.
        std::vector<std::unique_ptr<QPDF>> read;
        QPDF joined;
        joined.emptyPDF();
        QPDFPageDocumentHelper pages(joined);
        for (const QString& part : parts) {
            if (stop && stop()) throw DevicePipeline::Stopped{};
            auto pdf = std::make_unique<QPDF>();
            pdf->setSuppressWarnings(true);
            pdf->processFile(QFile::encodeName(part).constData());
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*pdf).getAllPages())
                pages.addPage(page, false);
            read.push_back(std::move(pdf));
        }
        if (!read.empty()) {
            QPDF& first = *read.front();
            QPDFObjectHandle info = first.getTrailer().getKey("/Info");
            if (info.isDictionary())
                joined.getTrailer().replaceKey("/Info", joined.copyForeignObject(info));
            QPDFObjectHandle metadata = first.getRoot().getKey("/Metadata");
            if (metadata.isStream())
                joined.getRoot().replaceKey("/Metadata", joined.copyForeignObject(metadata));
        }
        DevicePipeline pipeline(out, stop);
        QPDFWriter writer(joined);
        // The parts' page contents are compressed already: copied as they are.
        writer.setCompressStreams(false);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setOutputPipeline(&pipeline);
        writer.write();
    } catch (const DevicePipeline::Stopped&) {
        fail(err::Cancelled, QStringLiteral("Exportación cancelada por el operador"));
    } catch (const DevicePipeline::Failed&) {
        cannotWrite(path, out->errorString());
    } catch (const std::exception& e) {
        cannotWrite(path, QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace reportengine
