#pragma once
// The journal viewer's filter dialog "Фильтр протокола": a period, a set of
// event codes and one value each of operator, person, card and vehicle. It
// lives as long as the viewer, so the filter keeps its settings.

#include "core/journal/histuser.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

class DateField;
class IClock;
class IMessages;
class PeriodGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TimeField;

class TFFltrProto : public QDialog
{
    Q_OBJECT
public:
    // The distinct values of the journal the look-ups offer.
    struct Lookups {
        QStringList opers;
        QStringList users;
        QStringList cards;
        QStringList autos;
    };

    TFFltrProto(const Lookups& lookups, IMessages& messages, const IClock& clock, QWidget* parent = nullptr);

    PeriodGroup* Period;
    DateField* DEn;
    TimeField* MEn;
    DateField* DEk;
    TimeField* MEk;
    QListWidget* ChEvent;
    QComboBox* ComboOper;
    QComboBox* ComboSotr;
    QComboBox* ComboCard;
    QLineEdit* EDec;
    QComboBox* ComboAuto;
    QPushButton* BBFiltr;
    QPushButton* BBCancel;
    QPushButton* BBClear;

    // The period of the last "Отфильтровать".
    QDateTime DN;
    QDateTime DK;

    void DEnExit();
    void MEnExit();
    void MEkExit();
    void EDecExit();
    void ComboCardChange(const QString& text);
    void BBClearClick();
    void SelectAll();
    // Reads the period; closes with OK unless a date is bad or the period
    // reversed.
    void BBFiltrClick();

    // Everything chosen, with the period of the last "Отфильтровать".
    histuser::ProtoFilter filter() const;

private:
    void checkTime(TimeField* edit);
    void resetDates();

    IMessages& m_messages;
    const IClock& m_clock;
};
