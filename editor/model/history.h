// history.h -- undo and redo of the document: every command that changes the
// element table, the collision map, the settings line or a brain is recorded
// as the document's state before and after it, on a QUndoStack whose clean
// state is the last save.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUndoStack>
#include <QVector>
#include <functional>

#include "model/project_file.h"

class CMyZelkoproDoc;

// Everything a command can change, with the brain texts read from their files.
struct DocState {
    ProjectText project;
    QByteArray map;
    QVector<QByteArray> brains;
    QVector<int> rows;   // the selection, given back with the state
    int mark = -1;
    bool sameContent(const DocState &o) const;
};

class DocHistory {
public:
    explicit DocHistory(CMyZelkoproDoc &doc);
    QUndoStack stack;

    // Runs a command; when it changed the document, the change becomes one
    // undo step named `label`. Nested calls join the outer step.
    bool perform(const QString &label, const std::function<bool()> &command);
    void undo();
    void redo();
    // A new project or a save: the state on disk is the clean state.
    void clear();
    void markClean();
    // What the modification counter says: 0 exactly when clean.
    int modifications() const { return stack.isClean() ? 0 : 1; }

    DocState capture() const;
    void apply(const DocState &s);

private:
    CMyZelkoproDoc &doc;
    int depth = 0;
};
