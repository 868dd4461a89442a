#pragma once
// The first-run tool's user-types editor: every ACS user type with its
// name and the pass office's use of it (the workstation's grid without the
// prefix).

#include <QDialog>

class IMessages;
class QComboBox;
class QPushButton;
class QTableWidget;
class UserTypesGrid;

namespace db
{
class Database;
}

namespace firstrun
{

class TFFactors : public QDialog
{
    Q_OBJECT
public:
    TFFactors(db::Database& database, IMessages& messages, QWidget* parent = nullptr);

    enum Column { ColName = 0, ColKind = 1 };

    UserTypesGrid* Grid;
    QTableWidget* GridTp;
    QPushButton* BBInsert;
    QPushButton* BBDelete;
    QPushButton* BBSave;
    QPushButton* BBClose;

    // Reads the list again; unsaved edits are dropped.
    void openList();
    // Adds an empty row to be filled in and saved.
    void insertRow();
    // Deletes the current row after "Удалить запись?".
    void deleteCurrent();
    // Posts the edited or inserted rows; false when one was refused.
    bool post();

    QComboBox* kindBox(int row) const;
    int cliKind(int row) const; // 0 for a row not saved yet
    bool isDirty(int row) const;

    // "Выход", Escape and closing ask to post a type typed and not posted.
    void reject() override;
};

} // namespace firstrun
