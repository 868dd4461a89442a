#pragma once
// A push button that stands for an action of its window (a menu item or a
// key): a click triggers the action, and the button is enabled and shown as
// the action is, so the command, its key and its state live in one place.

class QAbstractButton;
class QAction;

void followAction(QAbstractButton* button, QAction* action);
