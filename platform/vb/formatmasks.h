#pragma once

#include "platform/vb/currency.h"
#include "platform/vb/datetime.h"

#include <QString>

#include <optional>

// The masks of VB's Format: numbers (sections for positive, negative and zero), dates and
// texts, written by the program's locale.
namespace vb::masks {

// A number to format: a double, or an amount of money whose every digit counts.
struct Amount {
    double value = 0;
    std::optional<Currency> exact;
    Amount(double v) : value(v) {}
    Amount(Currency c) : value(c.toDouble()), exact(c) {}
};

QString formatNumber(const Amount& amount, const QString& mask);
QString formatDate(const DateTime& dt, const QString& mask);
QString formatString(const QString& s, const QString& mask);

// Whether an unquoted, unescaped character of `mask` is a date letter / a digit placeholder.
bool looksLikeDateMask(const QString& mask);
bool looksLikeNumberMask(const QString& mask);

}  // namespace vb::masks
