// dialogs.cpp -- About box, text dialogs, and the property dialog entry.
#include "app/dialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/icons.h"
#include "model/commands.h"
#include "model/document.h"

// Builds the editor's small dialogs from Qt widgets and maps the property commands to document
// calls. The dialogs change no project themselves: OK and Cancel only set the result of exec(),
// and the caller then reads the text or the project path. Child widgets are parented to their
// dialog, which deletes them, so pointers such as edit, name and folder are valid only while the
// dialog lives. In the New Project dialog one flag decides whether the folder still follows the
// name.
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
    // Taken after both widgets are in the layout, so the hint covers picture, button and bottom
    // margin; the user cannot resize the window.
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

NewProjectDialog::NewProjectDialog(QWidget *parent, const QString &dir) : QDialog(parent), projectsDir(dir)
{
    setObjectName(QStringLiteral("newProjectDialog"));
    setWindowTitle(QStringLiteral("New Project"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Project name"), this));
    name = new QLineEdit(QStringLiteral("mygame"), this);
    name->setObjectName(QStringLiteral("newProjectName"));
    // Refuses slash, backslash and bar, so the name stays a single path component, and stops at 64
    // characters. The box can still be cleared, since a validator lets through input that could
    // become valid, so projectPath() has to handle an empty name.
    name->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^/|\\\\]{1,64}")), name));
    layout->addWidget(name);
    layout->addWidget(new QLabel(QStringLiteral("Folder"), this));
    auto *row = new QHBoxLayout;
    folder = new QLineEdit(this);
    folder->setObjectName(QStringLiteral("newProjectFolder"));
    auto *browse = new QPushButton(QStringLiteral("Browse..."), this);
    row->addWidget(folder, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    auto *hint = new QLabel(this);
    layout->addWidget(hint);
    auto update = [this, hint] {
        // projectsDir is joined without a separator, so it must end in one: "/z/projects/" and
        // "mygame" give the folder "/z/projects/mygame".
        if (!folderEdited)
            folder->setText(QDir::toNativeSeparators(projectsDir + name->text().trimmed()));
        hint->setText(QStringLiteral("The project file: ") + projectPath());
    };
    connect(name, &QLineEdit::textChanged, this, update);
    // textEdited fires for typing but not for setText(), so the fill made by update does not set
    // the flag and stop the folder from following.
    connect(folder, &QLineEdit::textEdited, this, [this, hint] {
        folderEdited = true;
        hint->setText(QStringLiteral("The project file: ") + projectPath());
    });
    connect(browse, &QPushButton::clicked, this, [this, hint] {
        const QString d = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder of the new project"), projectsDir);
        if (d.isEmpty())
            return;
        folderEdited = true;
        folder->setText(QDir::toNativeSeparators(d));
        hint->setText(QStringLiteral("The project file: ") + projectPath());
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The default name was set before the signals were connected, so the folder and the hint are
    // filled once by hand.
    update();
    resize(460, sizeHint().height());
}

// Both boxes are trimmed, and a blank one gives an empty string. cleanPath drops a trailing slash,
// so "/z/games/" and "mygame" give "/z/games/mygame.prj".
QString NewProjectDialog::projectPath() const
{
    const QString n = name->text().trimmed();
    if (n.isEmpty() || folder->text().trimmed().isEmpty())
        return QString();
    return QDir::cleanPath(QDir::fromNativeSeparators(folder->text().trimmed())) + QLatin1Char('/') + n +
           QStringLiteral(".prj");
}

// True means that the id belongs to this group, not that the user confirmed anything.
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
