// propdialog.cpp -- the table-driven property dialog.
#include "app/propdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a dialog from a control table and moves values between its widgets and the PropertyForm
// by control id. The constructor creates the widgets in table order, registers the edit, check and
// combo ones in controls, and finishes with load(). The form is the working copy: store() writes
// the widgets into it and load() shows it again. A table button runs store(), the form's callback
// and load() in that order. OK stores first, then validates the form, and closes the dialog only
// if no refusal text comes back.
PropertyDialog::PropertyDialog(QWidget *parent, PropertyForm &f) : QDialog(parent), form(f)
{
    const DialogInfo *info = props_dialog(form.dialog);
    setObjectName(QStringLiteral("dialog%1").arg(form.dialog));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    refuse = [this](const QString &text) { QMessageBox::warning(this, QStringLiteral("Zelko"), text); };
    auto *layout = new QVBoxLayout(this);
    QHBoxLayout *row = nullptr;  // the boxes of the current group, side by side
    // Without a table for this dialog number only OK and Cancel appear; controls stays empty, so
    // load() and store() have nothing to do.
    if (info) {
        setWindowTitle(QString::fromLatin1(info->title));
        for (const ControlInfo &c : info->controls) {
            const QString text = QString::fromLatin1(c.text);
            switch (c.kind) {
            case ControlKind::Group: {
                auto *box = new QGroupBox(text, this);
                // Edits that follow join this group's row until a label, check, combo or button
                // resets row to null, or another group replaces it.
                row = new QHBoxLayout(box);
                layout->addWidget(box);
                break;
            }
            case ControlKind::Label:
                row = nullptr;
                layout->addWidget(new QLabel(text, this));
                break;
            case ControlKind::Edit: {
                auto *e = new QLineEdit(this);
                e->setObjectName(QStringLiteral("edit%1").arg(c.id));
                // A length of 0 or less means no limit from the table, so Qt's default stays.
                if (c.maxLength > 0)
                    e->setMaxLength(c.maxLength);
                controls[c.id] = e;
                if (row) {
                    // In a group: the box, with its label under it.
                    auto *cell = new QVBoxLayout;
                    cell->addWidget(e);
                    if (!text.isEmpty())
                        cell->addWidget(new QLabel(text, this), 0, Qt::AlignHCenter);
                    row->addLayout(cell);
                } else if (text.isEmpty()) {
                    layout->addWidget(e);
                } else {
                    auto *line = new QHBoxLayout;
                    line->addWidget(new QLabel(text, this));
                    line->addWidget(e);
                    layout->addLayout(line);
                }
                break;
            }
            case ControlKind::Check: {
                row = nullptr;
                auto *b = new QCheckBox(text, this);
                b->setObjectName(QStringLiteral("check%1").arg(c.id));
                controls[c.id] = b;
                layout->addWidget(b);
                break;
            }
            case ControlKind::Combo: {
                row = nullptr;
                auto *b = new QComboBox(this);
                b->setObjectName(QStringLiteral("combo%1").arg(c.id));
                b->addItems(info->choices);
                controls[c.id] = b;
                auto *line = new QHBoxLayout;
                line->addWidget(new QLabel(text, this));
                line->addWidget(b);
                layout->addLayout(line);
                break;
            }
            case ControlKind::Button: {
                row = nullptr;
                auto *b = new QPushButton(text, this);
                b->setObjectName(QStringLiteral("button%1").arg(c.id));
                // Push buttons in a dialog are auto-default, so without this Enter in an edit box
                // could press this button instead of OK.
                b->setAutoDefault(false);
                // The lambda outlives the loop, so it captures a plain copy of the id and not the
                // loop reference.
                const int id = c.id;
                connect(b, &QPushButton::clicked, this, [this, id] {
                    // The callback works on the form, so typed values must reach it first; load()
                    // then shows whatever the callback changed, before any message appears. No
                    // validation happens on this path.
                    store();
                    const QString msg = form.button ? form.button(id, form) : QString();
                    load();
                    if (!msg.isEmpty())
                        refuse(msg);
                });
                layout->addWidget(b, 0, Qt::AlignLeft);
                break;
            }
            }
        }
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK and Cancel share the "button<n>" naming with the table buttons, so ids 1 and 2 are taken.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("button1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("button2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertyDialog::accept);
    // Cancel skips store(), but the form keeps what earlier button clicks already stored in it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    load();
}

// A check box is ticked only for the exact text "1". A combo reads its text as a zero-based index,
// so "2" selects the third choice.
void PropertyDialog::load()
{
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        const QString v = form.text(it.key());
        if (auto *e = qobject_cast<QLineEdit *>(it.value()))
            e->setText(v);
        else if (auto *b = qobject_cast<QCheckBox *>(it.value()))
            b->setChecked(v == QLatin1String("1"));
        else if (auto *c = qobject_cast<QComboBox *>(it.value()))
            c->setCurrentIndex(record_to_int(v));
    }
}

// Copies every registered control, unvalidated, through the setter for its widget type. A combo
// with nothing selected stores -1.
void PropertyDialog::store()
{
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        if (auto *e = qobject_cast<QLineEdit *>(it.value()))
            form.set(it.key(), e->text());
        else if (auto *b = qobject_cast<QCheckBox *>(it.value()))
            form.setCheck(it.key(), b->isChecked());
        else if (auto *c = qobject_cast<QComboBox *>(it.value()))
            form.setNumber(it.key(), c->currentIndex());
    }
}

void PropertyDialog::accept()
{
    // props_validate() sees only the form, so the boxes must be stored before it runs. After a
    // refusal the form therefore already holds the refused values.
    store();
    const QString refused = props_validate(form);
    if (!refused.isEmpty()) {
        refuse(refused);  // the boxes keep what was typed
        return;
    }
    QDialog::accept();
}
