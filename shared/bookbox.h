#pragma once
// The combo boxes filled from a book (enterprises, departments,
// organisations, types, people, doors, vehicles): such a box takes the width
// its window gives it and never sets that width, however long a name the
// book holds (an enterprise's official name may run to 255 characters). A
// name wider than the box is cut there and read in its list.

class QComboBox;
class QWidget;

// A combo box of `parent` under the rule.
QComboBox* bookBox(QWidget* parent = nullptr);

// The rule on a box made elsewhere: its width from room for about 20
// characters, never from its items.
void fitBookBox(QComboBox* box);
