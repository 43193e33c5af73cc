#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// The readers of an FTP server's folder listings, apart from the session that fetches them:
// they read whatever a server sends, so they are fuzzed on their own.
namespace inet {

// File attribute bits of a listing entry.
namespace attr {
constexpr std::uint32_t Directory = 0x10;
constexpr std::uint32_t Normal = 0x80;
}  // namespace attr

// One entry of a remote folder. Times are file times: 100-nanosecond intervals since
// 1 January 1601 UTC (0 when the server gave none).
struct FindData {
    std::uint32_t attributes = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t lastAccessTime = 0;
    std::uint64_t lastWriteTime = 0;
    std::uint64_t size = 0;
    QString fileName;
};

// The entries of a folder listing in the machine format (MLSD) or in the Unix or DOS
// format of LIST, for the year of `currentYear` when a Unix line leaves it out.
QList<FindData> parseMachineListing(const QByteArray& text);
QList<FindData> parseListing(const QByteArray& text, int currentYear);

}  // namespace inet
