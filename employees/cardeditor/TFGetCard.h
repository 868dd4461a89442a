#pragma once
// "Выдача карты": asks whether to give (or change) a card, with the issue
// date (today, disabled for an issue), the access level and, for a
// replacement, the reason. "Да" closes with an empty date made today; a date
// that does not read is told and keeps the dialog open.

#include "employees/cardeditor/cardissue.h"
#include "shared/datefield.h"

#include <QDialog>

class IMessages;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class TFGetCard : public QDialog
{
    Q_OBJECT
public:
    explicit TFGetCard(const cardissue::GetCardRequest& request, const QDate& today,
                       QWidget* parent = nullptr);

    // The answer as the dialog holds it.
    cardissue::GetCardAnswer answer() const;
    void BitBtn1Click();

    QLabel* Label1;
    DateField* DEDat;
    QSpinBox* SpinLevel;
    QLabel* LRes;
    QComboBox* ComboRes;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    // Where a date that does not read is told.
    IMessages* messages = nullptr;

    // Shows the dialog modally and returns its answer; none unless "Да".
    static std::optional<cardissue::GetCardAnswer> ask(const cardissue::GetCardRequest& request,
                                                       const QDate& today, QWidget* parent,
                                                       IMessages* messages = nullptr);

private:
    QDate m_today;
};
