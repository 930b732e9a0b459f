// fixture.h -- what the editor tests share: a throw-away installation folder,
// a scripted stand-in for the dialogs, and small project files written as text.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include "model/document.h"
#include "model/properties.h"

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// A fresh installation folder with temp/ and projects/.
struct TempInstall {
    QTemporaryDir dir;
    QString root;  // ends with '/'
    TempInstall();
    QString file(const QString &rel) const { return root + rel; }
};

// One answer of a property dialog: buttons pressed, then boxes typed, then OK or Cancel.
struct ScriptedDialog {
    QMap<int, QString> set;
    QVector<int> press;
    bool ok = true;
};

// Answers the document's questions from queues and records its messages.
class ScriptedUi : public DocUi {
public:
    QVector<ScriptedDialog> dialogs;   // taken in order; OK unchanged when empty
    QVector<PropertyForm> shown;       // the forms the dialogs opened with
    QStringList refusals;              // range messages of an OK (the dialog then counts as cancelled)
    QVector<QVector<int>> colors;      // colour chooser results {r, g, b}; {} = cancelled
    QVector<int> greys;                // custom colours the chooser was given
    QStringList fileStarts;            // start paths and filters of the file dialogs

    QStringList messages;
    QVector<bool> answers;       // taken in order; true (OK) when empty
    QVector<SaveAnswer> saveAnswers;  // the save question; taken in order, else from answers
    SaveAnswer askSave(const QString &text) override
    {
        if (saveAnswers.isEmpty())
            return question(text) ? Save : DontSave;
        messages << text;
        return saveAnswers.takeFirst();
    }
    QStringList files;           // file dialog results, in order; "" = cancelled
    QStringList texts;           // askText results; a "\x1b" entry = cancelled
    QStringList askedTexts;      // pre-filled texts the dialogs were shown with
    int saveAsPosted = 0;
    int changed = 0;

    void message(const QString &text) override { messages << text; }
    bool question(const QString &text) override
    {
        messages << text;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    QString openFileName(const QString &filter, const QString &, const QString &start) override
    {
        fileStarts << start << filter;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    bool propertyDialog(PropertyForm &form) override;
    bool chooseColor(int &r, int &g, int &b, const QVector<int> &custom) override;
    QString saveFileName(const QString &a, const QString &b, const QString &c) override
    {
        return openFileName(a, b, c);
    }
    bool askText(const QString &, const QString &, int, QString &text) override;
    void postSaveAs() override { ++saveAsPosted; }
    void documentChanged() override { ++changed; }
    QString last() const { return messages.isEmpty() ? QString() : messages.last(); }
};

// One element line of 50 fields: name, type, flags, parameter table, group.
QString fx_record(const QString &name, int type, int flags = 1, const QString &params = QStringLiteral("0"),
                  const QString &group = QString());
// A whole project file: records, settings line, and a brain per element.
QByteArray fx_project(const QStringList &records, const QStringList &brains,
                      const QString &settings = QStringLiteral("|1|"));
QByteArray fx_read(const QString &path);
void fx_write(const QString &path, const QByteArray &bytes);
// A 65,536-byte collision map with the given (i, j, value) pairs set.
QByteArray fx_col(const QVector<QVector<int>> &pairs);

// A document over a fresh installation folder, started on a project file.
struct DocFixture {
    TempInstall inst;
    ScriptedUi ui;
    EditorSettings settings;
    CMyZelkoproDoc doc{settings, ui};
    DocFixture();
    // Writes path (relative to the installation) with its .col and opens it.
    QString openProject(const QString &rel, const QByteArray &prj, const QByteArray &col = QByteArray());
    QStringList names() const;
    void select(const QVector<int> &rows);
    // Runs a document command as the window does: one undo step, and the
    // modification counter set from the undo history.
    template <class F> bool run(F command) { return doc.history.perform(QStringLiteral("command"), command); }
};
