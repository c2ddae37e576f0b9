// The command line of schichtwart-cli (see header).
#include "cli/CliArguments.h"

#include "app/Schichtwart_Form.h"
#include "generaldb/ADOConnection.h"
#include "generaldb/ADOPostgreSQLProvider.h"

#include <QFileInfo>

#include <map>

namespace {

struct TCommandShape {
    int Positional;           // arguments after the database
    QStringList Options;      // command options allowed besides the global ones
    bool Global;              // whether --project/--schema/--per-loctype apply
    QString Synopsis;
};

const std::map<QString, TCommandShape>& Commands()
{
    static const std::map<QString, TCommandShape> commands = {
        {QStringLiteral("types"), {0, {}, true, QStringLiteral("types DATABASE")}},
        {QStringLiteral("tables"), {1, {}, true, QStringLiteral("tables DATABASE LOCTYPE")}},
        {QStringLiteral("fields"),
         {2, {QStringLiteral("--sort"), QStringLiteral("--desc")}, true,
          QStringLiteral("fields DATABASE LOCTYPE TABLE [--sort CAPTION] [--desc]")}},
        {QStringLiteral("check"), {0, {}, true, QStringLiteral("check DATABASE")}},
        {QStringLiteral("fix"), {0, {QStringLiteral("--backup")}, true, QStringLiteral("fix DATABASE [--backup]")}},
        {QStringLiteral("sql"), {1, {}, false, QStringLiteral("sql DATABASE STATEMENT")}},
        {QStringLiteral("values"),
         {3, {QStringLiteral("--sort")}, true, QStringLiteral("values DATABASE LOCTYPE TABLE FIELD [--sort N]")}},
        {QStringLiteral("datatypes"), {0, {}, true, QStringLiteral("datatypes DATABASE")}},
        {QStringLiteral("mesfields"), {1, {}, true, QStringLiteral("mesfields DATABASE DATTYP")}},
        {QStringLiteral("verify"), {0, {}, false, QStringLiteral("verify DATABASE")}},
        {QStringLiteral("demo"),
         {0, {QStringLiteral("--level"), QStringLiteral("--size")}, false,
          QStringLiteral("demo PATH|VERBINDUNG [--schema S] [--level 0|1|2] [--size N]")}},
    };
    return commands;
}

int IntOption(const QString& AOption, const QString& AText, int AMin, int AMax)
{
    bool ok = false;
    const int value = AText.toInt(&ok);
    if (!ok || value < AMin || value > AMax)
        throw ECliError(QStringLiteral("Der Wert \"%1\" der Option %2 ist ungültig (erlaubt: %3 bis %4).")
                            .arg(AText, AOption)
                            .arg(AMin)
                            .arg(AMax));
    return value;
}

}  // namespace

QString CliUsage()
{
    QString text = QStringLiteral(
        "Aufruf: schichtwart-cli [--project P] [--schema S] [--per-loctype] BEFEHL DATENBANK [ARGUMENTE]\n"
        "DATENBANK: Pfad (.mdb, .accdb, .sqlite, .sqlite3, .db) oder Verbindungstext mit \"Provider=\",\n"
        "  z. B. \"Provider=PostgreSQL;Host=H;Port=5432;Database=D;User ID=U\" (das Passwort aus PGPASSWORD).\n"
        "Befehle:\n");
    for (const auto& [name, shape] : Commands())
        text += QStringLiteral("  ") + shape.Synopsis + QLatin1Char('\n');
    return text;
}

