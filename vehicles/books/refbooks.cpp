/*
 * Describes five reference books as constant data and holds the rules for their rows. Each book
 * function hands out one table with its columns, captions and kinds, and the queries that refuse a
 * delete, each paired with the text to show and taking the record's code as its parameter. The
 * search half works on rows already in memory: one test decides a single row, the finder walks the
 * list with it, and the message functions answer for the same criterion. Only the list of makes
 * opens a transaction.
 */
#include "vehicles/books/refbooks.h"

#include "shared/db.h"
#include "visitors/TDMBuro.h"

namespace refbooks
{

namespace
{

const QString journalIE =
    QStringLiteral("Найдены дочерние записи в журнале ввоза-вывоза ТМЦ! Удаление не возможно.");

} // namespace

// Like the other books, the table is a function-local static: built on the first call, with later
// calls returning a reference to that same object. It names the same generator as autoBook,
// GEN_AUTO.
const vbook::Table& modelBook()
{
    static const vbook::Table t{
        "MODEL_BOOK",
        "GEN_AUTO",
        {{"NAME", QStringLiteral("Наименование"), vbook::Kind::Text, 64, true}},
        "NAME",
        {{"select CODE from AUTO_BOOK where COD_MOD=?",
          QStringLiteral("Найдены дочерние записи в справочнике автомобилей! Удаление не возможно.")},
         {"select CODE from IMP_EXP_FREIGHT where COD_MOD=?", journalIE}}};
    return t;
}

// The delete query looks at the vehicle's own row rather than at a child table: it returns that
// row when CLI_N is set, so a filled CLI_N is what refuses the delete. CLI_N and BLACK_LIST are
// declared Hidden and therefore carry no caption.
const vbook::Table& autoBook()
{
    static const vbook::Table t{
        "AUTO_BOOK",
        "GEN_AUTO",
        {{"NUM", QStringLiteral("Гос. номер"), vbook::Kind::Text, 20},
         {"COD_MOD", QStringLiteral("Марка автомобиля"), vbook::Kind::Key},
         {"FIO_OWN", QStringLiteral("Владелец"), vbook::Kind::Text, 180},
         {"TP", QStringLiteral("Тип автомобиля"), vbook::Kind::CharKey},
         {"F_NAME", QStringLiteral("Водитель\nФамилия"), vbook::Kind::Text, 64},
         {"S_NAME", QStringLiteral("Водитель\nИмя"), vbook::Kind::Text, 64},
         {"M_NAME", QStringLiteral("Водитель\nОтчество"), vbook::Kind::Text, 64},
         {"PASSPORT", QStringLiteral("Водитель\nПаспортные данные"), vbook::Kind::Text, 100},
         {"CLI_N", QString(), vbook::Kind::Hidden},
         {"BLACK_LIST", QString(), vbook::Kind::Hidden}},
        "NUM",
        {{"select CODE from AUTO_BOOK where CODE=? and CLI_N is not null",
          QStringLiteral("Найдены дочерние записи в списке транспортных карт! Удаление не возможно.")}}};
    return t;
}

const vbook::Table& tpDocBook()
{
    static const vbook::Table t{"TYPE_DOC",
                                "GEN_TDOC",
                                {{"NAME", QStringLiteral("Наименование"), vbook::Kind::Text, 64, true}},
                                "NAME",
                                {{"select CODE from IMP_EXP_FREIGHT where COD_TYPE=?", journalIE}}};
    return t;
}

// The order of the two queries matters for the text: the pass journal comes before the goods
// journal.
const vbook::Table& partnersBook()
{
    static const vbook::Table t{
        "PARTNERS_BOOK",
        "GEN_PARTNERS",
        {{"NAME", QStringLiteral("Наименование"), vbook::Kind::Text, 64, true},
         {"FULL_NAME", QStringLiteral("Полное наименование"), vbook::Kind::Text, 255},
         {"ADDRESS", QStringLiteral("Адрес"), vbook::Kind::Text, 255},
         {"EDRPO", QStringLiteral("Код ЕДРПОУ"), vbook::Kind::Text, 25},
         {"PHONES", QStringLiteral("Телефоны"), vbook::Kind::Text, 255},
         {"RS", QStringLiteral("Расчетный счет"), vbook::Kind::Text, 30},
         {"MFO", QStringLiteral("МФО"), vbook::Kind::Text, 12},
         {"NDS", QStringLiteral("№ свидетельства плательщика НДС"), vbook::Kind::Text, 30},
         {"BANK", QStringLiteral("Наименование банка"), vbook::Kind::Text, 100},
         {"COMM", QStringLiteral("Примечание"), vbook::Kind::Text, 255}},
        "NAME",
        {{"select CODE from CARDLOG_AUTO where COD_PART=?",
          QStringLiteral(
              "Найдены дочерние записи в журнале выдачи транспортных пропусков! Удаление не возможно.")},
         {"select CODE from IMP_EXP_FREIGHT where COD_PART=?", journalIE}}};
    return t;
}

// The only book here that gives a delete question of its own, as the last value of its table. Its
// reference query selects COD_KPP, the column that ties a scheme's link row to a checkpoint.
const vbook::Table& kppBook()
{
    static const vbook::Table t{
        "KPP",
        "GEN_KPP",
        {{"COMP", QStringLiteral("Имя компьютера"), vbook::Kind::Text, 50, true},
         {"NUM", QStringLiteral("Название КПП"), vbook::Kind::Text, 50}},
        "COMP",
        {{"select COD_KPP from SCHEME_KPP_STR where COD_KPP=?",
          QStringLiteral("Найдены дочерние записи в справочнике \"Схемы проезда\"! Удаление не возможно.")}},
        QStringLiteral("Удалить КПП из справочника?")};
    return t;
}

QList<std::pair<int, QString>> models(db::Database& database)
{
    QList<std::pair<int, QString>> out;
    db::Transaction tr(database, db::Transaction::ReadOnly);
    // The pairs keep the order in which TDMBuro::models returns them, code first and name second.
    for (const TDMBuro::CodeName& m : TDMBuro::models(tr))
        out.append({m.CODE, m.NAME});
    tr.commit();
    return out;
}

// The keys are plain ints here, while autoBook declares the TP column they belong to as CharKey,
// not Key.
QList<std::pair<int, QString>> autoKinds()
{
    return {{0, QStringLiteral("частный автомобиль")}, {1, QStringLiteral("автомобиль организации")}};
}

// For example, "аа 12-34 вс" becomes "АА1234ВС". Latin and Cyrillic letters that look alike stay
// different characters, as nothing is transliterated.
QString normalizePlate(const QString& plate)
{
    QString out;
    // Upper-casing comes before the range tests, which know capitals only; without it lower-case
    // letters would be dropped.
    for (QChar c : plate.toUpper()) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'А' && u <= u'Я'))
            out += c;
    }
    return out;
}

