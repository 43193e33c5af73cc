#include "platform/inet/ftplisting.h"

#include "platform/vb/datetime.h"

#include <QDateTime>
#include <QRegularExpression>

namespace inet {

namespace {

// Seconds from 1 January 1601 to 1 January 1970, both UTC.
constexpr std::int64_t kEpochSeconds = 11644473600LL;

std::uint64_t fileTimeOf(const QDateTime& utc) {
    if (!utc.isValid()) return 0;
    const std::int64_t ms = utc.toMSecsSinceEpoch() + kEpochSeconds * 1000;
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms) * 10000;
}

// "YYYYMMDDHHMMSS[.sss]", a UTC time: read as UTC from the start, since a local reading of
// those fields may be one the machine's clock skips.
std::uint64_t machineTime(const QByteArray& value) {
    const QString digits = QString::fromLatin1(value.left(14));
    const QDateTime t =
        vb::utcInstant(QDate::fromString(digits.left(8), QStringLiteral("yyyyMMdd")),
                       QTime::fromString(digits.mid(8), QStringLiteral("HHmmss")));
    if (!t.isValid()) return 0;
    std::uint64_t ft = fileTimeOf(t);
    // Fractions of a second, when given: ".sss".
    if (value.size() > 15 && value[14] == '.') {
        const QByteArray frac = (value.mid(15) + "000").left(3);
        ft += static_cast<std::uint64_t>(frac.toInt()) * 10000;
    }
    return ft;
}

}  // namespace

QList<FindData> parseMachineListing(const QByteArray& text) {
    QList<FindData> out;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const qsizetype space = line.indexOf(' ');
        if (space < 0) continue;
        FindData entry;
        entry.fileName = QString::fromUtf8(line.mid(space + 1));
        QByteArray type;
        for (const QByteArray& fact : line.left(space).split(';')) {
            const qsizetype eq = fact.indexOf('=');
            if (eq < 0) continue;
            const QByteArray key = fact.left(eq).toLower();
            const QByteArray value = fact.mid(eq + 1);
            if (key == "type")
                type = value.toLower();
            else if (key == "size" || key == "sizd")
                entry.size = value.toULongLong();
            else if (key == "modify")
                entry.lastWriteTime = machineTime(value);
            else if (key == "create")
                entry.creationTime = machineTime(value);
        }
        if (type == "cdir" || type == "pdir" || entry.fileName.isEmpty()) continue;
        entry.attributes = type == "dir" ? attr::Directory : attr::Normal;
        if (entry.creationTime == 0) entry.creationTime = entry.lastWriteTime;
        entry.lastAccessTime = entry.lastWriteTime;
        out << entry;
    }
    return out;
}

namespace {

const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                               "jul", "aug", "sep", "oct", "nov", "dec"};

// "drwxr-xr-x 2 owner group 4096 Mar  5 12:30 name", or a year in place of the time; some
// servers leave the group out, so the date is found by its month name.
std::optional<FindData> unixLine(const QString& line, int currentYear) {
    if (line.isEmpty() || !QStringLiteral("-dlbcps").contains(line[0])) return std::nullopt;
    static const QRegularExpression token(QStringLiteral("\\S+"));
    QList<QRegularExpressionMatch> tokens;
    for (auto it = token.globalMatch(line); it.hasNext() && tokens.size() < 9;)
        tokens << it.next();
    for (qsizetype i = 3; i + 3 < tokens.size(); ++i) {
        int month = 0;
        for (int k = 0; k < 12; ++k)
            if (tokens[i].captured().compare(QLatin1String(kMonths[k]), Qt::CaseInsensitive) == 0)
                month = k + 1;
        bool sizeOk = false, dayOk = false;
        const std::uint64_t size = tokens[i - 1].captured().toULongLong(&sizeOk);
        const int day = tokens[i + 1].captured().toInt(&dayOk);
        if (month == 0 || !sizeOk || !dayOk) continue;
        const QString when = tokens[i + 2].captured();
        int year = currentYear;
        QTime time(0, 0);
        if (when.contains(u':')) {
            time = QTime::fromString(when, QStringLiteral("H:mm"));
            // A date shown without its year lies within the last twelve months.
            if (QDate(currentYear, month, day) > QDate::currentDate().addDays(1)) --year;
        } else {
            year = when.toInt();
        }
        if (!time.isValid() || year <= 0) return std::nullopt;
        FindData entry;
        QString name = line.mid(tokens[i + 2].capturedEnd() + 1);
        if (line[0] == u'l') {
            const qsizetype arrow = name.indexOf(QLatin1String(" -> "));
            if (arrow >= 0) name.truncate(arrow);
        }
        entry.fileName = name;
        entry.attributes = line[0] == u'd' ? attr::Directory : attr::Normal;
        entry.size = size;
        const QDateTime stamp = vb::utcInstant(QDate(year, month, day), time);
        entry.lastWriteTime = entry.creationTime = entry.lastAccessTime = fileTimeOf(stamp);
        return entry;
    }
    return std::nullopt;
}

// "03-05-24  12:30PM       <DIR>          name" or "... 1234 name".
std::optional<FindData> dosLine(const QString& line) {
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{2})-(\d{2})-(\d{2,4})\s+(\d{1,2}):(\d{2})([AaPp][Mm])?\s+(<DIR>|\d+)\s+(.+)$)"));
    const auto m = re.match(line);
    if (!m.hasMatch()) return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) year += year < 70 ? 2000 : 1900;
    int hour = m.captured(4).toInt();
    const QString half = m.captured(6).toUpper();
    if (half == QLatin1String("PM") && hour < 12) hour += 12;
    if (half == QLatin1String("AM") && hour == 12) hour = 0;
    FindData entry;
    entry.fileName = m.captured(8);
    const bool dir = m.captured(7) == QLatin1String("<DIR>");
    entry.attributes = dir ? attr::Directory : attr::Normal;
    entry.size = dir ? 0 : m.captured(7).toULongLong();
    const QDateTime when =
        vb::utcInstant(QDate(year, m.captured(1).toInt(), m.captured(2).toInt()),
                       QTime(hour, m.captured(5).toInt()));
    entry.lastWriteTime = entry.creationTime = entry.lastAccessTime = fileTimeOf(when);
    return entry;
}

}  // namespace

QList<FindData> parseListing(const QByteArray& text, int currentYear) {
    QList<FindData> out;
    for (QByteArray bytes : text.split('\n')) {
        if (bytes.endsWith('\r')) bytes.chop(1);
        const QString line = QString::fromUtf8(bytes);
        auto entry = unixLine(line, currentYear);
        if (!entry) entry = dosLine(line);
        if (!entry || entry->fileName == QLatin1String(".") ||
            entry->fileName == QLatin1String(".."))
            continue;
        out << *entry;
    }
    return out;
}

}  // namespace inet
