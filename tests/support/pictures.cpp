#include "tests/support/pictures.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>

namespace zxtest {

namespace {

void littleEndian(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

QByteArray gifAnnouncing(const QSize& canvas, const QSize& frame) {
    QByteArray gif("GIF89a");
    littleEndian(gif, canvas.width(), 2);
    littleEndian(gif, canvas.height(), 2);
    gif.append("\x80\x00\x00", 3);                      // a global table of two colours
    gif.append("\x00\x00\x00\xff\xff\xff", 6);          // black, white
    gif.append("\x21\xf9\x04\x00\x00\x00\x00\x00", 8);  // graphic control
    gif.append(',');
    littleEndian(gif, 0, 4);  // the frame at the canvas's corner
    littleEndian(gif, frame.width(), 2);
    littleEndian(gif, frame.height(), 2);
    gif.append('\0');
    gif.append("\x02\x02\x4c\x01\x00", 5);  // LZW data: a clear code and a pixel
    gif.append(';');
    return gif;
}

QByteArray pngOf(const QSize& size) {
    QImage image(size, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray noisyPng(const QSize& size, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, seed >> 8);
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray iconHolding(const QSize& size) {
    return iconOf({pngOf(size)});
}

QByteArray iconOf(const QList<QByteArray>& images, const QList<quint32>& offsets) {
    QByteArray icon;
    littleEndian(icon, 0, 2);
    littleEndian(icon, 1, 2);  // an icon
    littleEndian(icon, images.size(), 2);
    QByteArray data;
    quint32 next = 6 + 16 * images.size();  // right after the directory
    for (int i = 0; i < images.size(); ++i) {
        const quint32 at = std::max(next, i < offsets.size() ? offsets[i] : 0);
        data.append(QByteArray(at - next, '\0'));
        data.append(images[i]);
        next = at + images[i].size();
        icon.append("\x10\x10\x00\x00", 4);  // 16 × 16, no palette
        littleEndian(icon, 1, 2);            // planes
        littleEndian(icon, 32, 2);           // bits a pixel
        littleEndian(icon, images[i].size(), 4);
        littleEndian(icon, at, 4);
    }
    return icon + data;
}

}  // namespace zxtest
