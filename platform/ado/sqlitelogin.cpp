#include "platform/ado/sqlitelogin.h"

#include "platform/ado/errors.h"
#include "platform/vb/filelock.h"
#include "platform/vb/safefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <optional>

namespace ado {

QString embeddedLoginFile(const QString& databaseFile) {
    const QFileInfo info(databaseFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".login"));
}

namespace {

QByteArray passwordDigest(const QByteArray& salt, const QString& password) {
    return QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// One line of a login file: the user, tab, the salt, tab, the password's digest.
struct RecordedLogin {
    QString user;
    QByteArray salt, digest;

    bool isUser(const QString& name) const {
        return user.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
    }
};

// The logins a login file records; nothing when it exists but cannot be read (`why` says why),
// none when it does not exist.
std::optional<QList<RecordedLogin>> recordedLogins(const QString& path, QString* why = nullptr) {
    QList<RecordedLogin> logins;
    QFile f(path);
    if (!f.exists()) return logins;
    if (!f.open(QIODevice::ReadOnly)) {
        if (why) *why = f.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (why) *why = f.errorString();
        return std::nullopt;
    }
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split('\t');
        if (parts.size() == 3) logins.append({QString::fromUtf8(parts[0]), parts[1], parts[2]});
    }
    return logins;
}

// Whether others than the file's owner may read or change it.
bool openToOthers(const QFile& f) {
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
    return (f.permissions() & others) != QFileDevice::Permissions();
}

[[noreturn]] void refuseLogin(const QString& why) {
    throw ProviderFailure{{sqlServerError(18456, why)}};
}

}  // namespace

LoginRefusal embeddedLoginRefusal(const QString& databaseFile, const QString& user,
                                  const QString& password, QString* why) {
    const auto refused = [&](LoginRefusal kind, const QString& text) {
        if (why) *why = text;
        return kind;
    };
    const QString blocked = QStringLiteral(
        " puede ser leído o modificado por otros usuarios: no se admite ningún ingreso hasta "
        "que sólo su dueño pueda leerlo y modificarlo (chmod 600).");
    QFile f(embeddedLoginFile(databaseFile));
    if (!f.exists()) {
        return refused(LoginRefusal::NoLoginFile,
                       QStringLiteral("No existe el archivo de acceso %1: la base de datos no "
                                      "registra ningún ingreso y no se admite ninguno. Para "
                                      "registrar uno ejecute: zentrik-login <carpeta> <base> "
                                      "<usuario>")
                           .arg(f.fileName()));
    }
    if (openToOthers(f)) {
        return refused(LoginRefusal::LoginFileOpen,
                       QStringLiteral("El archivo de acceso %1").arg(f.fileName()) + blocked);
    }
    if (openToOthers(QFile(databaseFile))) {
        return refused(
            LoginRefusal::DatabaseOpen,
            QStringLiteral("El archivo de base de datos %1").arg(databaseFile) + blocked);
    }
    QString unreadable;
    const std::optional<QList<RecordedLogin>> logins = recordedLogins(f.fileName(), &unreadable);
    if (!logins) {
        return refused(LoginRefusal::UnreadableLoginFile,
                       QStringLiteral("No se puede leer el archivo de acceso %1 (%2): no se "
                                      "admite ningún ingreso.")
                           .arg(f.fileName(), unreadable));
    }
    const bool admitted = std::any_of(logins->begin(), logins->end(), [&](const RecordedLogin& l) {
        return l.isUser(user) && passwordDigest(l.salt, password) == l.digest;
    });
    if (!admitted) {
        return refused(LoginRefusal::NotRecorded,
                       QStringLiteral("Login failed for user '%1'.").arg(user));
    }
    return LoginRefusal::None;
}

void checkEmbeddedLogin(const QString& databaseFile, const QString& user,
                        const QString& password) {
    QString why;
    if (embeddedLoginRefusal(databaseFile, user, password, &why) != LoginRefusal::None)
        refuseLogin(why);
}

namespace {

// How long a writer waits for another to be done with the same database's logins.
constexpr std::chrono::seconds loginLockWait{30};

// Writes the login file with this login, after the others it records when `keepOthers`.
bool writeLogin(const QString& databaseFile, const QString& user, const QString& password,
                bool keepOthers, QString* error) {
    const QString path = embeddedLoginFile(databaseFile);
    const QString name = user.trimmed();
    if (name.isEmpty() || name.contains(u'\t') || name.contains(u'\n') || name.contains(u'\r')) {
        if (error) *error = QStringLiteral("%1: not a login name: '%2'").arg(path, user);
        return false;
    }
    // The database's logins are changed by one writer at a time, from reading the file to
    // replacing it; the lock is an flock on the database file, taken when the file is there.
    const vb::FileLock lock(databaseFile, loginLockWait);
    if (lock.result() == vb::FileLock::Result::Failed) {
        if (error) {
            *error = QStringLiteral("No se puede abrir %1 para cambiar sus ingresos: %2.")
                         .arg(databaseFile, lock.error());
        }
        return false;
    }
    if (lock.result() == vb::FileLock::Result::Busy) {
        if (error) {
            *error = QStringLiteral(
                         "Otro programa está cambiando los ingresos de %1 desde hace "
                         "más de %2 segundos.")
                         .arg(databaseFile)
                         .arg(loginLockWait.count());
        }
        return false;
    }
    QByteArray text;
    if (keepOthers) {
        QString why;
        const std::optional<QList<RecordedLogin>> logins = recordedLogins(path, &why);
        if (!logins) {
            if (error) {
                *error = QStringLiteral(
                             "No se puede leer el archivo de acceso %1 (%2): no se "
                             "reemplaza, para no perder los ingresos que registra.")
                             .arg(path, why);
            }
            return false;
        }
        for (const RecordedLogin& l : *logins) {
            if (!l.isUser(name)) text += l.user.toUtf8() + '\t' + l.salt + '\t' + l.digest + '\n';
        }
    }
    const QByteArray salt = QUuid::createUuid().toRfc4122().toHex();
    text += name.toUtf8() + '\t' + salt + '\t' + passwordDigest(salt, password) + '\n';
    QString why;
    if (!vb::replaceFile(path, text, 0600, &why)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    return true;
}

}  // namespace

bool recordEmbeddedLogin(const QString& databaseFile, const QString& user, const QString& password,
                         QString* error) {
    return writeLogin(databaseFile, user, password, false, error);
}

bool addEmbeddedLogin(const QString& databaseFile, const QString& user, const QString& password,
                      QString* error) {
    return writeLogin(databaseFile, user, password, true, error);
}

}  // namespace ado
