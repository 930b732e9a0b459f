// dialogs.h -- the editor's own small dialogs: the About box, the one-line
// text dialogs of Group and Smart Rename, and the entry point of the element
// property dialogs.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class CMyZelkoproDoc;

// Dialog 100: the About picture and one button "v3.2" that closes it.
class AboutDialog : public QDialog {
public:
    explicit AboutDialog(QWidget *parent = nullptr);
};

// Dialogs 149 "Group elements" and 150 "Smart rename": one edit box.
class TextDialog : public QDialog {
public:
    TextDialog(QWidget *parent, const QString &title, const QString &label, int maxLength, const QString &text,
               const QString &editName);
    QString text() const;
    QLineEdit *edit = nullptr;
};

// New Project: a name and a folder; the folder follows the name
// (projectsDir/NAME) until the user edits it or browses.
class NewProjectDialog : public QDialog {
public:
    NewProjectDialog(QWidget *parent, const QString &projectsDir);
    // folder/NAME.prj, or "" without a name.
    QString projectPath() const;
    QLineEdit *name = nullptr;
    QLineEdit *folder = nullptr;

private:
    QString projectsDir;
    bool folderEdited = false;
};

// The element property dialogs (Numeric Editor, Aspect, Sound, network
// synchronisation, external brain editor). Returns false when the command
// is not one of them.
bool dialogs_run(int commandId, CMyZelkoproDoc &doc, QWidget *parent);
