#include "platform/vb/conversions.h"

#include "platform/vb/dategrammars.h"
#include "platform/vb/formatmasks.h"
#include "platform/vb/vberror.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace vb {

namespace {

QLocale& localeStorage() {
    static QLocale l = QLocale::system();
    return l;
}

// The locale's decimal point, asked of the locale once: a long lookup writes numbers by the
// hundred thousand.
QString& decimalPointStorage() {
    static QString point = localeStorage().decimalPoint();
    return point;
}

const QDate kZeroDate(1899, 12, 30);

double toOADate(const DateTime& dt) {
    const double days = static_cast<double>(kZeroDate.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // VB counts the time of negative dates away from zero as well.
    return days < 0 ? days - frac : days + frac;
}

DateTime fromOADate(double value) {
    if (!std::isfinite(value) || value < -657434.0 || value > 2958465.99999999)
        raise(err::Overflow);
    const double whole = std::trunc(value);
    double frac = std::fabs(value - whole);
    qint64 ms = std::llround(frac * 86400000.0);
    qint64 days = static_cast<qint64>(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += value < 0 ? -1 : 1;
    }
    return wallClock(kZeroDate.addDays(days),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

// The text of a number with at most four decimals well inside 15 digits (prices, quantities):
// the same digits as 15 significant ones give, without the general conversion's cost.
std::optional<QString> shortDecimalText(double d, QChar decimalPoint) {
    constexpr double kScale = 10000;
    if (!(std::fabs(d) < 1e10)) return std::nullopt;
    const double scaled = d * kScale;
    if (scaled != std::nearbyint(scaled)) return std::nullopt;
    const long long n = static_cast<long long>(scaled);
    unsigned long long magnitude =
        n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    char16_t text[32];
    char16_t* end = text + 32;
    char16_t* p = end;
    unsigned long long fraction = magnitude % 10000;
    magnitude /= 10000;
    if (fraction != 0) {
        int digits = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        for (int k = 0; k < digits; ++k, fraction /= 10)
            *--p = static_cast<char16_t>(u'0' + fraction % 10);
        *--p = decimalPoint.unicode();
    }
    do {
        *--p = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0) *--p = u'-';
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

QString doubleText(double d) {
    if (d == 0) return QStringLiteral("0");
    const QString& point = decimalPointStorage();
    if (point.size() == 1) {
        if (auto quick = shortDecimalText(d, point.front())) return *quick;
    }
    QString s = QString::number(d, 'g', 15);
    const auto e = s.indexOf(u'e');
    if (e >= 0) {
        // VB writes exponents as E+20 / E-07.
        QString mant = s.left(e);
        QString ex = s.mid(e + 1);
        const QChar sign = ex[0] == u'-' ? u'-' : u'+';
        if (ex[0] == u'-' || ex[0] == u'+') ex.remove(0, 1);
        while (ex.size() > 2 && ex.startsWith(u'0')) ex.remove(0, 1);
        if (ex.size() < 2) ex.prepend(u'0');
        s = mant + u'E' + sign + ex;
    }
    s.replace(u'.', locale().decimalPoint());
    return s;
}

char* twoDigits(char* out, int n) {
    *out++ = static_cast<char>('0' + n / 10);
    *out++ = static_cast<char>('0' + n % 10);
    return out;
}

// "dd/MM/yyyy HH:mm:ss" as QDate::toString and QTime::toString write it (the year at least four
// digits, a minus sign before a year before 1), the digits written directly: a long lookup
// shows a date in every row, and reading the format again for each took most of its time.
QString dateText(const DateTime& dt) {
    if (!dt.isValid()) return QString();
    const QDate date = dt.date();
    const QTime time = dt.time();
    const bool hasTime = time != QTime(0, 0);
    const bool hasDate = date != kZeroDate;
    char text[48];
    char* p = text;
    if (hasDate || !hasTime) {
        int year = 0, month = 0, day = 0;
        date.getDate(&year, &month, &day);
        p = twoDigits(p, day);
        *p++ = '/';
        p = twoDigits(p, month);
        *p++ = '/';
        if (year < 0) *p++ = '-';
        char digits[12];
        int n = 0;
        for (unsigned y = year < 0 ? 0u - static_cast<unsigned>(year) : unsigned(year); y; y /= 10)
            digits[n++] = static_cast<char>('0' + y % 10);
        for (int k = n; k < 4; ++k) *p++ = '0';
        while (n > 0) *p++ = digits[--n];
    }
    if (hasTime) {
        if (p != text) *p++ = ' ';
        p = twoDigits(p, time.hour());
        *p++ = ':';
        p = twoDigits(p, time.minute());
        *p++ = ':';
        p = twoDigits(p, time.second());
    }
    return QString::fromLatin1(text, p - text);
}

// Text to number by the locale (group separators allowed anywhere, as VB's coercion does).
std::optional<double> parseLocaleNumber(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("&O"), Qt::CaseInsensitive))
        return Val(t);
    const QLocale& l = locale();
    bool ok = false;
    double d = l.toDouble(t, &ok);
    if (ok) return d;
    QString bare = t;
    bare.remove(l.groupSeparator());
    d = l.toDouble(bare, &ok);
    if (ok) return d;
    // A plain C-style number ("1e3", "-.5") still reads.
    bare.replace(l.decimalPoint(), QStringLiteral("."));
    d = QLocale::c().toDouble(bare, &ok);
    if (ok) return d;
    return std::nullopt;
}

std::int64_t roundHalfEven(double d) {
    double r = std::nearbyint(d);  // default rounding mode: to nearest, ties to even
    return static_cast<std::int64_t>(r);
}

}  // namespace

const QLocale& locale() {
    return localeStorage();
}
void setLocale(const QLocale& l) {
    localeStorage() = l;
    decimalPointStorage() = l.decimalPoint();
}

DateTime zeroDate() {
    return wallClock(kZeroDate);
}

double Val(const QString& text) {
    int i = 0;
    const int n = static_cast<int>(text.size());
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (i < n && isBlank(text[i])) ++i;
    if (i + 1 < n && text[i] == u'&') {
        const QChar kind = text[i + 1].toUpper();
        const int base = kind == u'H' ? 16 : (kind == u'O' ? 8 : 0);
        if (base != 0) {
            QString digits;
            for (int k = i + 2; k < n; ++k) {
                const int dv = text[k].toUpper().unicode();
                const bool ok = base == 16 ? (std::isxdigit(dv) != 0) : (dv >= '0' && dv <= '7');
                if (!ok) break;
                digits += text[k];
            }
            if (digits.isEmpty()) return 0;
            const qulonglong u = digits.toULongLong(nullptr, base);
            if (u <= 0xFFFF) return static_cast<std::int16_t>(u);
            return static_cast<std::int32_t>(u);
        }
    }
    QString number;
    bool seenDigit = false, seenPoint = false, seenExp = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isBlank(c)) continue;
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            seenDigit = true;
        } else if ((c == u'-' || c == u'+') && number.isEmpty()) {
            number += c;
        } else if (c == u'.' && !seenPoint && !seenExp) {
            number += c;
            seenPoint = true;
        } else if ((c.toUpper() == u'E' || c.toUpper() == u'D') && seenDigit && !seenExp) {
            // Only an exponent when digits follow (with an optional sign).
            int k = i + 1;
            while (k < n && isBlank(text[k])) ++k;
            if (k < n && (text[k] == u'-' || text[k] == u'+')) ++k;
            while (k < n && isBlank(text[k])) ++k;
            if (k < n && text[k].isDigit()) {
                number += u'e';
                seenExp = true;
                ++i;
                while (i < n && isBlank(text[i])) ++i;
                if (text[i] == u'-' || text[i] == u'+')
                    number += text[i];
                else
                    --i;
            } else {
                break;
            }
        } else {
            break;
        }
    }
    if (!seenDigit) return 0;
    bool ok = false;
    const double d = QLocale::c().toDouble(number, &ok);
    return ok ? d : 0;
}

