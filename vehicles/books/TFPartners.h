#pragma once
// "Справочник контрагентов": the partners, with the search by short name;
// a partner needs a name, and gets it as its full name when that is empty.
// A picker whose CP is the chosen CODE (0 when none). Its place on the
// screen is kept in the settings file ([FPartners]).

#include "vehicles/books/bookdialog.h"

#include <functional>

class IniFile;
class QComboBox;
class QLineEdit;

class TFPartners : public BookDialog
{
    Q_OBJECT
public:
    // ini: the settings file; none keeps no place.
    TFPartners(db::Database& database, IMessages& messages, IErrorReporter& errors, IniFile* ini,
               QWidget* parent = nullptr);
    int CP() const { return chosen(); }
    // The book opened from a vehicle window, run by exec; then the
    // window's partner boxes read it again, each keeping its choice (a
    // failure reported), and target takes the partner chosen.
    static void pick(db::Database& database, IMessages& messages, IErrorReporter& errors, IniFile* ini,
                     QWidget* parent, const std::function<int(QDialog&)>& exec,
                     const QList<QComboBox*>& partnerBoxes, QComboBox* target);

    QLineEdit* EFind; // "Поиск по краткому наименованию:"

protected:
    QString checkRow(vbook::Row& row) override;
    void done(int result) override;

private:
    IniFile* m_ini;
};
