/*
 * Shows the matches found by a black-list check in a table and returns the operator's decision to
 * go on or stop. A small read-only model holds the matches and supplies the cells, while
 * FoundFrame receives the texts and sizes. asking wraps the window in a function, so the code that
 * runs the check needs no knowledge of the dialog.
 */
#include "visitors/blacklist/TFFInBlack.h"

#include <QAbstractTableModel>
#include <QPushButton>

namespace
{

class HitsModel : public QAbstractTableModel
{
public:
    // Takes the list by value and moves it in, so the model keeps its own hits independently of
    // the caller's list.
    HitsModel(QList<TDMBuro::BlackListHit> hits, QObject* parent)
        : QAbstractTableModel(parent), m_hits(std::move(hits))
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A valid parent means a cell, and cells of a flat table have no children.
        return parent.isValid() ? 0 : static_cast<int>(m_hits.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const TDMBuro::BlackListHit& h = m_hits.at(index.row());
        // The order of the cases must match the titles in headerData and the count of 7 in
        // columnCount; the stretched column 4 is the reason.
        switch (index.column()) {
        case 0:
            return h.FIO();
        case 1:
            return h.PASSPORT;
        case 2:
            return h.N_ORG;
        case 3:
            return h.JOB;
        case 4:
            return h.COMMENT;
        case 5:
            // A hit without a date shows an empty cell.
            return h.DT.isNull() ? QVariant() : QVariant(h.DT.toString(QStringLiteral("dd.MM.yyyy")));
        default:
            return h.NICKNAME;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const titles[] = {"ФИО",     "Паспортные данные", "Организация",      "Должность",
                                             "Причина", "Дата занесения",    "Выполнил оператор"};
        // The bounds test protects the array access; other sections and roles fall back to the
        // base class.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 7)
            return QString::fromUtf8(titles[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QList<TDMBuro::BlackListHit> m_hits;
};

} // namespace

TFFInBlack::TFFInBlack(const QList<TDMBuro::BlackListHit>& hits, QWidget* parent)
    : FoundFrame({.title = QStringLiteral("Проверка по \"чёрному списку\""),
                  .note = QStringLiteral("    Внимание! В чёрном списке найдены следующие данные:"),
                  // Enter goes on with nothing: going on despite a hit takes the button.
                  .ok = QStringLiteral("Продолжить операцию"),
                  .cancel = QStringLiteral("Отменить операцию"),
                  .stretchColumn = 4,
                  .minWidth = 900,
                  .height = 320},
                 new HitsModel(hits, nullptr), parent)
{
    connect(BBOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::reject);
}

blacklist::HitWindow TFFInBlack::asking(QWidget* parent, const QString& caption)
{
    // The caption is captured by value and outlives this call, but parent is only a pointer and
    // must still exist when the function runs.
    return [parent, caption](const QList<TDMBuro::BlackListHit>& hits) {
        TFFInBlack window(hits, parent);
        if (!caption.isEmpty())
            window.setWindowTitle(caption);
        return window.exec() == QDialog::Accepted;
    };
}
