/*
 * Builds a small set of linked rows for tests and reads query results back as plain ids. The fill
 * function writes the lookup rows first and the people last, so the ids a person carries refer to
 * rows already inserted. A test fills its database once, then passes a select to ids and compares
 * the returned list with the ids it expects. The ids are fixed numbers, so a change to one row can
 * alter what such a comparison should give.
 */
#pragma once
// The people the employee list tests read: staff and outside employees of
// two enterprises, every card status, a black-listed person and a name
// with an apostrophe.

#include "core/coresupport.h"

#include <QDate>
#include <QDateTime>

namespace listtest
{

inline QVariant day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// The initialisers in fill are positional, so a new or moved field must be matched in each row
// there. QVariant fields can be null; the text fields cannot, and "" is bound as an empty string.
struct Person {
    int id;
    const char* indication;
    const char* f;
    const char* s;
    // A plain int, so a person without a plant carries 0, an id that fill gives to no plant.
    int plant;
    QVariant dep;
    QVariant org;
    QVariant prof;
    const char* job;
    const char* tabn;
    const char* num;
    int kind;
    const char* wPhone;
    // Matches CLITAB.N for people who hold a card, and is null for the others.
    QVariant cliN;
    // Null for person 4 but 0 for person 5, so both forms occur among people without a card.
    QVariant sts;
    QVariant got;
    QVariant black;
};

// Adds the organisation, the cards and the people.
inline void fill(db::Database& d)
{
    const QVariant none;
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (5, 'Завод', 1)"));
    d.execute(QStringLiteral("insert into PLANTS (PLANT_ID, NAME, FIRM_ID) values (7, 'Фабрика', 1)"));
    for (const auto& [code, name, plant] : {std::tuple{10, "Цех", 5}, std::tuple{11, "Участок", 5},
                                            std::tuple{12, "Бригада", 5}, std::tuple{20, "Склад", 7}})
        d.execute(
            QStringLiteral("insert into DEPARTMENT (CODE, NAME, FULL_NAME, PLANT_ID) values (?, ?, ?, ?)"),
            {code, QString::fromUtf8(name), QString::fromUtf8(name), plant});
    // Departments 10, 11 and 12 form a chain, while 20 stands alone; parent 0 marks a top level.
    // Walking down from 10 therefore reaches persons 1, 2 and 3, but not 6.
    for (const auto& [child, parent] :
         {std::pair{10, 0}, std::pair{11, 10}, std::pair{12, 11}, std::pair{20, 0}})
        d.execute(QStringLiteral("insert into STRUCTURE (CHILD_ID, PARENT_ID, POS) values (?, ?, 0)"),
                  {child, parent});
    d.execute(QStringLiteral("insert into PROFESSION (PROFESSION_ID, NAME) values (30, 'Слесарь')"));
    d.execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (100, 'Подрядчик')"));
    d.execute(QStringLiteral("insert into AlienOrg (ORG_ID, NAME) values (101, 'Арендатор')"));
    d.execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (1, 'Сотрудник', '1')"));
    d.execute(QStringLiteral(
        "insert into CLITYPES (CLI_KIND, KIND_OPIS, INDICATION) values (2, 'Подрядчик', '0')"));
    // NUM_KD is the code as eight upper-case hex digits padded with zeros: 0x1A2B becomes
    // 00001A2B.
    for (const auto& [n, code, level] : {std::tuple{1, 0x1A2B, 5}, std::tuple{2, 0xFF00, 7},
                                         std::tuple{3, 0x33, 32}, std::tuple{6, 0x66, 4}})
        d.execute(QStringLiteral("insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, CLI_KIND) "
                                 "values (?, ?, ?, 'Владелец', ?, 1)"),
                  {n, code, QStringLiteral("%1").arg(code, 8, 16, QChar(u'0')).toUpper(), level});
    const Person people[] = {
        {1, "1", "Иванов", "Иван", 5, 10, none, 30, "", "T001", "", 1, "111", 1, 1, day(2024, 1, 10), none},
        {2, "1", "Петров", "Петр", 5, 11, none, 30, "", "T002", "", 1, "222", 2, 2, day(2024, 2, 15), none},
        {3, "1", "О'Брайен", "Джон", 0, 12, none, none, "", "T'03", "", 1, "333", 3, 3, day(2024, 3, 20),
         none},
        {4, "0", "Сидоров", "Сидор", 0, none, 100, none, "Монтажник", "", "N004", 2, "444", none, none, none,
         none},
        {5, "0", "Козлов", "Кирилл", 5, none, 101, none, "Охранник", "", "N005", 2, "555", none, 0, none,
         "1"},
        {6, "1", "Жуков", "Георгий", 7, 20, none, none, "", "0042", "", 1, "666", 6, 1, day(2024, 4, 1),
         none},
    };
    // Values are bound, not pasted into the SQL, so the apostrophes in person 3 need no escaping
    // and 0042 keeps its zeros.
    for (const Person& p : people)
        d.execute(
            QStringLiteral("insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, PLANT_ID, "
                           "DEPARTMENT_ID, ORG_ID, PROFESSION_ID, JOB, TABN, NUM, CLI_KIND, W_PHONE, CLI_N, "
                           "CARD_STS, GettingDATE, BLACK_LIST) "
                           "values (?, ?, ?, ?, 'Отчество', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {p.id, QString::fromUtf8(p.indication), QString::fromUtf8(p.f), QString::fromUtf8(p.s), p.plant,
             p.dep, p.org, p.prof, QString::fromUtf8(p.job), QString::fromUtf8(p.tabn),
             QString::fromUtf8(p.num), p.kind, QString::fromUtf8(p.wPhone), p.cliN, p.sts, p.got, p.black});
}

// USER_IDs of a statement's rows, in order.
inline QList<int> ids(db::Database& d, const QString& sql, const QVariantList& params = {})
{
    QList<int> out;
    db::Transaction tr(d, db::Transaction::ReadOnly);
    // The statement becomes a subquery, so it must expose a USER_ID column and have no closing
    // semicolon.
    for (const QVariantList& row :
         db::selectAll(tr, QStringLiteral("select USER_ID from (%1)").arg(sql), params))
        out << row.value(0).toInt();
    tr.commit();
    // Sorting by id discards the statement's own row order, so an ORDER BY cannot be checked
    // through this function; duplicates stay.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace listtest
