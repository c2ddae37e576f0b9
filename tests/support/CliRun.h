// Runs the built schichtwart-cli (path in SW_CLI, set by ctest) the way a
// script does and hands back what the script sees: exit status, stdout, stderr.
#pragma once

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace testsupport {

struct TRun {
    int Exit = -1;  // -1: crashed or did not finish
    QString Out;
    QString Err;
    // stdout split into lines, without the empty one after the last newline.
    QStringList Lines() const
    {
        QStringList lines = Out.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
};

// The CLI with AArgs, in AEnv (the test's own environment when empty).
inline TRun RunCli(const QStringList& AArgs, const QProcessEnvironment& AEnv = QProcessEnvironment())
{
    TRun run;
    const QString path = qEnvironmentVariable("SW_CLI");
    if (path.isEmpty() || !QFileInfo(path).isExecutable()) {
        ADD_FAILURE() << "SW_CLI does not name the built schichtwart-cli (run the test through ctest)";
        return run;
    }
    QProcess process;
    if (!AEnv.isEmpty())
        process.setProcessEnvironment(AEnv);
    process.start(path, AArgs);
    if (!process.waitForFinished(600000)) {
        ADD_FAILURE() << "schichtwart-cli did not finish: " << qPrintable(AArgs.join(QLatin1Char(' ')));
        return run;
    }
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

}  // namespace testsupport
