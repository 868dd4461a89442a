#pragma once
// A window shown during long work; the caller sets its caption.

#include <QDialog>

class TFWait : public QDialog
{
    Q_OBJECT
public:
    explicit TFWait(QWidget* parent = nullptr);
    // Caption set, shown non-modally and painted at once.
    void showWith(const QString& caption);
};
