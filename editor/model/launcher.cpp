// launcher.cpp -- the engine jobs of the editor's commands and the process
// start and wait behind them.
#include "model/launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <unistd.h>

#include "model/document.h"
#include "model/properties.h"
#include "model/safe_write.h"

// Runs the engine, or an external brain editor, as a child process for an editor command. A static
// table gives a command its run mode, argument source, preparation, wait mode and follow-up. run()
// checks the selection and editing rights, saves the project if the row asks for it, writes the
// request to runmode.ini and only then calls launch(), which waits for the child. Afterwards run()
// acts on what the child left on disk: it reloads the project, reports a crash or offers a brain
// error for editing. Requests and results pass through files in the installation folder, so
// leftovers are removed before a test starts.
const QVector<EngineJob> &launcher_jobs()
{
    using A = JobArgument;
    using F = JobAfter;
    // The run mode is no key: Test and Debug share mode 1 and are told apart by command id, and no
    // row has mode 4.
    static const QVector<EngineJob> jobs = {
        {ID_TEST, 1, A::Zero, false, true, 0, F::TestEpilogue},
        {ID_DEBUG, 1, A::Zero, false, true, 0, F::TestEpilogue},
        {ID_COLLISION_MAP, 2, A::Zero, true, true, 1, F::Reload},
        {ID_VIRTUAL_EDITOR, 3, A::SelectionMark, true, true, 0, F::Reload},
        {ID_INFO, 5, A::SelectionMark, true, true, 1, F::Reload},
        {ID_COMPILER, 6, A::Zero, false, false, 0, F::Nothing},
        {ID_MODEL_EDITOR, 7, A::Zero, false, false, 1, F::Nothing},
        {ID_EXPLOSION, 8, A::Zero, false, false, 1, F::Nothing},
        {ID_PCX_RENAMER, 9, A::Zero, false, false, 1, F::Nothing},
        {ID_SCANCODE_FINDER, 10, A::Zero, false, false, 1, F::Nothing},
        {ID_ENGINE_SETTINGS, 11, A::Zero, false, true, 1, F::Reload},
        // Visibility Settings edits the project's .col: the read-only rule holds.
        {ID_VISIBILITY_SETTINGS, 12, A::Zero, true, true, 1, F::Reload},
        {ID_BRAIN_EDITOR, 13, A::SelectionMark, true, true, 1, F::BrainCheck},
        {ID_DISPLAY_AREA, 14, A::FirstSelected, true, true, 1, F::DisplayArea},
    };
    return jobs;
}

// The pointer leads into the static table, so it stays valid for the life of the program and must
// not be deleted. A command without a row gives null; ID_REPLAY is one, which is why run() handles
// it before the lookup.
const EngineJob *launcher_job(int commandId)
{
    for (const EngineJob &j : launcher_jobs())
        if (j.commandId == commandId)
            return &j;
    return nullptr;
}

EngineLauncher::EngineLauncher(CMyZelkoproDoc &d) : doc(d) {}

QString EngineLauncher::enginePath() const { return doc.settings.installDir + QStringLiteral("engine.dll"); }

bool EngineLauncher::writeRunMode(const QString &projectPath, int runMode, int argument)
{
    // Each value has its own line, in a fixed order. The brain editor on element 4 gives the path,
    // then 13, 4, 0 and 0.
    const QByteArray text = projectPath.toLocal8Bit() + "\r\n" + QByteArray::number(runMode) + "\r\n" +
                            QByteArray::number(argument) + "\r\n0\r\n0\r\n";
    return safe_write({{doc.settings.installDir + QStringLiteral("runmode.ini"), text}});
}

namespace {

// Drops the input given to the editor while an engine job runs, so clicks
// and keys meanwhile have no effect; painting and focus changes go on.
class InputBlocker : public QObject {
protected:
    // launch() installs this on the application object, so it sees events before their receivers
    // do, and returning true ends their delivery. Close is held back too, because run() goes on
    // using the document once the wait is over.
    bool eventFilter(QObject *, QEvent *ev) override
    {
        switch (ev->type()) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: case QEvent::Wheel: case QEvent::KeyPress: case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: case QEvent::Shortcut: case QEvent::ContextMenu:
        case QEvent::TouchBegin: case QEvent::TouchUpdate: case QEvent::TouchEnd:
        case QEvent::DragEnter: case QEvent::DragMove: case QEvent::Drop: case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
};

// Field `index` (0 = state) after the command name of /proc/<pid>/stat.
QByteArray stat_field(qint64 pid, int index)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray text = f.readAll();
    // The command name stands in parentheses and may itself hold spaces or a ')', so fields are
    // counted from the last one. In "812 (a b) c) S 1 812 ..." the text from close + 2 is "S 1 812
    // ...": index 0 is the state S, 1 the parent, 2 the process group. A missing field comes back
    // empty.
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return QByteArray();
    return text.mid(close + 2).split(' ').value(index);
}

} // namespace

