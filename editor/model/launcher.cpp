// launcher.cpp -- the engine jobs of the editor's commands and the process
// start and wait behind them.
#include "model/launcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "model/document.h"
#include "model/safe_write.h"

const QVector<EngineJob> &launcher_jobs()
{
    using A = JobArgument;
    using F = JobAfter;
    static const QVector<EngineJob> jobs = {
        {ID_TEST, 1, A::Zero, false, true, 0, F::TestEpilogue},
        {ID_COLLISION_MAP, 2, A::Zero, true, true, 1, F::Reload},
        {ID_VIRTUAL_EDITOR, 3, A::SelectionMark, true, true, 0, F::Reload},
        {ID_INFO, 5, A::SelectionMark, true, true, 1, F::Reload},
        {ID_COMPILER, 6, A::Zero, false, false, 0, F::Nothing},
        {ID_MODEL_EDITOR, 7, A::Zero, false, false, 1, F::Nothing},
        {ID_EXPLOSION, 8, A::Zero, false, false, 1, F::Nothing},
        {ID_PCX_RENAMER, 9, A::Zero, false, false, 1, F::Nothing},
        {ID_SCANCODE_FINDER, 10, A::Zero, false, false, 1, F::Nothing},
        {ID_ENGINE_SETTINGS, 11, A::Zero, false, true, 1, F::Reload},
        {ID_VISIBILITY_SETTINGS, 12, A::Zero, false, true, 1, F::Reload},
        {ID_BRAIN_EDITOR, 13, A::SelectionMark, true, true, 1, F::BrainCheck},
        {ID_DISPLAY_AREA, 14, A::FirstSelected, true, true, 1, F::DisplayArea},
    };
    return jobs;
}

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
    const QByteArray text = projectPath.toLocal8Bit() + "\r\n" + QByteArray::number(runMode) + "\r\n" +
                            QByteArray::number(argument) + "\r\n0\r\n0\r\n";
    return safe_write({{doc.settings.installDir + QStringLiteral("runmode.ini"), text}});
}

bool EngineLauncher::launch(const QString &program, const QStringList &args, int waitMode)
{
    QProcess proc;
    proc.setProgram(program);
    proc.setArguments(args);
    proc.setWorkingDirectory(doc.settings.installDir);
    proc.setProcessChannelMode(QProcess::ForwardedChannels);
    proc.start();
    if (!proc.waitForStarted(10000))
        return false;
    if (waitMode == 0) {
        proc.waitForFinished(-1);
    } else {
        while (!proc.waitForFinished(30)) {
            if (proc.state() == QProcess::NotRunning)
                break;
            if (whileWaiting)
                whileWaiting();
            else
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    return true;
}

bool EngineLauncher::brainEditorRun(int element)
{
    const QString program = doc.settings.brainEditor;
    if (program.isEmpty() || !QFile(program).open(QIODevice::ReadOnly))
        return false;
    // The template's "?" stands for the brain file: the words before it, the
    // file as one argument of its own, then the words after it.
    const QString tpl = doc.settings.brainEditorArgs;
    const int q = tpl.indexOf(QLatin1Char('?'));
    const QString prefix = q < 0 ? tpl : tpl.left(q);
    const QString suffix = q < 0 ? QString() : tpl.mid(q + 1).section(QLatin1Char('?'), 0, 0);
    QStringList args = prefix.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    args << doc.element(element).field(F_BRAIN);
    args << suffix.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!launch(program, args, 1))
        doc.ui.message(QStringLiteral("Unable to start the external brain editor:\n") + program);
    return true;
}

bool EngineLauncher::run(int commandId)
{
    const EngineJob *job = launcher_job(commandId);
    if (!job)
        return false;
    if (job->argument != JobArgument::Zero && doc.sel.empty()) {
        doc.ui.message(QStringLiteral("You must select at least one element first!"));
        return false;
    }
    if (job->beginEdit && !doc.beginEdit())
        return false;
    int arg = 0;
    if (job->argument == JobArgument::SelectionMark)
        arg = doc.sel.mark >= 0 ? doc.sel.mark : doc.sel.first();
    else if (job->argument == JobArgument::FirstSelected)
        arg = doc.sel.first();

    const QString inst = doc.settings.installDir;
    if (job->after == JobAfter::BrainCheck && brainEditorRun(arg)) {
        doc.brainHeaderCheck(arg);
        return true;
    }
    if (job->after == JobAfter::TestEpilogue) {
        if (!(doc.settings.options & OPT_PRESERVE_GLOBALS))
            QFile::remove(inst + QStringLiteral("temp/globals.dat"));
        bool net = !doc.globalsSync().isEmpty();
        for (const ElementRecord &r : doc.project.elements)
            net = net || (r.intField(F_NET_SYNC) & ~0xCC);
        if (net)
            safe_write({{inst + QStringLiteral("netmode.ini"), "\r\n"}});
        // A marker left by an earlier run must not hide a crash of this one.
        QFile::remove(inst + QStringLiteral("temp/wasok.dat"));
    }
    if (job->writeFirst && !doc.write(doc.path))
        return false;
    writeRunMode(doc.path, job->runMode, arg);
    const bool started = launch(enginePath(), {}, job->waitMode);
    if (!started)
        doc.ui.message(QStringLiteral("Unable to start the engine:\n") + enginePath());

    switch (job->after) {
    case JobAfter::TestEpilogue:
        QFile::remove(inst + QStringLiteral("netmode.ini"));
        if (started && !QFileInfo::exists(inst + QStringLiteral("temp/wasok.dat")))
            doc.ui.message(QStringLiteral("The project crashed during execution!\n\nPlease, see troubleshooting "
                                          "documentation for help on finding the reason of that."));
        break;
    case JobAfter::Reload:
        doc.reload(doc.path);
        break;
    case JobAfter::BrainCheck:
        doc.reload(doc.path);
        doc.brainHeaderCheck(arg);
        break;
    case JobAfter::DisplayArea: {
        doc.reload(doc.path);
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
