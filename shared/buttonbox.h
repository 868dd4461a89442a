#pragma once
// A dialog's button row for dialogs where Enter presses no button: unlike a
// plain QDialogButtonBox, which makes its first accept button the dialog's
// default when shown, this one leaves every button of its own non-default.

#include <QDialogButtonBox>

class NoDefaultButtonBox : public QDialogButtonBox
{
public:
    using QDialogButtonBox::QDialogButtonBox;

protected:
    bool event(QEvent* event) override;
};
