#pragma once
// The employee list's search "Поиск": a field and its value, or a card code
// typed or read from the desktop reader while the dialog is shown.

#include "employees/list/listusers.h"

#include <QDialog>

#include <memory>

class CardPolling;
class CardReader;
class IClock;
class IMessages;
class IniFile;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFFind : public QDialog
{
    Q_OBJECT
public:
    // ini: the settings file ([Считыватель] and the remembered field); the
    // reader is used only when both are given.
    TFFind(IMessages& messages, IClock& clock, IniFile* ini, CardReader* reader, QWidget* parent = nullptr);
    ~TFFind() override;

    QCheckBox* ChFld;
    QComboBox* ComboF;
    QLineEdit* EFind;
    QCheckBox* ChCard;
    QLineEdit* EHex;
    QLineEdit* EDec;
    QPushButton* BBFind;
    QPushButton* BBNext;
    QPushButton* BBCancel;

    // 1: "Найти", 2: "Найти далее".
    int TFind = 1;

    listusers::FindState state() const;
    // "Найти" and "Найти далее": the entries checked, closed with Ok.
    void BBFindClick();
    void BBNextClick();
    CardPolling* polling() const { return m_polling.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void check();

    IMessages& m_messages;
    IClock& m_clock;
    IniFile* m_ini;
    CardReader* m_reader;
    std::unique_ptr<CardPolling> m_polling;
};
