#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// The demo databases: a believable company to try the program on.
namespace demo {

constexpr const char* mainName = "DEMO";
// The statistics database; the program logs into it with this name as login and password.
constexpr const char* statisticsName = "KQ_ESTADISTICAS";
// Error-log rows the demo holds.
constexpr int errorRows = 320;

// Asked between the steps of a change and while a database is made: true stops the run, which
// then leaves the folder as it was (Ctrl-C).
using Interrupted = std::function<bool()>;

// What becomes of demo databases a folder holds already.
enum class Existing {
    Refuse,    // nothing is made: the rows logged into them since stay
    SetAside,  // each (with its login file) is renamed "<name>-anterior-<date>-<time>" first
};

// Creates `<folder>/DEMO.db` and `<folder>/KQ_ESTADISTICAS.db` from the schema, with users,
// configuration and error-log rows dated over the months before `today`. The rows are the same
// on every run for the same `today`. When either is there already (its name in any case, as
// the engine finds it), `existing` says what happens; `setAside` gets the new names of the
// files set aside. A folder the program's command line cannot carry is refused.
//
// Every change of a folder is all or nothing: the new databases are made whole under hidden
// names of their own, private from their first byte, and only then put in place, the old ones
// set aside at that moment; on any failure (the reason, in Spanish and one line, in `error`)
// the folder stays as it was. One run changes a folder at a time; another waits for it. A
// database another program holds locked is waited for, and left as it is when its lock stays.
bool createDatabases(const QString& folder, const QDate& today, QString* error = nullptr,
                     Existing existing = Existing::Refuse, QStringList* setAside = nullptr,
                     const Interrupted& interrupted = {});

// Why each demo database of `folder` does not open with the login the program gives it, or
// cannot be written by the program, in Spanish, a line for each; empty when both open.
QStringList checkDatabases(const QString& folder);

// Makes each demo database of `folder` open with the login the program gives it, leaving one
// that does as it is: a missing one is made, one refused for its login alone gets the
// program's login in place of its own, and one that is positively no demo database (no SQLite
// header, or none of its tables, and no journal beside it) is set aside and made again. One in
// use, damaged, unreadable or that the program could not write is left as it is, and nothing
// changes: `error` says why. What was done, a line for each, goes to `done`.
bool repairDatabases(const QString& folder, const QDate& today, QStringList* done,
                     QString* error = nullptr, const Interrupted& interrupted = {});

// The connection string the program opens the demo with.
QString connectionString(const QString& folder);

// The command line the program takes for the demo ("@Server=…;@DbName=…;@Usuario=…;
// @Password=…;"), the form the suite's programs start each other with.
QString commandLine(const QString& folder);

// What zentrik-demo-db prints once the databases are made: the command line, quoted for the
// shell, and the connection string, each under its label (in Spanish).
QString report(const QString& folder);

}  // namespace demo
