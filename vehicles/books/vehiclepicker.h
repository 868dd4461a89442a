#pragma once
// The vehicle book as the vehicle windows pick from it (the card editor,
// the desk's paper and card tabs): "автоматический поиск" and the grid of
// the book's vehicles, whose shown rows follow the plate, owner, surname
// and make typed (prefixes, any case). The window lays the two out and
// fills its boxes from the chosen row.

#include "visitors/TDMBuro.h"

#include <QObject>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace db
{
class Database;
}

class VehiclePicker : public QObject
{
public:
    struct Options {
        const char* gridName = "DBGridAuto";
        const char* findName = "";
        // Black-listed vehicles in red.
        bool markListed = false;
        bool stretchLast = false;
        // The search unticked shows every row and ticking it filters again;
        // otherwise the rows stay as they were.
        bool untickedShowsAll = false;
    };
    VehiclePicker(QWidget* parent, const Options& options);

    QCheckBox* find;
    QTableWidget* grid;

    // The boxes the rows follow.
    void follow(QLineEdit* plate, QLineEdit* owner, QLineEdit* surname, QComboBox* model);
    // The book read again (throws what the database threw) and shown.
    void fill(db::Database& database);
    void show(const QList<TDMBuro::AutoRow>& rows);
    void filter();
    // Every row shown, the search left as it is.
    void showAll();
    // The row chosen in the grid, if shown.
    std::optional<TDMBuro::AutoRow> current() const;
    // The grid row of a vehicle; -1 when the book has none.
    int rowOf(int vehicle) const;
    // The codes of the rows shown.
    QList<int> shownCodes() const;

private:
    Options m_options;
    QList<TDMBuro::AutoRow> m_rows;
    QLineEdit* m_plate = nullptr;
    QLineEdit* m_owner = nullptr;
    QLineEdit* m_surname = nullptr;
    QComboBox* m_model = nullptr;
};