QVector<qint64> launcher_processes(qint64 group, int limit)
{
    QVector<qint64> out;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    // The limit counts accepted processes, not directory entries.
    while (it.hasNext() && out.size() < limit) {
        bool ok = false;
        // Entries of /proc that are not processes, such as "self", fail the conversion to a number
        // and are skipped.
        const qint64 pid = it.next().section(QLatin1Char('/'), -1).toLongLong(&ok);
        if (!ok || !launcher_process_alive(pid))
            continue;
        if (group >= 0 && stat_field(pid, 2).toLongLong() != group)
            continue;
        out.append(pid);
    }
    return out;
}

bool launcher_process_alive(qint64 pid)
{
    // A process that has gone has no stat file, so its state reads as empty. Z is a zombie, ended
    // but not yet reaped, and X is dead.
    const QByteArray state = stat_field(pid, 0);
    return !state.isEmpty() && state != "Z" && state != "X";
}

bool EngineLauncher::launch(const QString &program, const QStringList &args, int waitMode)
{
    // The current folder belongs to the whole editor process, so it is put back at the end.
    // Nothing returns in between, and a failed start passes through the same restore and the same
    // afterLaunch call.
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(doc.settings.installDir);
    // The processes running before the start, so a program the engine
    // hands over to can be told apart from them.
    const QVector<qint64> snapshot = launcher_processes(-1, 998);
    foundProcess = 0;

    QProcess proc;
    proc.setProgram(program);
    proc.setArguments(args);
    proc.setWorkingDirectory(doc.settings.installDir);
    proc.setProcessChannelMode(QProcess::ForwardedChannels);
    // Its own process group: programs the engine starts stay in it.
    proc.setChildProcessModifier([] { ::setpgid(0, 0); });
    proc.start();
    const bool started = proc.waitForStarted(10000);
    // Kept now because QProcess reports 0 once the child has ended. Since the child leads its own
    // group, this number is also the group id searched for below.
    const qint64 pid = started ? proc.processId() : 0;
    if (started && waitMode == 0) {
        // Waits without a time limit and handles no events, so the editor's windows are not
        // repainted in this mode.
        proc.waitForFinished(-1);
    } else if (started) {
        InputBlocker blocker;
        QCoreApplication *app = QCoreApplication::instance();
        if (app)
            app->installEventFilter(&blocker);
        // A whileWaiting callback replaces the event processing rather than adding to it, so it
        // has to keep the windows painted itself if that is wanted.
        auto drain = [this, app] {
            if (whileWaiting)
                whileWaiting();
            else if (app)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        };
        // An end within 300 ms is taken as a hand-over to another program. A child that runs
        // longer is simply waited for, with no search for a successor.
        const bool quick = proc.waitForFinished(300);
        while (proc.state() != QProcess::NotRunning) {
            drain();
            // The short wait paces the loop and also lets QProcess notice that the child has
            // ended.
            proc.waitForFinished(5);
        }
        if (quick) {
            // The engine handed over to another program and quit at once:
            // wait for the newest process of its group that was not there before.
            QThread::msleep(1000);
            // Processes keep their group after its leader has ended, so the old pid still finds
            // them. When several are new, the last one listed is kept.
            for (qint64 p : launcher_processes(pid, 1 << 20))
                if (!snapshot.contains(p))
                    foundProcess = p;
            // This process is not a child of the QProcess object, so its end can only be seen by
            // polling /proc.
            while (foundProcess && launcher_process_alive(foundProcess)) {
                drain();
                QThread::msleep(5);
            }
        }
        if (app)
            app->removeEventFilter(&blocker);
    }
    if (afterLaunch)
        afterLaunch();
    QDir::setCurrent(oldDir);
    return started;
}

