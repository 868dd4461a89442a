#pragma once
// Single-line fields take what typing gives them. Typing never puts a control
// character into a line edit, but a paste or a drop does (a tab, a line
// break, a NUL copied from another program). The filter drops them as typing
// would and brings the text to its composed form (fieldtext::singleLine) at
// the operator's edit, so the field shows what a save will store. Multi-line
// fields (text edits) are not touched: they keep their line breaks.

class QLineEdit;
class QTextEdit;

namespace lineinput
{

// Gives edit the filter (once).
void filter(QLineEdit* edit);

// Gives every line edit of the application the filter when it is first
// shown; the line edits inside spin boxes and date editors are left to their
// own validators. Call once, after the application object is made.
void filterEveryLine();

// Keeps a multi-line field to `length` characters as a line edit's maximum
// length does: text past it is dropped, the cursor at the end.
void limitText(QTextEdit* edit, int length);

} // namespace lineinput
