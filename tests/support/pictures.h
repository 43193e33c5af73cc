#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

// Pictures built in code for the tests of whatever reads pictures.
namespace zxtest {

// A two-colour GIF whose logical screen is `canvas` and whose one frame is `frame`, in 43
// bytes: decoding it costs by the canvas, whatever its few bytes of data.
QByteArray gifAnnouncing(const QSize& canvas, const QSize& frame);
// A one-bit PNG of `size`, a few kilobytes whatever its size.
QByteArray pngOf(const QSize& size);
// A PNG of `size` whose pixels are noise drawn from `seed`: it hardly compresses, and two seeds
// give two different pictures.
QByteArray noisyPng(const QSize& size, quint32 seed);
// An icon whose directory tells 16 × 16 and that holds a PNG of `size`.
QByteArray iconHolding(const QSize& size);
// An icon of `images` (PNGs), its directory telling 16 × 16 for each: image i at byte
// offsets[i], zeros before it, or right after the one before where that lies further on (or
// no offset is given).
QByteArray iconOf(const QList<QByteArray>& images, const QList<quint32>& offsets = {});

}  // namespace zxtest