QString CStr(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Empty:
            return {};
        case Variant::Type::Null:
            raise(err::InvalidUseOfNull);
        case Variant::Type::Boolean:
            return v.boolean() ? QStringLiteral("True") : QStringLiteral("False");
        case Variant::Type::Integer:
        case Variant::Type::Long:
        case Variant::Type::LongLong:
            return QString::number(v.wholeNumber());
        case Variant::Type::Double:
            return doubleText(v.number());
        case Variant::Type::Currency: {
            QString s = v.currency().toPlainString();
            s.replace(u'.', locale().decimalPoint());
            return s;
        }
        case Variant::Type::Date:
            return dateText(v.date());
        case Variant::Type::String:
            return v.string();
        case Variant::Type::Bytes:
            return QString::fromLatin1(v.bytes());
    }
    return {};
}

double CDbl(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Empty:
            return 0;
        case Variant::Type::Null:
            raise(err::InvalidUseOfNull);
        case Variant::Type::Date:
            return toOADate(v.date());
        case Variant::Type::String: {
            if (auto d = parseLocaleNumber(v.string())) return *d;
            raise(err::TypeMismatch);
        }
        case Variant::Type::Bytes:
            raise(err::TypeMismatch);
        default:
            return v.number();
    }
}

Currency CCur(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Currency:
            return v.currency();
        case Variant::Type::Integer:
        case Variant::Type::Long:
        case Variant::Type::LongLong:
            if (std::llabs(v.wholeNumber()) > 922337203685477LL) raise(err::Overflow);
            return Currency::fromScaled(v.wholeNumber() * 10000);
        case Variant::Type::String: {
            const QLocale& l = locale();
            QString t = v.string().trimmed();
            t.remove(l.groupSeparator());
            t.replace(l.decimalPoint(), QStringLiteral("."));
            Currency c;
            if (Currency::parse(t, &c)) return c;
            return Currency::fromDouble(CDbl(v));
        }
        default:
            return Currency::fromDouble(CDbl(v));
    }
}

