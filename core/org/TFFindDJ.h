#pragma once
// "Поиск": the books' find dialog, by name or by code; kept by the book
// between searches.

#include <QDialog>

class IMessages;
class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFFindDJ : public QDialog
{
    Q_OBJECT
public:
    explicit TFFindDJ(IMessages& messages, QWidget* parent = nullptr);

    // RGch: 0 by name, 1 by code.
    int RGch() const;
    void setRGch(int index);
    QRadioButton* RByName;
    QRadioButton* RByCode;
    QLineEdit* EName;
    QLineEdit* EKod;
    QPushButton* BBFind;
    QPushButton* BBCancel;

    // "Найти": refuses an empty text with its message, else OK.
    void BBFindClick();

private:
    IMessages& m_messages;
    QButtonGroup* m_group;
};
