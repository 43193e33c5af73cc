#include "tests/support/sqlserver_answers.h"

#include "platform/vb/conversions.h"

namespace zxtest {

QString answer(const vb::Variant& v) {
    switch (v.type()) {
        case vb::Variant::Type::Null:
            return QStringLiteral("null");
        case vb::Variant::Type::Date:
            return QStringLiteral("date ") +
                   v.date().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        case vb::Variant::Type::String:
            return QStringLiteral("text ") + v.string();
        default:
            return QStringLiteral("number ") + QString::number(vb::CDbl(v), 'g', 15);
    }
}

}  // namespace zxtest