std::int32_t CLng(const Variant& v) {
    if (v.type() == Variant::Type::Currency) {
        // Exact half-to-even on the scaled value.
        const std::int64_t s = v.currency().scaled();
        std::int64_t q = s / 10000, r = s % 10000;
        if (r < 0) {
            r += 10000;
            q -= 1;
        }
        if (r > 5000 || (r == 5000 && (q % 2 != 0))) q += 1;
        if (q < std::numeric_limits<std::int32_t>::min() ||
            q > std::numeric_limits<std::int32_t>::max())
            raise(err::Overflow);
        return static_cast<std::int32_t>(q);
    }
    const double d = CDbl(v);
    if (!std::isfinite(d) || d < -2147483648.5 || d >= 2147483647.5) raise(err::Overflow);
    return static_cast<std::int32_t>(roundHalfEven(d));
}

std::int16_t CInt(const Variant& v) {
    const double d = v.type() == Variant::Type::Currency ? v.currency().toDouble() : CDbl(v);
    if (!std::isfinite(d) || d < -32768.5 || d >= 32767.5) raise(err::Overflow);
    return static_cast<std::int16_t>(roundHalfEven(d));
}

bool CBool(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Empty:
            return false;
        case Variant::Type::Null:
            raise(err::InvalidUseOfNull);
        case Variant::Type::Boolean:
            return v.boolean();
        case Variant::Type::String: {
            const QString t = v.string().trimmed();
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
            if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
            if (auto d = parseLocaleNumber(t)) return *d != 0;
            raise(err::TypeMismatch);
        }
        case Variant::Type::Date:
            return toOADate(v.date()) != 0;
        case Variant::Type::Bytes:
            raise(err::TypeMismatch);
        default:
            return v.number() != 0;
    }
}

