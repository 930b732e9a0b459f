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
    // Starts a program with its arguments (never through a shell) in the
    // installation folder and waits for it and, in wait mode 1, for a
    // program it hands over to; false when it could not be started.
    bool launch(const QString &program, const QStringList &args, int waitMode);
    // Called over and over while waiting in mode 1; by default the event
    // queue is drained with clicks, keys and close requests dropped.
    std::function<void()> whileWaiting;
    // Called when a launch ends: bring the editor's window to the front.
    std::function<void()> afterLaunch;
    // The process a quick-ending engine handed over to (0 = none), as found
    // by the last launch.
    qint64 foundProcess = 0;

    // Replay Last Test Run: the engine plays temp/lastrun.rep in a window.
    bool replay();
    // After a Debug run: a brain error the engine left in temp/brainerr.dat
    // is offered for editing at its line (temp/brainline.dat).
    bool debugEpilogue();

private:
    CMyZelkoproDoc &doc;
    bool forceEngineEditor = false;  // the brain editing run even with an external editor set
    bool brainEditorRun(int element);
    QString enginePath() const;
};

// Process ids as listed in /proc, at most `limit`; group >= 0 keeps only the
// members of that process group. Ended processes not yet reaped are left out.
QVector<qint64> launcher_processes(qint64 group, int limit);
// Whether the process still runs (exists and has not ended).
bool launcher_process_alive(qint64 pid);
