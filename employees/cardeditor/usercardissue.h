#pragma once
// "Выдать карту" of the employee card editor: the issue run on the editor's
// fields and state (usercard::Editor), and the card it hands back to show
// (the stored state when the issue failed). The window owns the reader
// group and the dialogs; this helper touches no widget.

#include "core/cardchange/carddesk.h"
#include "employees/cardeditor/cardissue.h"
#include "employees/cardeditor/usercard.h"

// The person as the editor's fields show them, split by staff and outside
// employee; no door list.
cardissue::IssuePerson editorPerson(const usercard::Fields& f, const usercard::State& s);

class UserCardIssue
{
public:
    UserCardIssue(usercard::Editor& editor, CardDesk desk, cardissue::IssueQuestions& questions);

    // BBGetClick: the issue on the editor's fields.
    void BBGetClick();

    // The person as the issue reads it: the door list when changed by hand.
    cardissue::IssuePerson person() const;

private:
    usercard::Editor& m_editor;
    CardDesk m_desk;
    cardissue::IssueQuestions& m_questions;
};
