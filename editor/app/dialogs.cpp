// dialogs.cpp -- About box, text dialogs, and the property dialog entry.
#include "app/dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/icons.h"
#include "model/commands.h"
#include "model/document.h"

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dialog100"));
    setWindowTitle(QStringLiteral("About Zelko"));
    auto *picture = new QLabel(this);
    picture->setPixmap(icon_about_picture());
    picture->setFixedSize(213, 137);
    auto *button = new QPushButton(QStringLiteral("v3.2"), this);
    button->setObjectName(QStringLiteral("aboutClose"));
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(picture);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    setFixedSize(sizeHint());
}

TextDialog::TextDialog(QWidget *parent, const QString &title, const QString &label, int maxLength,
                       const QString &text, const QString &editName)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    if (!label.isEmpty())
        layout->addWidget(new QLabel(label, this));
    edit = new QLineEdit(this);
    edit->setObjectName(editName);
    edit->setMaxLength(maxLength);
    edit->setText(text);
    edit->selectAll();
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TextDialog::text() const { return edit->text(); }

bool dialogs_run(int id, CMyZelkoproDoc &doc, QWidget *)
{
    switch (id) {
    case ID_NUMERIC_EDITOR: doc.numericEditor(); return true;
    case ID_ASPECT: doc.aspect(); return true;
    case ID_SOUND: doc.sound(); return true;
    case ID_NET_SYNC: doc.netSync(); return true;
    case ID_NET_UNSYNC: doc.netUnsync(); return true;
    case ID_GLOBALS_SYNC: doc.globalsSyncDialog(); return true;
    case ID_SET_BRAIN_EDITOR: doc.setBrainEditor(); return true;
    default: return false;
    }
}