DateTime CDate(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Empty:
            return zeroDate();
        case Variant::Type::Null:
            raise(err::InvalidUseOfNull);
        case Variant::Type::Date:
            return v.date();
        case Variant::Type::String: {
            if (auto d = parseDate(v.string())) return *d;
            if (auto n = parseLocaleNumber(v.string())) return fromOADate(*n);
            raise(err::TypeMismatch);
        }
        case Variant::Type::Bytes:
            raise(err::TypeMismatch);
        default:
            return fromOADate(v.number());
    }
}

bool IsNumeric(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Empty:
            return true;
        case Variant::Type::Null:
        case Variant::Type::Date:
        case Variant::Type::Bytes:
            return false;
        case Variant::Type::String:
            return parseLocaleNumber(v.string()).has_value();
        default:
            return true;
    }
}

bool IsDate(const Variant& v) {
    if (v.isDate()) return true;
    if (v.isString()) return parseDate(v.string()).has_value();
    return false;
}

std::optional<DateTime> parseDate(const QString& text) {
    using dates::Grammar;
    // CDate's date texts, in the order they are tried.
    static constexpr Grammar kGrammars[] = {Grammar::Iso, Grammar::DayFirst, Grammar::LooseIso,
                                            Grammar::VbTimeOfDay};
    return dates::read(kGrammars, text);
}

QString Format(const Variant& value, const QString& mask) {
    if (value.isNull()) return {};
    if (mask.isEmpty()) return CStr(value);
    const QString named = mask.trimmed().toLower();
    const QLocale& l = locale();
    // Money keeps every digit it has; any other number goes through a double.
    const bool money = value.type() == Variant::Type::Currency;
    const auto amount = [&]() {
        return money ? masks::Amount(value.currency()) : masks::Amount(CDbl(value));
    };
    if (named == QLatin1String("general number")) return money ? CStr(value) : CStr(CDbl(value));
    if (named == QLatin1String("fixed"))
        return masks::formatNumber(amount(), QStringLiteral("0.00"));
    if (named == QLatin1String("standard"))
        return masks::formatNumber(amount(), QStringLiteral("#,##0.00"));
    if (named == QLatin1String("percent"))
        return masks::formatNumber(amount(), QStringLiteral("0.00%"));
    if (named == QLatin1String("currency")) return l.toCurrencyString(CDbl(value));
    if (named == QLatin1String("short date"))
        return CDate(value).date().toString(QStringLiteral("dd/MM/yyyy"));
    if (named == QLatin1String("long date"))
        return l.toString(CDate(value).date(), QLocale::LongFormat);
    if (named == QLatin1String("short time"))
        return CDate(value).time().toString(QStringLiteral("HH:mm"));
    if (named == QLatin1String("long time"))
        return CDate(value).time().toString(QStringLiteral("HH:mm:ss"));
    if (named == QLatin1String("general date")) return dateText(CDate(value));

    const bool numberMask = masks::looksLikeNumberMask(mask);
    const bool dateMask = masks::looksLikeDateMask(mask);
    switch (value.type()) {
        case Variant::Type::Date:
            if (dateMask || !numberMask) return masks::formatDate(value.date(), mask);
            return masks::formatNumber(CDbl(value), mask);
        case Variant::Type::String: {
            const QString& s = value.string();
            if (numberMask) {
                if (auto d = parseLocaleNumber(s)) return masks::formatNumber(*d, mask);
            }
            if (dateMask) {
                if (auto d = parseDate(s)) return masks::formatDate(*d, mask);
            }
            return masks::formatString(s, mask);
        }
        case Variant::Type::Empty:
            if (numberMask) return masks::formatNumber(0, mask);
            return {};
        case Variant::Type::Bytes:
            return masks::formatString(CStr(value), mask);
        default:
            if (numberMask || !dateMask) return masks::formatNumber(amount(), mask);
            return masks::formatDate(CDate(value), mask);
    }
}

}  // namespace vb
