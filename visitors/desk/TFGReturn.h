#pragma once
// "Изъятие гостевого пропуска": a guest card presented to the reader or a
// number typed is found in the journal of guest passes and withdrawn. The
// window gathers the number and the time; visitors/desk/withdrawal.h finds
// and withdraws.

#include "core/cardchange/carddesk.h"
#include "visitors/desk/withdrawal.h"

#include <QDialog>

#include <memory>

class CardPolling;
class CardReader;
class DateField;
class IClock;
class QAction;
class QLineEdit;
class QPushButton;
class QTextEdit;
class TimeField;

class TFGReturn : public QDialog
{
    Q_OBJECT
public:
    // reader: the desktop reader; none: the number is typed.
    TFGReturn(const CardDesk& desk, CardReader* reader, IClock& clock, QWidget* parent = nullptr);
    ~TFGReturn() override;

    QLineEdit* CEFind;
    QPushButton* BBFindCard;
    QPushButton* BBReturn;
    QPushButton* BBClose;
    QTextEdit* REFind;
    DateField* DERet;
    TimeField* MERet;
    QAction* NFind;   // Ctrl+F
    QAction* NReturn; // F6

    // The name a withdrawn card gets.
    QString NGuest;

    void BBFindCardClick();
    void BBReturnClick();
    // A code taken from the reader: shown in decimal and found at once.
    void cardRead(qint32 code);

    const guestreturn::Shown& shown() const { return m_shown; }
    CardPolling* polling() const { return m_polling.get(); }

protected:
    void done(int result) override;

private:
    void find(bool read);
    void showPass();

    CardDesk m_desk;
    std::unique_ptr<CardPolling> m_polling;
    guestreturn::Shown m_shown;
};