TCliArguments ParseCliArguments(const QStringList& AArgs)
{
    TCliArguments result;
    QStringList positional;
    QStringList usedOptions;
    bool optionsEnded = false;
    for (int i = 0; i < AArgs.size(); ++i) {
        QString arg = AArgs[i];
        if (optionsEnded || !arg.startsWith(QLatin1String("-")) || arg == QLatin1String("-")) {
            positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.Help = true;
            continue;
        }
        QString value;
        bool hasValue = false;
        const int eq = arg.indexOf(QLatin1Char('='));
        if (arg.startsWith(QLatin1String("--")) && eq > 2) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            hasValue = true;
        }
        static const QStringList withValue = {QStringLiteral("--project"), QStringLiteral("--schema"),
                                              QStringLiteral("--sort"), QStringLiteral("--level"),
                                              QStringLiteral("--size")};
        static const QStringList flags = {QStringLiteral("--per-loctype"), QStringLiteral("--desc"),
                                          QStringLiteral("--backup")};
        if (withValue.contains(arg)) {
            if (!hasValue) {
                if (i + 1 >= AArgs.size())
                    throw ECliError(QStringLiteral("Der Option %1 fehlt ihr Wert.").arg(arg));
                value = AArgs[++i];
            }
        } else if (flags.contains(arg)) {
            if (hasValue)
                throw ECliError(QStringLiteral("Die Option %1 nimmt keinen Wert.").arg(arg));
        } else {
            throw ECliError(QStringLiteral("Unbekannte Option: %1").arg(arg));
        }
        usedOptions << arg;
        if (arg == QLatin1String("--project"))
            result.Project = value;
        else if (arg == QLatin1String("--schema"))
            result.Schema = value;
        else if (arg == QLatin1String("--per-loctype"))
            result.PerLoctype = true;
        else if (arg == QLatin1String("--sort"))
            result.SortCaption = value;
        else if (arg == QLatin1String("--desc"))
            result.SortDesc = true;
        else if (arg == QLatin1String("--backup"))
            result.Backup = true;
        else if (arg == QLatin1String("--level"))
            result.Level = IntOption(arg, value, 0, 2);
        else if (arg == QLatin1String("--size"))
            result.Size = IntOption(arg, value, 1, 100000);
    }
    if (result.Help)
        return result;
    if (positional.isEmpty())
        throw ECliError(QStringLiteral("Es fehlt der Befehl."));

    result.Command = positional.takeFirst();
    const auto found = Commands().find(result.Command);
    if (found == Commands().end())
        throw ECliError(QStringLiteral("Unbekannter Befehl: %1").arg(result.Command));
    const TCommandShape& shape = found->second;

    for (const QString& option : usedOptions) {
        const bool global = option == QLatin1String("--project") || option == QLatin1String("--schema") ||
                            option == QLatin1String("--per-loctype");
        // demo and sql take --schema for a PostgreSQL database
        const bool demoSchema = (result.Command == QLatin1String("demo") || result.Command == QLatin1String("sql")) &&
                                option == QLatin1String("--schema");
        if (!demoSchema && (global ? !shape.Global : !shape.Options.contains(option)))
            throw ECliError(QStringLiteral("Die Option %1 gilt nicht für den Befehl %2.").arg(option, result.Command));
    }
    if (result.Command == QLatin1String("values") && !result.SortCaption.isEmpty()) {
        bool ok = false;
        result.ValueSort = result.SortCaption.toInt(&ok);
        if (!ok)
            throw ECliError(QStringLiteral("Der Wert \"%1\" der Option --sort ist keine ganze Zahl (0 Wert, 1 Wert "
                                           "absteigend, 2 Anzahl, 3 Anzahl absteigend).")
                                .arg(result.SortCaption));
    }
    if (result.SortDesc && result.SortCaption.isEmpty())
        throw ECliError(QStringLiteral("Die Option --desc gilt nur zusammen mit --sort."));

    if (positional.size() != shape.Positional + 1)
        throw ECliError(QStringLiteral("Falsche Zahl von Argumenten. Aufruf: schichtwart-cli %1").arg(shape.Synopsis));
    result.Database = positional.takeFirst();
    if (result.Database.isEmpty())
        throw ECliError(QStringLiteral("Die Datenbank ist leer angegeben."));
    result.Args = positional;
    return result;
}

bool IsSQLiteFileName(const QString& AFileName)
{
    const QString ext = ExtractFileExt(AFileName).toLower();
    return ext == QLatin1String(".sqlite") || ext == QLatin1String(".sqlite3") || ext == QLatin1String(".db");
}

bool IsConnectionString(const QString& ADatabase)
{
    return ADatabase.contains(QLatin1String("Provider="), Qt::CaseInsensitive);
}

QString CliConnectStr(const QString& ADatabase)
{
    if (IsConnectionString(ADatabase))
        return ADatabase;
    const QString path = QFileInfo(ADatabase).absoluteFilePath();
    const QString access = ConnectStrForFile(path);
    if (!access.isEmpty())
        return access;
    if (IsSQLiteFileName(path))
        return QStringLiteral("Provider=SQLite;Data Source=") + TADOConnectionString::QuoteValue(path);
    throw ECliError(QStringLiteral("Die Datei %1 hat keine bekannte Endung (erwartet: .mdb, .accdb, .sqlite, "
                                   ".sqlite3 oder .db).")
                        .arg(MaskConnectionPassword(ADatabase)));  // a connection string without Provider
}

bool IsPostgreSQLDatabase(const QString& ADatabase)
{
    return IsConnectionString(ADatabase) &&
           IsPostgreSQLProviderName(TADOConnectionString::Parse(ADatabase).Value(QStringLiteral("Provider")));
}

QString CliOpenConnectStr(const TCliArguments& AArgs)
{
    QString connect = CliConnectStr(AArgs.Database);
    if (!IsPostgreSQLDatabase(connect))
        return connect;
    const TADOConnectionString params = TADOConnectionString::Parse(connect);
    const auto quoted = [](QString AValue) {
        AValue.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + AValue + QLatin1Char('"');
    };
    if (!params.Has(QStringLiteral("Password")) && qEnvironmentVariableIsSet("PGPASSWORD"))
        connect += QStringLiteral(";Password=") + quoted(qEnvironmentVariable("PGPASSWORD"));
    if (!AArgs.Schema.isEmpty() && !params.Has(QStringLiteral("Search Path")))
        connect += QStringLiteral(";Search Path=") + quoted(AArgs.Schema);
    return connect;
}

QString CliDatabaseFile(const QString& ADatabase)
{
    if (!IsConnectionString(ADatabase))
        return ADatabase;
    return TADOConnectionString::Parse(ADatabase).Value(QStringLiteral("Data Source"));
}
