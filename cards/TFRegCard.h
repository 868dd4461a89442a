#pragma once
// "Регистрация карт в системе": new physical cards entered as free cards
// from the reader or typed in; "Тест" tells what the card table knows of a
// card. In replace mode ("Замена карты") the new code goes into the row of
// one faulty card and the window closes after the attempt.

#include "core/cardchange/carddesk.h"
#include "core/reader/readersettings.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class CardPolling;
class CardReader;
class IClock;
class IMessages;
class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
struct TOperatorSession;
namespace db
{
class Database;
}

class TFRegCard : public QDialog
{
    Q_OBJECT
public:
    // Reads the reader settings from session.Ini and opens the reader when a
    // port is set.
    TFRegCard(const CardDesk& desk, CardReader& reader, QWidget* parent = nullptr);
    ~TFRegCard() override;

    // Replace mode for faulty card nCli, titled "Замена карты".
    void setReplaceMode(int nCli);

    QLineEdit* EHex;
    QLineEdit* EDec;
    QCheckBox* ChManual;
    QPushButton* BBNastr;
    QPushButton* BBSave;
    QPushButton* BBClear;
    QPushButton* BBTest;
    QPushButton* BBClose;
    QAction* NSave;
    QAction* NTest;
    QAction* NClear;
    QAction* NExit;
    QAction* NNastr; // "Настройка", with the right N
    QTimer* Timer1;

    bool FReg = true;
    int NCli = 0;
    bool FStart = false;
    QDateTime DInp;
    QString Prt;
    bool HID = false;
    int DHold = 10000; // ms

    // The reader settings dialog; tests replace it.
    std::function<void()> readerSettings;

    void Timer1Timer();
    void ChManualClick();
    void BBNastrClick();
    void BBClearClick();
    void BBSaveClick();
    void BBTestClick();

private:
    ReaderSettings readSettings();
    void openReader();
    void closeReader();
    void hexEdited(const QString& text);
    void decEdited(const QString& text);
    // "Записать" shown with the right K and enabled while a card is read or
    // typed; "Настройка" with the right N.
    void updateCommands();
    // A card read or typed (true), or none any more.
    void cardShown(bool card);

    CardDesk m_desk;
    CardReader& m_reader;
    CardPolling* m_polling;
    bool m_canRegister = false;
    bool m_canSet = false;
    bool m_card = false; // a card read or typed, not yet registered
    bool m_filling = false;
};
