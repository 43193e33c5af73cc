#include "platform/vb/formatmasks.h"

#include "platform/vb/conversions.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vb::masks {

// ---- number masks -------------------------------------------------------------------------

namespace {

// The digits `mant` with the point after `pointPos` of them, rounded half away from zero to
// `decimals`, as whole and fraction digits.
void roundDigits(QString mant, int pointPos, int decimals, QString* whole, QString* fraction) {
    if (pointPos < 0) {
        mant = QString(-pointPos, u'0') + mant;
        pointPos = 0;
    }
    if (mant.size() < pointPos) mant += QString(pointPos - mant.size(), u'0');
    QString intPart = mant.left(pointPos);
    QString fracPart = mant.mid(pointPos);
    if (fracPart.size() <= decimals) {
        fracPart += QString(decimals - fracPart.size(), u'0');
    } else {
        const bool up = fracPart[decimals].digitValue() >= 5;
        fracPart = fracPart.left(decimals);
        if (up) {
            QString digits = intPart + fracPart;
            int k = static_cast<int>(digits.size()) - 1;
            while (k >= 0 && digits[k] == u'9') {
                digits[k] = u'0';
                --k;
            }
            if (k < 0)
                digits.prepend(u'1');
            else
                digits[k] = QChar(digits[k].unicode() + 1);
            intPart = digits.left(digits.size() - decimals);
            fracPart = digits.right(decimals);
        }
    }
    while (intPart.size() > 1 && intPart.startsWith(u'0')) intPart.remove(0, 1);
    if (intPart.isEmpty()) intPart = QStringLiteral("0");
    *whole = intPart;
    *fraction = fracPart;
}

// Plain decimal digits of |amount| (times 100 for a percentage) rounded half away from zero to
// `decimals`: a double through the 15 significant digits it holds (so 1.005 rounds as written,
// to 1.01), money through every digit it has.
void roundedDigits(const Amount& amount, bool percent, int decimals, QString* whole,
                   QString* fraction) {
    if (amount.exact) {
        const std::int64_t scaled = amount.exact->scaled();
        const QString digits = QString::number(scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled)
                                                          : static_cast<std::uint64_t>(scaled));
        return roundDigits(digits, static_cast<int>(digits.size()) - 4 + (percent ? 2 : 0),
                           decimals, whole, fraction);
    }
    const double a = std::fabs(amount.value) * (percent ? 100.0 : 1.0);
    QString s = QString::number(a, 'e', 14);  // d.dddddddddddddde±x
    const int ePos = static_cast<int>(s.indexOf(u'e'));
    const int exp = s.mid(ePos + 1).toInt();
    // value = 0.mant * 10^(exp+1): the point after exp + 1 of its 15 digits
    roundDigits(s.left(ePos).remove(u'.'), exp + 1, decimals, whole, fraction);
}

struct Token {
    enum Kind { Digit, Point, Comma, Percent, Literal } kind;
    QString text;  // Digit: "0" or "#"; Literal: the text
};

QList<Token> tokenizeNumberMask(const QString& mask) {
    QList<Token> tokens;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'0' || c == u'#') {
            tokens.append(Token{Token::Digit, QString(c)});
        } else if (c == u'.') {
            tokens.append(Token{Token::Point, {}});
        } else if (c == u',') {
            tokens.append(Token{Token::Comma, {}});
        } else if (c == u'%') {
            tokens.append(Token{Token::Percent, {}});
        } else if (c == u'\\' && i + 1 < mask.size()) {
            tokens.append(Token{Token::Literal, QString(mask[++i])});
        } else if (c == u'"') {
            const auto close = mask.indexOf(u'"', i + 1);
            const int end = close < 0 ? static_cast<int>(mask.size()) : static_cast<int>(close);
            tokens.append(Token{Token::Literal, mask.mid(i + 1, end - i - 1)});
            i = end;
        } else {
            tokens.append(Token{Token::Literal, QString(c)});
        }
    }
    return tokens;
}

QStringList splitSections(const QString& mask) {
    QStringList sections;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'"') quoted = !quoted;
        if (c == u'\\' && i + 1 < mask.size()) {
            cur += c;
            cur += mask[++i];
            continue;
        }
        if (c == u';' && !quoted) {
            sections.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections.append(cur);
    return sections;
}

