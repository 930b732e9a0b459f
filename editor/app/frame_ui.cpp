// frame_ui.cpp -- message boxes, file dialogs and text dialogs for the document.
#include "app/frame_ui.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/dialogs.h"
#include "app/mainframe.h"
#include "app/propdialog.h"
#include "model/commands.h"

// Answers the document's questions with Qt dialogs and passes its notices on to the main frame.
// Every prompt tests unattended first and then gives a fixed answer, so a scripted run is not
// blocked by a window. A cancelled dialog comes back as false, an empty string or Cancel, and
// callers must test for it. The notices go through frame, which stays null until the main frame's
// constructor sets it, so each of them checks the pointer.
QString frame_with_extension(const QString &path, const QString &defExt)
{
    // An empty path means cancelled and must stay empty. With the extension "prj", "level" becomes
    // "level.prj", while "level.txt" is kept.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + defExt;
}

void FrameUi::message(const QString &text)
{
    if (unattended) {
        std::fprintf(stderr, "zelko: %s\n", qPrintable(text));
        return;
    }
    QMessageBox::warning(frame, QStringLiteral("Zelko"), text, QMessageBox::Ok);
}

bool FrameUi::question(const QString &text)
{
    if (unattended) {
        std::fprintf(stderr, "zelko: %s -> OK\n", qPrintable(text));
        return true;
    }
    return QMessageBox::question(frame, QStringLiteral("Zelko"), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

// Differs from question() in the default button only: Enter gives Cancel here, so OK has to be
// chosen on purpose.
bool FrameUi::confirm(const QString &text)
{
    if (unattended) {
        std::fprintf(stderr, "zelko: %s -> OK\n", qPrintable(text));
        return true;
    }
    return QMessageBox::question(frame, QStringLiteral("Zelko"), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

DocUi::SaveAnswer FrameUi::askSave(const QString &text)
{
    if (unattended) {
        std::fprintf(stderr, "zelko: %s -> Save\n", qPrintable(text));
        return Save;
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("Zelko"), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, frame);
    box.setObjectName(QStringLiteral("saveQuestion"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("Don't Save"));
    box.setDefaultButton(QMessageBox::Save);
    // Escape and the window's close button count as Cancel, which the default branch below
    // returns.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save: return Save;
    case QMessageBox::Discard: return DontSave;
    default: return Cancel;
    }
}

bool FrameUi::askNewProject(const QString &projectsDir, QString &path)
{
    if (unattended)
        return false;
    NewProjectDialog dlg(frame, projectsDir);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    path = dlg.projectPath();
    // OK with a blank name or folder counts as cancelled.
    return !path.isEmpty();
}

QString FrameUi::openFileName(const QString &filter, const QString &, const QString &start)
{
    if (unattended)
        return QString();
    return QFileDialog::getOpenFileName(frame, QString(), start, filter + QStringLiteral(";;All files (*)"));
}

QString FrameUi::saveFileName(const QString &filter, const QString &defExt, const QString &start)
{
    if (unattended)
        return QString();
    QFileDialog dlg(frame, QString(), start, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(defExt);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return frame_with_extension(dlg.selectedFiles().first(), defExt);
}

bool FrameUi::askText(const QString &title, const QString &label, int maxLength, QString &text)
{
    if (unattended)
        return false;
    // The limit of 8 also picks the object name of the edit box, so another limit at the caller
    // changes that name too.
    const bool group = maxLength == 8;
    TextDialog dlg(frame, title, label, maxLength, text, group ? QStringLiteral("edit1017") : QStringLiteral("edit1018"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    text = dlg.text();
    return true;
}

void FrameUi::postSaveAs()
{
    // Runs from the event loop, after the command in progress has returned, so Save As does not
    // start inside it. With the frame as context the call is dropped if the frame is destroyed
    // first.
    if (frame)
        QTimer::singleShot(0, frame, [f = frame] { f->runCommand(ID_FILE_SAVE_AS); });
}

void FrameUi::captureRect()
{
    if (frame)
        frame->captureRect();
}

void FrameUi::documentChanged()
{
    if (frame)
        frame->documentChanged();
}

bool FrameUi::propertyDialog(PropertyForm &form)
{
    if (unattended)
        return false;
    PropertyDialog dlg(frame, form);
    return dlg.exec() == QDialog::Accepted;
}

bool FrameUi::chooseColor(int &r, int &g, int &b, const QVector<int> &greys)
{
    if (unattended)
        return false;
    // Fills the custom colour slots, which the colour dialogs of the program share; greys beyond
    // the last slot are left out.
    for (int i = 0; i < greys.size() && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, QColor(greys[i], greys[i], greys[i]));
    // QColor is invalid outside 0 to 255, so 300 is clamped to 255 and -5 to 0.
    const QColor c = QColorDialog::getColor(QColor(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255)), frame);
    // An invalid colour means Cancel; r, g and b then keep the caller's values.
    if (!c.isValid())
        return false;
    r = c.red();
    g = c.green();
    b = c.blue();
    return true;
}
