// zentrik-demo-db [--reemplazar | --comprobar | --reparar] [--] <carpeta>: creates the demo
// databases (main and statistics) in the folder and prints the command line that starts the
// program on them, and their connection string; never over databases the folder holds,
// unless told to set them aside; checks or repairs the logins the program opens them with.
#include "demo/demodata.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

#include <csignal>

namespace {

// The signals that end the tool from the terminal or the system. While it changes a folder
// they wait, and are looked at between its steps, so that it can put back what it did first.
const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : endingSignals) sigaddset(&set, s);
    return set;
}

bool interrupted() {
    sigset_t pending;
    sigpending(&pending);
    for (int s : endingSignals) {
        if (sigismember(&pending, s)) return true;
    }
    return false;
}

// Lets a signal that came while the folder was put back end the tool as it asked.
void endAsAsked() {
    const sigset_t set = endingSet();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString usage = QStringLiteral(
        "uso: zentrik-demo-db [--] <carpeta>\n"
        "     zentrik-demo-db --reemplazar [--] <carpeta>\n"
        "     zentrik-demo-db --comprobar [--] <carpeta>\n"
        "     zentrik-demo-db --reparar [--] <carpeta>\n"
        "Hace las bases de datos de demostración DEMO y KQ_ESTADISTICAS en <carpeta> (la\n"
        "carpeta se crea si falta) e imprime la línea de comandos que abre zentrik en ellas.\n"
        "Nunca reemplaza una que la carpeta ya tiene: se niega, y no cambia nada.\n"
        "  --reemplazar  las hace de nuevo; las que había, con sus archivos de acceso, quedan\n"
        "                aparte con el nombre <base>-anterior-<fecha>-<hora>.\n"
        "  --comprobar   dice si cada una abre con el ingreso que le da el programa (demo / "
        "demo,\n"
        "                KQ_ESTADISTICAS / KQ_ESTADISTICAS) y si el programa puede escribir en\n"
        "                ella; no cambia nada. Termina con 0 si las dos abren.\n"
        "  --reparar     hace la que falta, da el ingreso del programa a la que no lo admite\n"
        "                (sus datos y sus otros ingresos quedan) y hace de nuevo, dejando aparte\n"
        "                la anterior, la que no es una base de datos de la demostración; no toca\n"
        "                la que abre. Una base de datos en uso, dañada o que el programa no\n"
        "                puede escribir queda como está, y no se cambia nada. Una que falta y\n"
        "                dejó su archivo de acceso se hace con los ingresos que este registraba.\n"
        "Todo cambio se hace entero o no se hace: si algo falla, o se interrumpe, la carpeta\n"
        "queda como estaba.\n"
        "\"--\" termina las opciones, para una carpeta cuyo nombre empieza con \"-\".\n");
    enum class Mode { Create, Replace, Check, Repair } mode = Mode::Create;
    QStringList args = app.arguments().mid(1);
    // An option is never taken for a folder: a typo such as "-help" would make one.
    while (!args.isEmpty() && args.first() != QLatin1String("--") &&
           args.first().startsWith(u'-')) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            out << usage;
            return 0;
        }
        const Mode chosen = option == QLatin1String("--reemplazar")  ? Mode::Replace
                            : option == QLatin1String("--comprobar") ? Mode::Check
                            : option == QLatin1String("--reparar")   ? Mode::Repair
                                                                     : Mode::Create;
        if (chosen == Mode::Create) {
            err << "zentrik-demo-db: opción desconocida '" << option << "'\n" << usage;
            return 2;
        }
        if (mode != Mode::Create) {
            err << "zentrik-demo-db: se da una sola de --reemplazar, --comprobar y --reparar\n"
                << usage;
            return 2;
        }
        mode = chosen;
    }
    if (!args.isEmpty() && args.first() == QLatin1String("--")) args.removeFirst();
    if (args.size() != 1 || args.first().isEmpty()) {
        err << usage;
        return 2;
    }
    const QString folder = args.first();
    const auto failed = [&](const QString& error) {
        for (const QString& line : error.split(u'\n')) err << "zentrik-demo-db: " << line << '\n';
        err.flush();
        if (interrupted()) endAsAsked();
        return 1;
    };
    if (mode == Mode::Check) {
        const QStringList problems = demo::checkDatabases(folder);
        for (const QString& problem : problems) err << "zentrik-demo-db: " << problem << '\n';
        if (!problems.isEmpty()) return 1;
        out << QStringLiteral(
                   "Las bases de datos DEMO y KQ_ESTADISTICAS de %1 abren con los "
                   "ingresos del programa.\n")
                   .arg(folder);
        return 0;
    }
    const sigset_t ending = endingSet();
    sigprocmask(SIG_BLOCK, &ending, nullptr);
    QString error;
    if (mode == Mode::Repair) {
        QStringList done;
        if (!demo::repairDatabases(folder, QDate::currentDate(), &done, &error, interrupted))
            return failed(error);
        for (const QString& line : done) out << line << '\n';
        out << demo::report(folder);
        return 0;
    }
    QStringList setAside;
    if (!demo::createDatabases(
            folder, QDate::currentDate(), &error,
            mode == Mode::Replace ? demo::Existing::SetAside : demo::Existing::Refuse, &setAside,
            interrupted)) {
        return failed(error);
    }
    if (!setAside.isEmpty()) {
        out << "Los archivos anteriores quedaron aparte:\n";
        for (const QString& file : setAside) out << "  " << file << '\n';
    }
    out << demo::report(folder);
    return 0;
}
