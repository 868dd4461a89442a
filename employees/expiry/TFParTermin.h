#pragma once
// "Увеличение срока действия карт": the new expiry date and, for expired
// cards, whether blocked cards are unblocked too.

#include <QDate>
#include <QDialog>

class IMessages;
class QCheckBox;
class QDateEdit;

class TFParTermin : public QDialog
{
    Q_OBJECT
public:
    TFParTermin(IMessages& messages, const QDate& today, bool showUnblock, QWidget* parent = nullptr);

    QDateEdit* DEDate;
    QCheckBox* ChUnblock;

    QDate date() const;
    bool unblock() const;
    // "Выполнить": refuses a date not later than today.
    void BBOkClick();

private:
    IMessages& m_messages;
    QDate m_today;
};
