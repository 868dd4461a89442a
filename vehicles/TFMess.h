#pragma once
// "Внимание !": the three-choice warning of the vehicle windows. The caller
// fills the memo line by line and re-captions or hides the buttons; the
// result is Cancel (also Esc and the close box), Retry or Yes.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TFMess : public QDialog
{
    Q_OBJECT
public:
    // The results as the callers compare them.
    enum Result { Cancel = 2, Retry = 4, Yes = 6 };

    explicit TFMess(QWidget* parent = nullptr);

    void addLine(const QString& line);
    QStringList lines() const;

    QPlainTextEdit* Memo1;
    QPushButton* BBCancel; // "Отменить операцию": Cancel
    QPushButton* BBUpd;    // "Обновить марку машины": Retry
    QPushButton* BBAdd;    // "Добавить в справочник как новую машину": Yes

    void reject() override;
};
