#pragma once
// The user-types grid with its navigator, shared by the first-run tool and
// the workstation's "Параметры": one row a CLITYPES type with "Тип",
// "Использовать" (the UserKind pick list) and, where shown, "Префикс". An
// edited row is posted when the current row leaves it or on post(); each
// post and delete commits at once. A delete asks "Удалить запись?"; a type
// still on cards or people is not deleted.

#include "shared/fieldtext.h"

#include <QWidget>

class IMessages;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace db
{
class Database;
}

class UserTypesGrid : public QWidget
{
    Q_OBJECT
public:
    struct Options {
        bool showPrefix = true;
        // Re-reads the list after an insert, so the new row shows in order.
        bool reopenAfterInsert = true;
    };
    UserTypesGrid(db::Database& database, IMessages& messages, Options options, QWidget* parent = nullptr);

    enum Column { ColName = 0, ColKind = 1, ColPrefix = 2 };

    QTableWidget* GridTp;
    QPushButton* BBInsert;
    QPushButton* BBDelete;

    // Reads the list again; unsaved edits are dropped.
    void openList();
    // Adds an empty row to be filled in and posted.
    void insertRow();
    // Deletes the current row after "Удалить запись?".
    void deleteCurrent();
    // Posts the edited or inserted rows, a name still open in its cell
    // included; false when one was refused.
    bool post();
    // A row typed and not posted.
    bool edited() const;
    // Before the window closes: a name still open in its cell is taken, and
    // edited rows are posted on "Да" to "Сохранить изменения?" ("Нет" drops
    // them); false when a post was refused (the window stays).
    bool leave();

    QComboBox* kindBox(int row) const;
    int cliKind(int row) const; // 0 for a row not saved yet
    bool isDirty(int row) const;

signals:
    // After a row was posted (inserted: it was new) or deleted.
    void posted(bool inserted);

private:
    void addRow(int cliKind, const QString& name, const QString& indication, const QString& prefix,
                const fieldtext::Kept& stored = {});
    void setDirty(int row, bool dirty);
    bool postRow(int row);
    int rowOf(const QWidget* cellWidget) const;

    db::Database& m_db;
    IMessages& m_messages;
    Options m_options;
    bool m_filling = false;
};
