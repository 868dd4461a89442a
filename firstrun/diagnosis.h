#pragma once
// The database diagnosis before the conversion (repeated and empty personnel
// numbers of own staff, repeated card codes) and the photo transfer after it
// (each converted person's card photo into PERSONNEL_PHOTOS).

#include "firstrun/convert.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class IMessages;

namespace db
{
class Database;
}

namespace firstrun
{

// A card as the diagnosis reads it (QACli); NULL columns are null variants.
struct DiagCard {
    QVariant N, NUMBER_, CODE, NUM_KD, F_NAME, S_NAME, M_NAME, DEPAR, JOB;
};

// The report's lines. `staffCards`: own-staff cards but 1 and 2, ordered by
// NUMBER_; `allCards`: every card, ordered by CODE.
QStringList diagnosisLines(const QList<DiagCard>& staffCards, const QList<DiagCard>& allCards);

// The index of the first entry of `numbers` equal to `number`, or -1, by a
// hash kept beside the list.
class NumberList
{
public:
    int ChList(const QString& number) const { return m_first.value(number, -1); }
    void add(const QString& number, const QString& description);
    const QStringList& ListTN() const { return m_numbers; }
    const QStringList& ListF() const { return m_descriptions; }

private:
    QStringList m_numbers, m_descriptions;
    QHash<QString, int> m_first;
};

// "Диагностика БД": reads the cards and hands the report's lines to
// `showList`. False when there is no user type of own staff (with its
// information shown) or the reading failed (its error shown). The progress
// stands full, with no item, while the list shows, and ends after it.
bool runDiagnosis(db::Database& database, IMessages& messages,
                  const std::function<void(const QStringList&)>& showList, const Progress& progress = {});

// "Перенос фотографий": one transaction; the large photo when it holds a
// picture, else the small one, else no row. The progress: the status text,
// a step a person, the end.
bool transferPhotos(db::Database& database, IMessages& messages, const Progress& progress = {});

} // namespace firstrun
