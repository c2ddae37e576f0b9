// schichtwart-cli: the window's work on the command line, for scripts and
// machines without a display. Output is collected and written only when the
// command succeeded (exit status 0), except that sql prints its rows as it
// reads them; any error, a failed write on stdout included, prints its text on
// stderr and ends with status 2. Ctrl-C sets the cancel flag and interrupts a
// running sql statement (status 130 then); a second Ctrl-C ends at once.
#include "analyser/MessageLanguage.h"
#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "quarexdb/Obj_GlobalCancel.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

#include <unistd.h>

namespace {

void OnInterrupt(int)
{
    if (GlobalCancel) {
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
        return;
    }
    GlobalCancel = true;
    InterruptRunningStatement();
}

void WriteTo(std::FILE* AStream, const QString& AText)
{
    const QByteArray bytes = AText.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), AStream);
    std::fflush(AStream);
}

// Writes to stdout; raises when the text did not get there (full disk, closed pipe).
void WriteOut(const QString& AText, bool AFlush)
{
    const QByteArray bytes = AText.toUtf8();
    errno = 0;
    const size_t written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    if (written == static_cast<size_t>(bytes.size()) && (!AFlush || std::fflush(stdout) == 0) && !std::ferror(stdout))
        return;
    const int error = errno;
    std::clearerr(stdout);
    throw Exception(QCoreApplication::translate("cli", "Die Ausgabe konnte nicht geschrieben werden: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO))));
}

// Progress on a terminal: one line rewritten in place.
void ShowProgress(const QString& ALabel, int APercent)
{
    WriteTo(stderr, QStringLiteral("\r%1: %2 %").arg(ALabel).arg(APercent, 3));
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    InstallMessageTranslation(application);
    std::signal(SIGINT, OnInterrupt);
    const bool terminal = isatty(STDERR_FILENO) == 1;

    TCliArguments args;
    if (application.arguments().size() < 2) {
        WriteTo(stderr, CliUsage());
        return 2;
    }
    try {
        args = ParseCliArguments(application.arguments().mid(1));
    } catch (const Exception& e) {
        WriteTo(stderr, EscapeMessage(e.Message()) + QCoreApplication::translate("cli", "\n(schichtwart-cli --help zeigt den Aufruf.)\n"));
        return 2;
    }
    if (args.Help || args.Version) {
        WriteTo(stdout, args.Version ? CliVersion() : args.HelpCommand.isEmpty() ? CliUsage() : CliCommandHelp(args.HelpCommand));
        return std::ferror(stdout) ? 2 : 0;
    }

    QStringList output;
    bool progressShown = false;
    auto fail = [&progressShown](const QString& AMessage) {
        WriteTo(stderr, (progressShown ? QStringLiteral("\n") : QString()) + EscapeMessage(AMessage) + QLatin1Char('\n'));
        return 2;
    };
    // A statement stopped by Ctrl-C ends as the sqlite3 shell's does, with 130.
    auto interrupted = [&]() {
        if (!GlobalCancel || (args.Command != QLatin1String("sql") && args.Command != QLatin1String("export")))
            return false;
        fail(QCoreApplication::translate("cli", "Abgebrochen (Strg-C): die Anweisung wurde unterbrochen."));
        return true;
    };
    try {
        std::function<void(const QString&, int)> progress;
        if (terminal)
            progress = [&progressShown](const QString& ALabel, int APercent) {
                progressShown = true;
                ShowProgress(ALabel, APercent);
            };
        TCliCommands commands(progress);
        if (args.Command == QLatin1String("sql") || args.Command == QLatin1String("export")) {
            // The header goes out at once, the rows as stdout's buffer fills.
            bool first = true;
            commands.Sql(
                args,
                [&first](const QString& ALine) {
                    WriteOut(ALine + QLatin1Char('\n'), first);
                    first = false;
                },
                [](const QString& AReport) { WriteTo(stderr, AReport + QLatin1Char('\n')); });
        } else {
            output = commands.Run(args);
        }
        if (progressShown)
            WriteTo(stderr, QStringLiteral("\n"));
        progressShown = false;
        QString text;
        for (const QString& line : output)
            text += line + QLatin1Char('\n');
        WriteOut(text, true);
        return commands.ExitStatus();
    } catch (const Exception& e) {
        if (interrupted())
            return 130;
        return fail(e.Message());
    } catch (const std::exception& e) {
        if (interrupted())
            return 130;
        return fail(QString::fromUtf8(e.what()));
    }
}