bool plateCharAccepted(QChar c)
{
    const char16_t u = c.unicode();
    // Cyrillic А-Я and а-я lie next to each other in Unicode, so one range covers both cases.
    // Latin needs two, since punctuation stands between Z and a.
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') ||
           (u >= u'А' && u <= u'я');
}

// Both arguments may be shown to the user afterwards: the name is never changed, but the full name
// may be filled in place. An empty result means the row is accepted.
QString checkPartner(QString& name, QString& fullName)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Укажите наименование организации!");
    // Reached only with a non-blank name, so the copy can't be blank. The name is copied as typed,
    // outer blanks included.
    if (fullName.trimmed().isEmpty())
        fullName = name;
    return {};
}

// An empty text is contained in any plate, so it has to be refused before a search;
// emptySearchText supplies the refusal.
bool matches(const AutoRow& r, Criterion criterion, const QString& text)
{
    switch (criterion) {
    case Criterion::Plate:
        return r.num.contains(text, Qt::CaseInsensitive);
    case Criterion::Owner:
        return r.owner.startsWith(text, Qt::CaseInsensitive);
    // Driver leaves the switch for the final return, which also gives the function a result on
    // every path.
    case Criterion::Driver:
        break;
    }
    return r.driver.startsWith(text, Qt::CaseInsensitive);
}

std::optional<int> findAuto(const QList<AutoRow>& rows, Criterion criterion, const QString& text, int from)
{
    // A negative start counts as 0, and a start past the end finds nothing. With matches at rows 2
    // and 5, starting at 0 gives 2, at 3 gives 5 and at 6 none, so passing the last hit plus one
    // continues the search.
    for (int i = std::max(0, from); i < rows.size(); ++i)
        if (matches(rows[i], criterion, text))
            return i;
    return std::nullopt;
}

QString emptySearchText(Criterion criterion)
{
    switch (criterion) {
    case Criterion::Plate:
        return QStringLiteral("Укажите номер транспортного средства!");
    case Criterion::Owner:
        return QStringLiteral("Укажите владельца транспортного средства!");
    case Criterion::Driver:
        break;
    }
    return QStringLiteral("Укажите фамилию водителя!");
}

QString notFoundText(Criterion criterion)
{
    switch (criterion) {
    case Criterion::Plate:
        return QStringLiteral("Автомобиль с таким номером не найден!");
    case Criterion::Owner:
        return QStringLiteral("Владелец не найден!");
    case Criterion::Driver:
        break;
    }
    return QStringLiteral("Водитель не найден!");
}

QString searchEndText()
{
    return QStringLiteral("Поиск закончен!");
}

} // namespace refbooks
