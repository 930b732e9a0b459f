// history.cpp -- the undo steps of the document as before/after states.
#include "model/history.h"

#include <QFile>

#include "model/document.h"
#include "model/safe_write.h"

namespace {

class StateCommand : public QUndoCommand {
public:
    StateCommand(DocHistory &h, const QString &label, DocState before, DocState after)
        : QUndoCommand(label), history(h), was(std::move(before)), now(std::move(after)) {}
    void undo() override { history.apply(was); }
    void redo() override
    {
        if (first)  // pushed after the command ran: the document is already there
            first = false;
        else
            history.apply(now);
    }

private:
    DocHistory &history;
    DocState was, now;
    bool first = true;
};

// Records equal but for the names of their brain files: a reload gives
// every brain a fresh file, the texts themselves are compared apart.
bool same_records(const QVector<ElementRecord> &a, const QVector<ElementRecord> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        QStringList x = a[i].fields, y = b[i].fields;
        if (x.size() >= F_BRAIN)
            x[F_BRAIN - 1].clear();
        if (y.size() >= F_BRAIN)
            y[F_BRAIN - 1].clear();
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool DocState::sameContent(const DocState &o) const
{
    return project.header == o.project.header && project.settings == o.project.settings &&
           same_records(project.elements, o.project.elements) && map == o.map && brains == o.brains;
}

DocHistory::DocHistory(CMyZelkoproDoc &d) : doc(d) { stack.setUndoLimit(200); }

DocState DocHistory::capture() const
{
    DocState s;
    s.project = doc.project;
    s.map = doc.map.bytes;
    for (const ElementRecord &rec : doc.project.elements) {
        QFile f(rec.field(F_BRAIN));
        s.brains.append(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(""));
    }
    s.rows = doc.sel.rows;
    s.mark = doc.sel.mark;
    return s;
}

void DocHistory::apply(const DocState &s)
{
    doc.project = s.project;
    doc.map.bytes = s.map;
    // The brain files may have been replaced (a reload gives fresh names)
    // or edited since: each record's file gets its text of that state back.
    for (int i = 0; i < s.project.elements.size(); ++i)
        safe_write({{s.project.elements[i].field(F_BRAIN), s.brains.value(i)}});
    doc.sel.rows.clear();
    for (int r : s.rows)
        if (r < doc.count())
            doc.sel.rows.append(r);
    doc.sel.mark = s.mark < doc.count() ? s.mark : -1;
    doc.modifications = modifications();
    doc.ui.documentChanged();
}

bool DocHistory::perform(const QString &label, const std::function<bool()> &command)
{
    if (depth > 0)
        return command();
    ++depth;
    DocState before = capture();
    const QString pathBefore = doc.path;
    const bool result = command();
    --depth;
    if (doc.path != pathBefore) {
        // Another project is open now: its history starts here.
        clear();
        return result;
    }
    DocState after = capture();
    if (!after.sameContent(before))
        stack.push(new StateCommand(*this, QString(label).remove(QLatin1Char('&')), std::move(before), std::move(after)));
    doc.modifications = modifications();
    return result;
}

void DocHistory::undo()
{
    if (stack.canUndo())
        stack.undo();
    doc.modifications = modifications();
}

void DocHistory::redo()
{
    if (stack.canRedo())
        stack.redo();
    doc.modifications = modifications();
}

void DocHistory::clear()
{
    stack.clear();
    stack.setClean();
    doc.modifications = 0;
}

void DocHistory::markClean()
{
    stack.setClean();
    doc.modifications = 0;
}
