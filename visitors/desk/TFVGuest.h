#pragma once
// "Выдача гостевых карт по списку": the guest-card issue desk that works from
// the register of regular visitors. The window gathers its inputs and calls
// listdesk.h (the issue and the paper pass with the visitor registered or
// updated on the way), listvisitor.h (the list's statement) and guestdesk.h
// (the card's look-up); the dialogs it opens are members a test replaces.

#include "shared/lineinput.h"
#include "visitors/desk/guestdeskwindow.h"
#include "visitors/desk/listdesk.h"

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;

class TFVGuest : public GuestDeskWindow
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 134;
    TFVGuest(Env env, QWidget* parent = nullptr);
    ~TFVGuest() override;

    // TFFindVis over the similar visitors.
    listvisitor::FindWindow findVis;
    // The department picker: the department chosen (CdDep, NDep), none when
    // cancelled.
    std::function<std::optional<std::pair<int, QString>>()> findDep;

    QLineEdit* REComm;
    QComboBox* ComboFio;
    QComboBox* ComboWT;
    QCheckBox* ChFind;

    QueryModel& list() const { return *m_source; }
    bool FAdd() const { return m_context.canAdd; }
    QString NGuest() const { return m_context.nGuest; }

    void openList();
    void applyFilter();
    void BBGetClick() override;
    void BBImitClick() override;
    void BBFillClick() override;
    void BBClearClick() override;
    void SBFindClick();
    void ComboFioChange();

protected:
    void afterRound(bool issued) override;
    void closing() override;

private:
    void build();
    listdesk::Typed typed() const;
    void takeBack(const listdesk::Typed& typed);
    // With no enterprise shown, the operator's own: the one whose guest
    // mask the card gets, so doors, journal and register agree.
    void showOwnPlant();
    int plant() const;

    listdesk::Context m_context;
    // The register row F7 filled the form from, and its texts as loaded.
    int m_loadedN = 0;
    lineinput::LoadedTexts m_loaded;
};
