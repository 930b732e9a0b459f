// frame_ui.h -- the document's prompts as Qt message boxes and dialogs, and
// its change notices passed on to the main frame.
#pragma once

#include "model/document.h"

class CMainFrame;

class FrameUi : public DocUi {
public:
    CMainFrame *frame = nullptr;
    // No one to answer (screenshots, scripted runs): messages go to stderr,
    // questions are answered OK, dialogs are cancelled.
    bool unattended = false;

    void message(const QString &text) override;
    bool question(const QString &text) override;
    bool confirm(const QString &text) override;
    SaveAnswer askSave(const QString &text) override;
    bool askNewProject(const QString &projectsDir, QString &path) override;
    QString openFileName(const QString &filter, const QString &defExt, const QString &start) override;
    QString saveFileName(const QString &filter, const QString &defExt, const QString &start) override;
    bool askText(const QString &title, const QString &label, int maxLength, QString &text) override;
    void postSaveAs() override;
    void captureRect() override;
    void documentChanged() override;
    bool propertyDialog(PropertyForm &form) override;
    bool chooseColor(int &r, int &g, int &b, const QVector<int> &greys) override;
};

// "Zelko project files (*.prj)|*.prj||" style filters in Qt's form, with the
// default extension added when the user typed none.
QString frame_with_extension(const QString &path, const QString &defExt);
