#pragma once
// "Выдача гостевых карт по заявке": the guest-card issue desk that works
// from the visitors' pass requests. The window gathers its inputs and calls
// guestdesk.h (the card's look-up, the issue), paperpass.h (the paper pass)
// and requestlist.h (the list's statement and filter); the dialogs it opens
// are members a test replaces.

#include "visitors/desk/guestdeskwindow.h"
#include "visitors/desk/requestlist.h"
#include "visitors/listframe.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QTableView;
class QTimer;

// The request grid: "ФИО", "Организация", "с", "по", "Паспорт",
// "Заявитель", "Комментарий", "Многоразовая"; multi-use rows bold. The
// applier's names are read with the list.
class GuestRequestModel : public QueryListModel
{
    Q_OBJECT
public:
    explicit GuestRequestModel(QueryModel* source, QObject* parent = nullptr);

    // The columns stand before the first list, so the widths set on
    // building hold.
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

class TFVRequest : public GuestDeskWindow
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 132;
    TFVRequest(Env env, QWidget* parent = nullptr);
    ~TFVRequest() override;

    // The request editor over request n: true when it was saved.
    std::function<bool(int n)> editRequest;

    QLineEdit* EComm;
    DateField* DZ1;
    DateField* DZ2;
    QTimer* Timer2;

    // The list and what the desk holds.
    GuestRequestModel& grid() const { return *m_model; }
    int currentN() const;
    int LGuest() const { return m_shown.held.held() ? m_shown.held.level.value_or(0) : 25; }

    void openList();
    void refresh(); // Timer2
    void moveToN(int n);
    void applyFilter();
    void BBGetClick() override;
    void BBImitClick() override;
    void BBFillClick() override;
    void BBClearClick() override;
    void editCurrent(); // double click

protected:
    void pauseDesk() override;
    void resumeDesk() override;
    void afterRound(bool issued) override;
    void closing() override;

private:
    void build();
    // What the desk's boxes hold of the visitor and the pass's end.
    guestdesk::Typed typed() const;
    std::optional<guestdesk::Request> currentRequest();

    bool m_fVis = false;
    bool m_fCli = false;
    bool m_fEdit = false;
    GuestRequestModel* m_model = nullptr;
    bool m_ready = false; // the opening steps are done
};