// False means that no readable external editor is set, and run() goes on with the engine's own.
// True means the external one was tried: a failed start has already shown its message and does not
// lead to the engine's editor.
bool EngineLauncher::brainEditorRun(int element)
{
    const QString program = doc.settings.brainEditor;
    if (program.isEmpty() || !QFile(program).open(QIODevice::ReadOnly))
        return false;
    // The template's "?" stands for the brain file, passed as one argument.
    const QString brain = doc.element(element).field(F_BRAIN);
    if (!launch(program, props_brain_arguments(program, doc.settings.brainEditorArgs, brain), 1))
        doc.ui.message(QStringLiteral("Unable to start the external brain editor:\n") + program);
    return true;
}

bool EngineLauncher::replay()
{
    const QString rec = QStringLiteral("temp/lastrun.rep");
    if (!QFileInfo::exists(doc.settings.installDir + rec)) {
        doc.ui.message(QStringLiteral("There is no recorded test run to replay yet.\n\n"
                                      "Test the project (F5) with Options > Record Test Runs on first."));
        return false;
    }
    // The recording's path can be relative because launch() makes the installation folder the
    // working folder. The project goes on the command line, so runmode.ini is not written here.
    const bool started = launch(enginePath(), {QStringLiteral("--window"), QStringLiteral("--replay"), rec,
                                               QStringLiteral("--project"), doc.path}, 0);
    if (!started)
        doc.ui.message(QStringLiteral("Unable to start the engine:\n") + enginePath());
    return started;
}

