#pragma once
// The dialog "Изменение номера прпуска": a new pass number for a person (UID)
// of card type Tp; "Записать" accepts it when it carries the type's prefix
// and nobody else holds it (UID 0: the guest-card editor, no such look-up),
// and hands it back in NM. A refusal keeps the dialog open with the text.

#include <QDialog>

#include <functional>
#include <optional>

class IMessages;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db
{
class Database;
}

class TFNewNumP : public QDialog
{
    Q_OBJECT
public:
    TFNewNumP(db::Database& database, IMessages& messages, QWidget* parent = nullptr);

    int UID = 0;
    int Tp = 0;
    QString NM;

    QLabel* LWarning;
    QLabel* LNum;
    QLineEdit* ENumProp;
    QPushButton* BBSave;
    QPushButton* BBCancel;

    void BBSaveClick();

private:
    db::Database& m_db;
    IMessages& m_messages;
};

// The contract of the dialog for its callers: the accepted number, or none
// when the operator cancelled. run replaces the modal run in tests.
std::optional<QString> askPassNumber(
    QWidget* owner, db::Database& database, IMessages& messages, int uid, int tp, const QString& current,
    const std::function<int(TFNewNumP&)>& run = [](TFNewNumP& d) { return d.exec(); });
