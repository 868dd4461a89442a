#pragma once
// Whether the logged-in operator's rights enable a menu item: the openers
// registry checks it before it opens a window, so no other path reaches a
// window the menu would not offer.

#include <QString>

struct TOperatorSession;

bool menuItemAllowed(const TOperatorSession& session, const QString& item);
