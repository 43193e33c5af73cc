/*
 * Turns provider failures into ADO-style error entries and raises ADO errors as VB errors.
 * sqlStateFor and adoNumberFor map a SQL Server native error number to a SQLSTATE and an ADO error
 * number, and sqlServerError combines both into an Error with the SQL Server source. raiseAdo
 * picks the ADO text for the numbers it knows, asks the VB layer for a standard description
 * otherwise, and then throws.
 */
#include "platform/ado/errors.h"

#include "platform/ado/types.h"
#include "platform/vb/vberror.h"

namespace ado {

// Indexes are zero-based. Anything outside 0..Count()-1, including a negative index, raises
// ItemNotFound with the collection as source instead of returning an entry.
const Error& Errors::Item(long index) const {
    if (index < 0 || index >= Count()) raiseAdo(err::ItemNotFound, QStringLiteral("ADODB.Errors"));
    return items_[index];
}

QString sqlServerSource() {
    return QStringLiteral("Microsoft OLE DB Provider for SQL Server");
}

// Only the listed native numbers get a state. Any other gives an empty string, which
// sqlServerError turns into HY000 and which adoNumberFor then treats as an unknown state.
QString sqlStateFor(long nativeError) {
    switch (nativeError) {
        case 2627:
        case 2601:
        case 547:
        case 515:
            return QStringLiteral("23000");
        case 208:
            return QStringLiteral("42S02");
        case 207:
            return QStringLiteral("42S22");
        case 2714:
            return QStringLiteral("42S01");
        case 2705:
            return QStringLiteral("42S21");
        case 213:
            return QStringLiteral("21S01");
        case 102:
        case 156:
        case 195:
        case 209:
        case 911:
        case 4060:
        case 8106:
        case 40517:
            return QStringLiteral("42000");
        case 18456:
            return QStringLiteral("28000");
        case 3902:
        case 3903:
            return QStringLiteral("25000");
        case 8152:
            return QStringLiteral("22001");
        case 241:
            return QStringLiteral("22007");
        case 235:
        case 245:
        case 8114:
            return QStringLiteral("22018");
        case 244:
        case 248:
        case 8115:
            return QStringLiteral("22003");
        case 17:
            return QStringLiteral("08001");
        default:
            return {};
    }
}

// The native number decides first, and the SQLSTATE is consulted only for numbers not listed.
// Exact states are tested before their class prefixes, so 42S02 gives NoSuchTable before the 42
// rule and 22001 gives DataOverflow before the 22 rule. Example: native 8115 is listed as
// DataOverflow, even though its state 22003 would otherwise fall under ConversionFailed.
long adoNumberFor(long nativeError, const QString& sqlState) {
    switch (nativeError) {
        case 2627:
        case 2601:
        case 547:
        case 515:
            return err::IntegrityViolation;
        case 208:
            return err::NoSuchTable;
        case 207:
        case 102:
        case 156:
        case 195:
        case 209:
        case 213:
        case 2705:
        case 2714:
        case 3902:
        case 3903:
        case 8106:
        case 40517:
            return err::CommandTextError;
        case 8152:
        case 8115:
            return err::DataOverflow;
        case 17:
        case 911:
        case 4060:
        case 18456:
            return err::ProviderFailure;
        case 235:
        case 241:
        case 244:
        case 245:
        case 248:
        case 8114:
            return err::ConversionFailed;
        default:
            break;
    }
    if (sqlState.startsWith(QLatin1String("23"))) return err::IntegrityViolation;
    if (sqlState == QLatin1String("42S02")) return err::NoSuchTable;
    if (sqlState.startsWith(QLatin1String("42"))) return err::CommandTextError;
    if (sqlState == QLatin1String("22001")) return err::DataOverflow;
    if (sqlState.startsWith(QLatin1String("22"))) return err::ConversionFailed;
    if (sqlState == QLatin1String("HYT00")) return err::Timeout;
    return err::ProviderFailure;
}

// Example: native 208 gives state 42S02 and NoSuchTable. An unlisted native gives an empty state,
// so adoNumberFor falls through to ProviderFailure and the entry carries HY000.
Error sqlServerError(long nativeError, const QString& description) {
    const QString state = sqlStateFor(nativeError);
    return Error{adoNumberFor(nativeError, state), description, sqlServerSource(),
                 state.isEmpty() ? QStringLiteral("HY000") : state, nativeError};
}

// Native number 0 and state HYT00 match what adoNumberFor maps to Timeout, so the entry agrees
// with a state-based lookup.
Error queryTimeoutError() {
    return Error{err::Timeout, QStringLiteral("Query timeout expired"), sqlServerSource(),
                 QStringLiteral("HYT00"), 0};
}

// Never returns: it always throws a VbError carrying the number, the chosen text and the given
// source.
void raiseAdo(long number, const QString& source) {
    QString text;
    switch (number) {
        case err::ArgumentsWrongType:
            text = QStringLiteral(
                "Arguments are of the wrong type, are out of acceptable range, or are in conflict "
                "with one another.");
            break;
        case err::NoCurrentRecord:
            text = QStringLiteral(
                "Either BOF or EOF is True, or the current record has been deleted. Requested "
                "operation requires a current record.");
            break;
        case err::NotAllowedNow:
            text = QStringLiteral("Operation is not allowed in this context.");
            break;
        case err::UpdateNotSupported:
            text = QStringLiteral(
                "Current Recordset does not support updating. This may be a limitation of the "
                "provider, or of the selected locktype.");
            break;
        case err::ItemNotFound:
            text = QStringLiteral(
                "Item cannot be found in the collection corresponding to the requested name or "
                "ordinal.");
            break;
        case err::ObjectClosed:
            text = QStringLiteral("Operation is not allowed when the object is closed.");
            break;
        case err::ObjectOpen:
            text = QStringLiteral("Operation is not allowed when the object is open.");
            break;
        case err::ProviderNotFound:
            text = QStringLiteral("Provider cannot be found. It may not be properly installed.");
            break;
        case err::NoConnection:
            text = QStringLiteral(
                "The connection cannot be used to perform this operation. It is either closed or "
                "invalid in this context.");
            break;
        case err::MultipleStepErrors:
            text = QStringLiteral(
                "Multiple-step operation generated errors. Check each status value.");
            break;
        // Numbers outside the ADO list get the VB runtime's standard text for that number.
        default:
            text = vb::standardDescription(number);
            break;
    }
    throw vb::VbError(number, text, source);
}

}  // namespace ado