QString formatNumberSection(const Amount& amount, const QString& section, bool withSign) {
    const QList<Token> tokens = tokenizeNumberMask(section);
    int pointIdx = -1;
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind == Token::Point) {
            pointIdx = i;
            break;
        }
    const int intEnd = pointIdx < 0 ? static_cast<int>(tokens.size()) : pointIdx;

    int firstIntDigit = -1, lastIntDigit = -1, requiredInt = 0, fracPlaces = 0;
    bool percent = false;
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Percent) percent = true;
        if (tokens[i].kind != Token::Digit) continue;
        if (i < intEnd) {
            if (firstIntDigit < 0) firstIntDigit = i;
            lastIntDigit = i;
        } else {
            ++fracPlaces;
        }
    }
    bool grouping = false;
    for (int i = firstIntDigit + 1; i < lastIntDigit && firstIntDigit >= 0; ++i)
        if (tokens[i].kind == Token::Comma) grouping = true;
    bool seenZero = false;
    for (int i = firstIntDigit; i <= lastIntDigit && firstIntDigit >= 0; ++i) {
        if (tokens[i].kind != Token::Digit) continue;
        if (tokens[i].text == QLatin1String("0")) seenZero = true;
        if (seenZero) ++requiredInt;
    }

    QString whole, frac;
    roundedDigits(amount, percent, fracPlaces, &whole, &frac);
    const bool isZero = whole == QLatin1String("0") && !frac.contains(QRegularExpression("[1-9]"));
    if (whole == QLatin1String("0") && requiredInt == 0) whole.clear();
    if (whole.size() < requiredInt) whole.prepend(QString(requiredInt - whole.size(), u'0'));

    const QLocale& l = locale();
    // The digits that the integer placeholders receive, right-aligned.
    QStringList intSlots;
    QString out;
    if (grouping || firstIntDigit < 0) {
        QString grouped;
        if (grouping) {
            for (int i = 0; i < whole.size(); ++i) {
                if (i > 0 && (whole.size() - i) % 3 == 0) grouped += l.groupSeparator();
                grouped += whole[i];
            }
        } else {
            grouped = whole;
        }
        for (int i = 0; i < intEnd; ++i) {
            const Token& t = tokens[i];
            if (i == firstIntDigit) out += grouped;
            if (t.kind == Token::Literal) out += t.text;
            if (t.kind == Token::Percent) out += u'%';
        }
        if (firstIntDigit < 0) out += grouped;
    } else {
        // Right-to-left fill, so literals between placeholders ("000-000") stay in place.
        QString rev;
        int digitPos = static_cast<int>(whole.size()) - 1;
        for (int i = intEnd - 1; i >= 0; --i) {
            const Token& t = tokens[i];
            if (t.kind == Token::Digit) {
                if (i == firstIntDigit) {
                    QString rest = whole.left(digitPos + 1);
                    std::reverse(rest.begin(), rest.end());
                    rev += rest;
                    digitPos = -1;
                } else if (digitPos >= 0) {
                    rev += whole[digitPos--];
                }
            } else if (t.kind == Token::Literal) {
                QString lit = t.text;
                std::reverse(lit.begin(), lit.end());
                rev += lit;
            } else if (t.kind == Token::Percent) {
                rev += u'%';
            }
        }
        std::reverse(rev.begin(), rev.end());
        out = rev;
    }
    if (pointIdx >= 0) {
        // '#' places past the last '0' place drop trailing zeros.
        int lastZeroPlace = -1, place = 0;
        for (int i = pointIdx + 1; i < tokens.size(); ++i)
            if (tokens[i].kind == Token::Digit) {
                if (tokens[i].text == QLatin1String("0")) lastZeroPlace = place;
                ++place;
            }
        int keep = static_cast<int>(frac.size());
        while (keep > lastZeroPlace + 1 && keep > 0 && frac[keep - 1] == u'0') --keep;
        out += l.decimalPoint();
        place = 0;
        for (int i = pointIdx + 1; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.kind == Token::Digit) {
                if (place < keep) out += frac[place];
                ++place;
            } else if (t.kind == Token::Literal) {
                out += t.text;
            } else if (t.kind == Token::Percent) {
                out += u'%';
            } else if (t.kind == Token::Point) {
                // Only the first point is the decimal point.
            }
        }
    }
    if (withSign && amount.value < 0 && !isZero) out.prepend(u'-');
    return out;
}

}  // namespace

