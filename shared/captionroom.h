#pragma once
// A dialog wide enough for its caption in the window's title bar (bold
// there, beside the title bar's buttons), so the window manager does not
// cut it. Call after the caption is set.

class QDialog;

void roomForCaption(QDialog* dialog);