bool EngineLauncher::debugEpilogue()
{
    QFile f(doc.settings.installDir + QStringLiteral("temp/brainerr.dat"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // First line: ELEMENT_INDEX LINE MESSAGE.
    const QString first = QString::fromLocal8Bit(f.readLine()).trimmed();
    f.close();
    const QString index = first.section(QLatin1Char(' '), 0, 0), lineText = first.section(QLatin1Char(' '), 1, 1);
    bool okIndex = false, okLine = false;
    const int element = index.toInt(&okIndex), line = lineText.toInt(&okLine);
    if (!okIndex || !okLine || element < 0 || element >= doc.count() || line < 1)
        return false;
    const QString message = first.section(QLatin1Char(' '), 2).trimmed();
    if (!doc.ui.question(QStringLiteral("The brain of '%1' reported an error at line %2:\n%3\n\n"
                                        "Open the brain editor at that line?")
                             .arg(doc.element(element).name())
                             .arg(line)
                             .arg(message)))
        return false;
    // The engine's brain editor reads the line to show and deletes the file.
    safe_write({{doc.settings.installDir + QStringLiteral("temp/brainline.dat"), QByteArray::number(line) + "\r\n"}});
    // The brain editor job takes its argument from the selection mark, so the faulty element is
    // selected first. The flag makes run() pass over an external editor, which would not be told
    // the line, and it is cleared as soon as run() returns.
    doc.sel.rows = {element};
    doc.sel.mark = element;
    doc.ui.documentChanged();
    forceEngineEditor = true;
    const bool ran = run(ID_BRAIN_EDITOR);
    forceEngineEditor = false;
    return ran;
}

bool EngineLauncher::run(int commandId)
{
    if (commandId == ID_REPLAY)
        return replay();
    const EngineJob *job = launcher_job(commandId);
    if (!job)
        return false;
    if (job->argument != JobArgument::Zero && doc.sel.empty()) {
        doc.ui.message(QStringLiteral("You must select at least one element first!"));
        return false;
    }
    // Asked before any file is written or removed, so a refusal leaves the disk as it was.
    if (job->beginEdit && !doc.beginEdit())
        return false;
    int arg = 0;
    // The mark wins over the first selected row; a mark of -1 falls back to that row.
    if (job->argument == JobArgument::SelectionMark)
        arg = doc.sel.mark >= 0 ? doc.sel.mark : doc.sel.first();
    else if (job->argument == JobArgument::FirstSelected)
        arg = doc.sel.first();

    const QString inst = doc.settings.installDir;
    // A read-only project: Test, Debug and Engine Settings change nothing in
    // it, so without unsaved changes the engine runs on the file as it is.
    bool writeFirst = job->writeFirst;
    if (!job->beginEdit && writeFirst && doc.isReadOnly()) {
        if (doc.modifications != 0) {
            doc.ui.message(QStringLiteral("This is a read-only project and can't be edited.\n"
                                          "To work with it you must save it with a new name first."));
            doc.ui.postSaveAs();
            return false;
        }
        writeFirst = false;
    }
    // This path neither saves nor reloads the project and writes no engine request.
    if (job->after == JobAfter::BrainCheck && !forceEngineEditor && brainEditorRun(arg)) {
        doc.brainHeaderCheck(arg);
        return true;
    }
    if (job->after == JobAfter::TestEpilogue) {
        // Unless the option is set, a test starts without the globals file of an earlier run.
        if (!(doc.settings.options & OPT_PRESERVE_GLOBALS))
            QFile::remove(inst + QStringLiteral("temp/globals.dat"));
        // One synchronised global or one element is enough to create the marker file. The mask
        // ignores bits 2, 3, 6 and 7 of the field: 0x44 leaves 0 and does not count, while 0x45
        // leaves 1 and does.
        bool net = !doc.globalsSync().isEmpty();
        for (const ElementRecord &r : doc.project.elements)
            net = net || (r.intField(F_NET_SYNC) & ~0xCC);
        if (net)
            safe_write({{inst + QStringLiteral("netmode.ini"), "\r\n"}});
        // A marker left by an earlier run must not hide a crash of this one.
        QFile::remove(inst + QStringLiteral("temp/wasok.dat"));
        QFile::remove(inst + QStringLiteral("temp/brainerr.dat"));
    }
    if (writeFirst && !doc.write(doc.path)) {
        // No run: the network marker lives only for the duration of one.
        QFile::remove(inst + QStringLiteral("netmode.ini"));
        return false;
    }
    if (!writeRunMode(doc.path, job->runMode, arg)) {
        // An engine started now would read the request of an earlier job.
        QFile::remove(inst + QStringLiteral("netmode.ini"));
        doc.ui.message(QStringLiteral("Unable to write ") + inst + QStringLiteral("runmode.ini"));
        return false;
    }
    QStringList args;
    if (job->after == JobAfter::TestEpilogue && !doc.settings.recordRuns)
        args << QStringLiteral("--no-record");
    if (commandId == ID_DEBUG)
        args << QStringLiteral("--debug");
    const bool started = launch(enginePath(), args, job->waitMode);
    if (!started)
        doc.ui.message(QStringLiteral("Unable to start the engine:\n") + enginePath());

    switch (job->after) {
    case JobAfter::TestEpilogue:
        QFile::remove(inst + QStringLiteral("netmode.ini"));
        // The marker was deleted before the start, so finding it now means that this run left it.
        // Without it a crash is reported, and a Debug run's brain error is not looked at.
        if (started && !QFileInfo::exists(inst + QStringLiteral("temp/wasok.dat")))
            doc.ui.message(QStringLiteral("The project crashed during execution!\n\nPlease, see troubleshooting "
                                          "documentation for help on finding the reason of that."));
        else if (started && commandId == ID_DEBUG)
            debugEpilogue();
        break;
    case JobAfter::Reload:
        // The file on disk already held the editor's state before the engine ran: it was either
        // just saved or had no unsaved changes. Reloading therefore only brings in what the engine
        // changed.
        doc.reload(doc.path);
        break;
    case JobAfter::BrainCheck:
        doc.reload(doc.path);
        doc.brainHeaderCheck(arg);
        break;
    case JobAfter::DisplayArea: {
        doc.reload(doc.path);
        // The engine worked on element arg alone, so its four values are copied to the other
        // selected elements. With rows 3, 5 and 8 selected, arg is 3, and 5 and 8 receive the
        // values if they are cameras, sprites or backgrounds. The reload may have shortened the
        // table, hence the check.
        if (arg < doc.count()) {
            const ElementRecord &f = doc.element(arg);
            for (int r : doc.sel.rows) {
                const int t = doc.element(r).type();
                if (r <= arg || !(t == T_CAMERA || t == T_SPRITE || t == T_BACKGROUND))
                    continue;
                for (int item = 1; item <= 4; ++item)
                    doc.element(r).setSubInt(F_TYPE_SETTINGS, item, f.subInt(F_TYPE_SETTINGS, item));
            }
            doc.ui.documentChanged();
        }
        break;
    }
    case JobAfter::Nothing:
        break;
    }
    return started;
}