QString formatNumber(const Amount& amount, const QString& mask) {
    const QStringList sections = splitSections(mask);
    if (amount.value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatNumberSection(amount, sections[1], false);
    if (amount.value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatNumberSection(0.0, sections[2], false);
    return formatNumberSection(amount, sections[0], true);
}

// ---- date masks ---------------------------------------------------------------------------

namespace {

// `value` as one or two digits: a single letter gives it as it is, a longer run pads it to two.
QString digits(int value, int letters) {
    return letters == 1 ? QString::number(value)
                        : QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The text of a run of `n` letters `letter` (d, y, m, h, n, s or w, lower case): an "m" of at
// most two letters right after an hour is minutes; the hour runs 1 to 12 beside AM/PM.
QString letterRun(const DateTime& dt, QChar letter, int n, bool afterHour, bool twelveHour) {
    const QLocale& l = locale();
    const QDate d = dt.date();
    const QTime t = dt.time();
    switch (letter.unicode()) {
        case 'd':
            if (n <= 2) return digits(d.day(), n);
            if (n == 3) return l.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            if (n == 4) return l.dayName(d.dayOfWeek(), QLocale::LongFormat);
            if (n == 5) return d.toString(QStringLiteral("dd/MM/yyyy"));
            return l.toString(d, QLocale::LongFormat);
        case 'y':
            if (n >= 3) return QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            if (n == 2) return digits(d.year() % 100, 2);
            return QString::number(d.dayOfYear());
        case 'm':
            if (afterHour && n <= 2) return digits(t.minute(), n);
            if (n <= 2) return digits(d.month(), n);
            return l.monthName(d.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        case 'h': {
            int h = t.hour();
            if (twelveHour) {
                h %= 12;
                if (h == 0) h = 12;
            }
            return digits(h, n);
        }
        case 'n':
            return digits(t.minute(), n);
        case 's':
            return digits(t.second(), n);
        default:  // 'w'
            return n == 1 ? QString::number(d.dayOfWeek() % 7 + 1)
                          : QString::number(d.weekNumber());
    }
}

// The length of the "AM/PM" or "A/P" marker at `i` of `mask`, in any case; 0 when none is there.
qsizetype halfOfDayMarker(const QString& mask, int i) {
    for (const QLatin1String marker : {QLatin1String("AM/PM"), QLatin1String("A/P")})
        if (mask.mid(i, marker.size()).compare(marker, Qt::CaseInsensitive) == 0)
            return marker.size();
    return 0;
}

}  // namespace

QString formatDate(const DateTime& dt, const QString& mask) {
    QString out;
    bool lastWasHour = false;
    const QDate d = dt.date();
    const QTime t = dt.time();
    auto run = [&](int i, QChar c) {
        int n = 0;
        while (i + n < mask.size() && mask[i + n].toLower() == c) ++n;
        return n;
    };
    bool ampm = mask.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive) ||
                mask.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    for (int i = 0; i < mask.size();) {
        const QChar c = mask[i];
        const QChar lc = c.toLower();
        if (c == u'\\' && i + 1 < mask.size()) {
            out += mask[i + 1];
            i += 2;
            continue;
        }
        if (c == u'"') {
            const auto close = mask.indexOf(u'"', i + 1);
            const int end = close < 0 ? static_cast<int>(mask.size()) : static_cast<int>(close);
            out += mask.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // "AM/PM" writes AM or PM, "A/P" A or P, in the case of the marker's first letter.
        const qsizetype marker = halfOfDayMarker(mask, i);
        if (marker > 0) {
            const QString s =
                QString::fromLatin1(t.hour() < 12 ? "AM" : "PM", marker == 5 ? 2 : 1);
            out += mask[i].isUpper() ? s : s.toLower();
            i += static_cast<int>(marker);
            continue;
        }
        if (QStringView(u"dymhnsw").contains(lc)) {
            const int n = run(i, lc);
            out += letterRun(dt, lc, n, lastWasHour, ampm);
            i += n;
            // A week letter leaves the hour before it for an "m" that follows.
            if (lc != u'w') lastWasHour = lc == u'h';
            continue;
        }
        if (lc == u'q') {
            out += QString::number((d.month() - 1) / 3 + 1);
            ++i;
            continue;
        }
        if (lc == u'c') {
            out += CStr(dt);
            ++i;
            continue;
        }
        out += c;  // separators and other literals; lastWasHour survives ":" between h and m
        ++i;
    }
    return out;
}

// ---- which kind of mask, and text masks ------------------------------------------------

namespace {

// Whether `wanted` holds for a character of `mask` outside quotes and not escaped by "\".
bool anyMaskCharacter(const QString& mask, bool (*wanted)(QChar)) {
    bool quoted = false;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (wanted(c)) return true;
    }
    return false;
}

}  // namespace

bool looksLikeDateMask(const QString& mask) {
    return anyMaskCharacter(
        mask, [](QChar c) { return QStringView(u"dmyhnswq").contains(c.toLower()); });
}

bool looksLikeNumberMask(const QString& mask) {
    return anyMaskCharacter(mask, [](QChar c) { return c == u'0' || c == u'#'; });
}

QString formatString(const QString& s, const QString& mask) {
    QString text = s;
    QString m = mask;
    if (m.contains(u'>')) text = text.toUpper();
    if (m.contains(u'<')) text = text.toLower();
    m.remove(u'>').remove(u'<');
    if (!m.contains(u'@') && !m.contains(u'&')) return text;
    const bool leftToRight = m.contains(u'!');
    m.remove(u'!');
    QString out;
    if (leftToRight) {
        int k = 0;
        for (const QChar c : m) {
            if (c == u'@' || c == u'&') {
                if (k < text.size())
                    out += text[k++];
                else if (c == u'@')
                    out += u' ';
            } else {
                out += c;
            }
        }
        out += text.mid(k);
    } else {
        int k = static_cast<int>(text.size()) - 1;
        for (int i = static_cast<int>(m.size()) - 1; i >= 0; --i) {
            const QChar c = m[i];
            if (c == u'@' || c == u'&') {
                if (k >= 0)
                    out.prepend(text[k--]);
                else if (c == u'@')
                    out.prepend(u' ');
            } else {
                out.prepend(c);
            }
        }
        out.prepend(text.left(k + 1));
    }
    return out;
}

}  // namespace vb::masks
