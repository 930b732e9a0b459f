// view.cpp -- the list view: rows from the element table, the image rules,
// column widths, label editing, the Delete key, the context menu and the
// Group header click.
#include "app/view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/icons.h"
#include "model/commands.h"
#include "model/document.h"

namespace {

// Shows the document's elements as a three-column table and hands user actions back as signals.
// refresh() rebuilds the rows from the document and restores its selection; in the other direction
// takeSelection() writes the user's selection into doc.sel. The filling flag keeps the two apart:
// while it is set, signals caused by the code's own changes are ignored. Renames, the Delete key
// and Group header clicks are posted with zero timers, so they run after the current Qt event has
// finished with the table.
constexpr int IMAGE_ROLE = Qt::UserRole + 1;  // list image index of a cell

// Name editing: at most 25 characters; the document stores the result.
class NameDelegate : public QStyledItemDelegate {
public:
    NameDelegate(CMyZelkoproDoc &d, QObject *parent) : QStyledItemDelegate(parent), doc(d) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        auto *e = qobject_cast<QLineEdit *>(QStyledItemDelegate::createEditor(parent, o, i));
        if (e) {
            // The limit is set before Qt fills the editor, so a longer existing name is cut to 25
            // characters in the box.
            e->setMaxLength(25);
            e->setObjectName(QStringLiteral("nameEdit"));
        }
        return e;
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The table model is left untouched; the new name shows up once the rows are rebuilt from
        // the document. Text and row are copied because editor and index may be gone when the
        // timer fires.
        const QString text = static_cast<QLineEdit *>(editor)->text();
        const int row = index.row();
        CMyZelkoproDoc *d = &doc;
        // The document rebuilds the rows; let the editor close first.
        QTimer::singleShot(0, parent(), [d, row, text] {
            d->history.perform(QStringLiteral("Rename"), [d, row, text] { return d->rename(row, text); });
        });
    }

private:
    CMyZelkoproDoc &doc;
};

// Icons are made once, on the first call, and shared afterwards. An index outside 0 to 21 gives an
// empty icon.
QIcon image_icon(int index)
{
    static QVector<QIcon> cache;
    if (cache.isEmpty())
        for (int i = 0; i < 22; ++i)
            cache.append(QIcon(icon_list_image(i)));
    return cache.value(index);
}

} // namespace

CMyZelkoproView::CMyZelkoproView(CMyZelkoproDoc &d, QWidget *parent) : QWidget(parent), doc(d)
{
    setObjectName(QStringLiteral("view101"));
    table = new QTableWidget(0, 3, this);
    table->setObjectName(QStringLiteral("list1000"));
    table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Group")});
    for (int c = 0; c < 3; ++c)
        table->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(18);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setShowGrid(true);
    table->setIconSize(QSize(24, 16));
    // Clicks and keys never open the name editor; it starts only through editItem() in
    // beginRename().
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setHighlightSections(false);
    table->setItemDelegateForColumn(0, new NameDelegate(doc, this));
    table->installEventFilter(this);
    // The viewport needs the filter as well, because mouse context menu events arrive there while
    // key presses go to the table.
    table->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table);

    connect(table, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!filling)
            takeSelection();
    });
    // The current row can move while the selection stays the same, for example with Ctrl+arrow,
    // and the mark depends on both.
    connect(table, &QTableWidget::currentCellChanged, this, [this] {
        if (!filling)
            takeSelection();
    });
    connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 2)
            QTimer::singleShot(0, this, [this] { emit command(ID_GROUP); });
    });
    // A dragged column border snaps back to the computed widths. setColumnWidths() sets filling
    // itself, so its own resizing does not queue another round.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!filling)
            QTimer::singleShot(0, this, [this] { setColumnWidths(); });
    });
}

void CMyZelkoproView::takeSelection()
{
    Selection s;
    for (const QModelIndex &i : table->selectionModel()->selectedRows())
        s.rows.append(i.row());
    // selectedRows() promises no order, and the fallback mark below relies on the last entry being
    // the highest row.
    std::sort(s.rows.begin(), s.rows.end());
    const int cur = table->currentRow();
    // The mark is the current row if it is selected, else the last selected row, else -1. With
    // rows 2 and 5 selected and row 7 current, the mark is 5.
    s.mark = (cur >= 0 && s.rows.contains(cur)) ? cur : (s.rows.isEmpty() ? -1 : s.rows.last());
    doc.sel = s;
    emit selectionChanged();
}

