// propdialog.h -- one Qt dialog for every element property dialog, laid out
// from its control table; edit boxes, check boxes and the combo box carry
// the object names "edit<n>", "check<n>", "combo<n>", buttons "button<n>".
#pragma once

#include <QDialog>
#include <QMap>
#include <functional>

#include "model/properties.h"

class QWidget;

class PropertyDialog : public QDialog {
public:
    PropertyDialog(QWidget *parent, PropertyForm &form);
    // OK: the checks of the ranged boxes; a refusal keeps the dialog open.
    void accept() override;
    // Shows a refusal; a message box unless a test replaces it.
    std::function<void(const QString &)> refuse;

private:
    PropertyForm &form;
    QMap<int, QWidget *> controls;
    void load();   // form -> controls
    void store();  // controls -> form
};
