#pragma once
// "Справочник КПП": one checkpoint a computer. "Поиск компьютера в сети"
// offers the network's computers (the picker is walked once and kept while
// the book is open); the chosen name goes into the row under edit, or into
// a new row.

#include "vehicles/books/bookdialog.h"

#include <functional>

class QToolButton;
class TFNetComp;

namespace netbrowse
{
class INetBrowser;
}

class TFKpp : public BookDialog
{
    Q_OBJECT
public:
    TFKpp(db::Database& database, IMessages& messages, IErrorReporter& errors,
          netbrowse::INetBrowser& browser, QWidget* parent = nullptr);
    ~TFKpp() override;

    QToolButton* SBNet; // "Поиск компьютера в сети"
    void SBNetClick();
    // The picker's modal run; tests replace it.
    std::function<int(TFNetComp&)> execNetComp;

private:
    void updateCommands() override;

    netbrowse::INetBrowser& m_browser;
    TFNetComp* m_net = nullptr;
};