void CMyZelkoproView::refresh()
{
    // Must be set before clearSelection(): otherwise takeSelection() would overwrite doc.sel with
    // an empty selection before it is restored below.
    filling = true;
    int top = table->rowAt(0);
    // Keeps the remembered top row inside the new list: 9 becomes 4 when five elements remain, and
    // -1 when none do, which skips the scrolling.
    if (top >= doc.count())
        top = doc.count() - 1;
    table->clearSelection();
    table->setRowCount(0);
    table->setRowCount(doc.count());
    const QVector<int> images = run_images(doc.project.elements);
    for (int i = 0; i < doc.count(); ++i) {
        const ElementRecord &rec = doc.project.elements[i];
        auto *name = new QTableWidgetItem(image_icon(images[i]), rec.name());
        name->setData(IMAGE_ROLE, images[i]);
        name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
        const int type = rec.type();
        // Type images follow the first eight list images, so types 0 to 13 map to 8 to 21. Other
        // types get no icon.
        const int typeImage = 8 + type;
        auto *typeItem = new QTableWidgetItem(type >= 0 && type <= 13 ? image_icon(typeImage) : QIcon(), rec.typeName);
        typeItem->setData(IMAGE_ROLE, typeImage);
        typeItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        auto *group = new QTableWidgetItem(rec.group());
        group->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(i, 0, name);
        table->setItem(i, 1, typeItem);
        table->setItem(i, 2, group);
    }
    // The document's selection, then the remembered top row.
    QItemSelection chosen;
    for (int r : doc.sel.rows)
        if (r < doc.count())
            chosen.select(table->model()->index(r, 0), table->model()->index(r, 2));
    // NoUpdate moves the current row without touching the selection; the select() call after it
    // then sets exactly the document's rows. Rows beyond the list are left out.
    if (doc.sel.mark >= 0 && doc.sel.mark < doc.count())
        table->selectionModel()->setCurrentIndex(table->model()->index(doc.sel.mark, 0), QItemSelectionModel::NoUpdate);
    table->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    if (top >= 0)
        table->scrollToItem(table->item(top, 0), QAbstractItemView::PositionAtTop);
    filling = false;
    setColumnWidths();
}

int CMyZelkoproView::rowImage(int row) const
{
    const QTableWidgetItem *it = table->item(row, 0);
    return it ? it->data(IMAGE_ROLE).toInt() : -1;
}

void CMyZelkoproView::setColumnWidths()
{
    // The old flag value is restored at the end, so a call made while filling is set does not
    // clear it early.
    const bool was = filling;
    filling = true;
    const QScrollBar *bar = table->verticalScrollBar();
    const int scroll = bar->isVisible() ? bar->width() : 0;
    const int client = table->width() - 2 * table->frameWidth();
    // The name column takes what the fixed 130 and 100 leave, but at least 180. A client width of
    // 600 with a 17 pixel scroll bar gives 353; 400 without one gives 170, raised to 180.
    table->setColumnWidth(0, std::max(180, client - 230 - scroll));
    table->setColumnWidth(1, 130);
    table->setColumnWidth(2, 100);
    filling = was;
}

void CMyZelkoproView::resizeEvent(QResizeEvent *ev)
{
    QWidget::resizeEvent(ev);
    setColumnWidths();
}

void CMyZelkoproView::beginRename()
{
    // Without a mark the first selected row is used; a row outside the list starts no editing.
    const int row = doc.sel.mark >= 0 ? doc.sel.mark : doc.sel.first();
    if (row < 0 || row >= doc.count())
        return;
    table->scrollToItem(table->item(row, 0));
    table->editItem(table->item(row, 0));
}

bool CMyZelkoproView::eventFilter(QObject *obj, QEvent *ev)
{
    if (ev->type() == QEvent::KeyPress && obj == table) {
        auto *k = static_cast<QKeyEvent *>(ev);
        // Only a plain Delete is taken; combinations with modifiers go on to the table.
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
            QTimer::singleShot(0, this, [this] { emit command(ID_EDIT_DELETE); });
            return true;
        }
    }
    if (ev->type() == QEvent::ContextMenu) {
        auto *c = static_cast<QContextMenuEvent *>(ev);
        QPoint at = c->globalPos();
        // A keyboard request has no useful mouse position, so the menu opens at the centre of the
        // marked row's name, scrolled into view first. Without a valid mark the event's own
        // position stays.
        if (c->reason() == QContextMenuEvent::Keyboard) {
            const int row = doc.sel.mark;
            if (row >= 0 && row < doc.count()) {
                table->scrollToItem(table->item(row, 0));
                const QRect r = table->visualItemRect(table->item(row, 0));
                at = table->viewport()->mapToGlobal(r.center());
            }
        }
        emit contextMenuAt(at);
        return true;
    }
    return QWidget::eventFilter(obj, ev);
}
