// launcher.h -- starting the engine for the commands that need it: the
// run-mode request, the program start and wait, and what follows each job.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class CMyZelkoproDoc;

enum class JobArgument { Zero, SelectionMark, FirstSelected };
enum class JobAfter { Nothing, Reload, TestEpilogue, BrainCheck, DisplayArea };

struct EngineJob {
    int commandId;
    int runMode;
    JobArgument argument;
    bool beginEdit;
    bool writeFirst;
    int waitMode;      // 0 block until the end; 1 keep the windows painted
    JobAfter after;
};

// The jobs in run-mode order.
const QVector<EngineJob> &launcher_jobs();
const EngineJob *launcher_job(int commandId);

class EngineLauncher {
public:
    explicit EngineLauncher(CMyZelkoproDoc &doc);

    // Runs the engine job of a command; false when it did not run.
    bool run(int commandId);
    // Writes runmode.ini: project path, run mode, argument, 0, 0.
    bool writeRunMode(const QString &projectPath, int runMode, int argument);
    // Starts a program with its arguments in the installation folder and
    // waits for it; false when it could not be started.
    bool launch(const QString &program, const QStringList &args, int waitMode);
    // Called while waiting in mode 1, so the windows keep painting.
    std::function<void()> whileWaiting;

private:
    CMyZelkoproDoc &doc;
    bool brainEditorRun(int element);
    QString enginePath() const;
};
