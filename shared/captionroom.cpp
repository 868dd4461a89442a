/*
 * Measures the caption in bold and adds eight line heights for the title bar's buttons.
 */
#include "shared/captionroom.h"

#include <QDialog>
#include <QFontMetrics>

void roomForCaption(QDialog* dialog)
{
    QFont bold = dialog->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    dialog->setMinimumWidth(metrics.horizontalAdvance(dialog->windowTitle()) + 8 * metrics.height());
}
