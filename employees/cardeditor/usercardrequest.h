#pragma once
// How a caller opens the employee card editor.

#include <QVariantMap>

class QWidget;
class TFMain;

enum class UserCardMode { Add, Edit, View };

struct UserCardRequest {
    UserCardMode mode = UserCardMode::Add;
    bool FBlack = false; // the person is on the black list
    int UID = 0;         // PERSONNEL.USER_ID; 0 when adding
    int CliN = 0;        // N of the held card; 0 when none
    int CliTp = -1;      // the user type as stored; -1 when adding
    // Edit and view: the person's row of the ListUsers view, by column name.
    QVariantMap row;
};

// Runs the editor modally; the UID of a person it stored new, else 0.
int runUserCard(TFMain& window, QWidget* owner, const UserCardRequest& request);
