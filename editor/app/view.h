// view.h -- CMyZelkoproView: the element list (control 1000), three columns
// Name / Type / Group with run and type images; it only shows the document.
#pragma once

#include <QWidget>

class QTableWidget;
class CMyZelkoproDoc;

class CMyZelkoproView : public QWidget {
    Q_OBJECT
public:
    CMyZelkoproView(CMyZelkoproDoc &doc, QWidget *parent = nullptr);

    QTableWidget *list() const { return table; }
    // Rebuilds every row from the element table and shows the document's selection.
    void refresh();
    // Starts in-place editing of the selection-mark row's name.
    void beginRename();
    // Column 0 image of a row as last shown (run position and status).
    int rowImage(int row) const;
    void setColumnWidths();

signals:
    void command(int id);          // a command posted by the list (Delete key, Group header, context key)
    void contextMenuAt(QPoint globalPos);
    void selectionChanged();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void resizeEvent(QResizeEvent *ev) override;

private:
    CMyZelkoproDoc &doc;
    QTableWidget *table;
    bool filling = false;
    void takeSelection();
};
