/*
 * Reads, checks and writes the department and profession books with one set of functions, the Book
 * argument picking the statement, the length limit and the wording. A row from readRows holds its
 * texts twice, as shown and as stored; checkRow works on the shown ones, and updateRow weighs both
 * when it binds them. The functions that take a transaction run no commit, so the caller decides
 * when their writes take effect together.
 */
#include "core/org/orgbooks.h"

#include "shared/fieldtext.h"

namespace orgbooks
{

namespace
{

QVariant dateValue(const QDate& d)
{
    // A missing date is an invalid QDate in Row; it is bound as a null value so that the column
    // becomes NULL.
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant plantValue(const std::optional<int>& p)
{
    return p ? QVariant(*p) : QVariant();
}

bool isDep(Book book)
{
    return book == Book::Department;
}

} // namespace

QList<Row> readRows(db::Transaction& tr, Book book)
{
    QList<Row> rows;
    db::Query q(tr, QString::fromUtf8(isDep(book) ? sql::QDep : sql::QJob));
    q.exec();
    while (q.next()) {
        Row r;
        r.key = q.value(0).toInt();
        // The texts as the grid shows them; the stored ones kept beside.
        r.name = fieldtext::shownInField(q.value(1).toString());
        r.fullName = fieldtext::shownInField(q.value(2).toString());
        r.cypher = fieldtext::shownInField(q.value(3).toString());
        r.stored = {{QStringLiteral("NAME"), q.value(1)},
                    {QStringLiteral("FULL_NAME"), q.value(2)},
                    {QStringLiteral("CYPHER"), q.value(3)}};
        // A NULL column ends up as an invalid QDate here, which dateValue turns back into NULL on
        // writing.
        r.dateStart = q.value(4).toDateTime().date();
        r.dateEnd = q.value(5).toDateTime().date();
        // The null test keeps a row without an enterprise apart from one with enterprise 0, since
        // toInt gives 0 for both; moves relies on that difference.
        if (!q.isNull(6))
            r.plantId = q.value(6).toInt();
        rows.append(r);
    }
    return rows;
}

int newKey(db::Database& database)
{
    return int(database.genId(QStringLiteral("GEN_DEPJOB")));
}

QString checkRow(Book book, Row& row)
{
    // A name of blanks alone is refused too, but trimming serves only this test and the row keeps
    // its text.
    if (row.name.trimmed().isEmpty())
        return isDep(book) ? QStringLiteral("Краткое наименование подразделения не может быть пустым!")
                           : QStringLiteral("Краткое наименование должности не может быть пустым!");
    // The texts go in by pointer so that the check can alter them in the row itself. Only the full
    // name's limit depends on the book: 255 for a department, 100 for a profession.
    return fieldtext::check({{QStringLiteral("Краткое наименование"), &row.name, len::Name},
                             {QStringLiteral("Полное наименование"), &row.fullName,
                              isDep(book) ? len::DepFullName : len::JobFullName},
                             {QStringLiteral("Код"), &row.cypher, len::Cypher}});
}

void completeRow(Row& row)
{
    if (row.fullName.isEmpty())
        row.fullName = row.name;
}

void insertRow(db::Transaction& tr, Book book, const Row& row)
{
    db::Query q(tr, QString::fromUtf8(isDep(book) ? sql::InsDep : sql::InsJob));
    // The values follow the statement's column order, in which the full name comes before the
    // short one.
    q.exec({row.key, row.fullName, row.name, row.cypher, dateValue(row.dateStart), dateValue(row.dateEnd),
            plantValue(row.plantId)});
}

bool moves(std::optional<int> oldPlant, std::optional<int> newPlant)
{
    return oldPlant != newPlant;
}

QString moveMessage(const QString& name)
{
    return QStringLiteral("ВНИМАНИЕ! Подразделение ") + name +
           QStringLiteral(" переведено в другое предприятие.\rВсе сотрудники этого подразделения будут "
                          "переведены в то же предприятие.");
}

bool updateRow(db::Transaction& tr, Book book, const Row& row, std::optional<int> oldPlant)
{
    db::Query q(tr, QString::fromUtf8(isDep(book) ? sql::UpdDep : sql::UpdJob));
    // The column name is the key into row.stored, so it must match the names readRows files the
    // texts under.
    const auto text = [&](const char* column, const QString& typed) {
        return fieldtext::keptOr(row.stored, QLatin1String(column), typed);
    };
    q.exec({text("FULL_NAME", row.fullName), text("NAME", row.name), text("CYPHER", row.cypher),
            dateValue(row.dateStart), dateValue(row.dateEnd), plantValue(row.plantId), row.key});
    // The row is already updated here, so oldPlant has to come from the caller, taken before the
    // edit.
    if (!isDep(book) || !moves(oldPlant, row.plantId))
        return false;
    db::Query pers(tr, QString::fromUtf8(sql::QUpdPers));
    // Employees of a department left without an enterprise get 0, while the department row gets
    // NULL: a move from 3 to none binds 0 here and null above.
    pers.exec({row.plantId.value_or(0), row.key});
    return true;
}

DeleteResult deleteRow(db::Transaction& tr, Book book, int key)
{
    db::Query ch(tr, QString::fromUtf8(isDep(book) ? sql::QChDep : sql::QChJob));
    // A null scalar means that no history row refers to the key; otherwise the function returns
    // before anything is deleted.
    if (!ch.scalar({key}).isNull())
        return DeleteResult::HasHistory;
    ch.close();
    if (isDep(book)) {
        db::Query str(tr, QString::fromUtf8(sql::QDelStr));
        // The key is bound twice, once for CHILD_ID and once for PARENT_ID.
        str.exec({key, key});
    }
    db::Query del(tr, QString::fromUtf8(isDep(book) ? sql::DelDep : sql::DelJob));
    del.exec({key});
    return DeleteResult::Deleted;
}

int copyName(db::Transaction& tr, Book book, int key, const QString& name)
{
    db::Query q(tr, QString::fromUtf8(isDep(book) ? sql::QUpdKDep : sql::QUpdKJob));
    q.exec({name, key});
    return q.rowsAffected();
}

int findFrom(const QStringList& texts, const QString& text, int from)
{
    // Stored names are composed: so is what is looked for.
    const QString wanted = fieldtext::composed(text);
    // A negative start is raised to 0, and one past the end skips the loop and gives -1. The
    // search doesn't wrap round to the top.
    for (int i = std::max(0, from); i < texts.size(); ++i)
        if (texts.at(i).startsWith(wanted, Qt::CaseInsensitive))
            return i;
    return -1;
}

QString deleteQuestion(Book book)
{
    return isDep(book) ? QStringLiteral("Удалить подразделение?") : QStringLiteral("Удалить должность?");
}

QString copyQuestion(Book book, const QString& name)
{
    const QChar q = QLatin1Char('"');
    return isDep(book) ? QStringLiteral("Произвести изменение наименования подразделения ") + q + name + q +
                             QStringLiteral(" в выданных карточках его сотрудников?")
                       : QStringLiteral("Произвести изменение наименования должности ") + q + name + q +
                             QStringLiteral(" в выданных карточках сотрудников?");
}

QString copyDone(int count)
{
    return QStringLiteral("Выполнено. Число обновленных карточек: ") + QString::number(count) +
           QStringLiteral(".");
}

} // namespace orgbooks
