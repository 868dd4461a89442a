#pragma once
// "Поиск карты": a card asked for by hexadecimal or decimal code, or by
// surname (the group the caller may show); the code may come from the
// reader while the window is open.

#include <QDialog>

class CardPolling;
class CardReader;
class IMessages;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class IniFile;

class TFFindCard : public QDialog
{
    Q_OBJECT
public:
    TFFindCard(const IniFile* ini, IMessages& messages, CardReader& reader, QWidget* parent = nullptr);
    ~TFFindCard() override;

    // 0 "Код карты, hex", 1 "Код карты, dec".
    int RGch() const;
    QRadioButton* RBHex;
    QRadioButton* RBDec;
    QLineEdit* EHex;
    QLineEdit* EDec;
    QGroupBox* GBFio;
    QCheckBox* ChFio;
    QLineEdit* EFio;
    QPushButton* BBFind;
    QTimer* Timer1;
    bool FStart = false;
    bool HID = false;

    void Timer1Timer();
    void BBFindClick();

private:
    void hexEdited();
    void decEdited();

    IMessages& m_messages;
    CardPolling* m_polling;
};
