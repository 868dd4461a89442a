#pragma once
// "Ввод даты": the date a pass is valid until, asked with the caller's text.

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

class TFEnterDat : public QDialog
{
    Q_OBJECT
public:
    explicit TFEnterDat(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QDateEdit* DE1;
    QPushButton* BitBtn1;

    // Shows the dialog modally with label and offered, and returns its date.
    static QDate ask(const QString& label, const QDate& offered, QWidget* parent);
};
